// The catalogue of installed compressors: a video list and an audio list of entries.
//
// Ownership: the CConversionEngine owns its catalogue, the catalogue owns its entries and an
// entry owns its formats. Entries are shared only with the AVICodec views, which hold weak
// references (see IAVICodecBinding). Listing appends; nothing removes or replaces entries.
// Threads: apartment thread of the owning control.
#pragma once

#include <memory>
#include <vector>

#include "com/bstr.h"
#include "component/identities.h"

struct AudioFormatEntry {
    LONG Channels = 0;
    LONG Samples = 0;  // kHz, truncated
    LONG Bitrate = 0;  // kbit/s, truncated
    BSTR Description;  // "Stereo - 44 kHz - 128 kbps"
};

struct CodecEntry {
    BSTR CodecName;
    BSTR Guid;  // the device moniker's display name; "" for no compression
    LONG HasConfigPage = 0;
    LONG HasAboutPage = 0;
    std::vector<AudioFormatEntry> formats;  // capability order
    LONG BestFormat = 0;                    // capability index of the highest byte rate
    BSTR Ident;                             // "divx", "mp3", "dv" or "unknown"

    LONG FormatCount() const { return static_cast<LONG>(formats.size()); }
};

class CodecCatalogue {
public:
    using EntryList = std::vector<std::shared_ptr<CodecEntry>>;

    // The audio list for convCategoryAudio, the video list for any other value.
    EntryList& List(EnumMediaCategory category);
    const EntryList& List(EnumMediaCategory category) const;

    // Appends one category's compressors to its list. The device enumerator is not part of
    // this build yet, so the lists stay empty.
    void ListCategory(EnumMediaCategory category);

    LONG Count(EnumMediaCategory category) const;
    // Entry `index` of the category's list; null below 0 or at/beyond its length.
    std::shared_ptr<CodecEntry> Entry(EnumMediaCategory category, LONG index) const;
    // The Guid of the first entry whose Ident equals `name` (exact), audio list first; null
    // when none matches. The pointer stays valid until the catalogue changes.
    const BSTR* FindSpecialCodec(const BSTR& name) const;

private:
    EntryList m_videoList;
    EntryList m_audioList;
};
