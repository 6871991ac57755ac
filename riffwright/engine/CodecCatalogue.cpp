#include "engine/CodecCatalogue.h"

CodecCatalogue::EntryList& CodecCatalogue::List(EnumMediaCategory category)
{
    return category == convCategoryAudio ? m_audioList : m_videoList;
}

const CodecCatalogue::EntryList& CodecCatalogue::List(EnumMediaCategory category) const
{
    return category == convCategoryAudio ? m_audioList : m_videoList;
}

void CodecCatalogue::ListCategory(EnumMediaCategory) {}

LONG CodecCatalogue::Count(EnumMediaCategory category) const
{
    return static_cast<LONG>(List(category).size());
}

std::shared_ptr<CodecEntry> CodecCatalogue::Entry(EnumMediaCategory category, LONG index) const
{
    const EntryList& list = List(category);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

const BSTR* CodecCatalogue::FindSpecialCodec(const BSTR& name) const
{
    for (const EntryList* list : {&m_audioList, &m_videoList}) {
        for (const auto& entry : *list) {
            if (entry->Ident.Str() == name.Str()) return &entry->Guid;
        }
    }
    return nullptr;
}
