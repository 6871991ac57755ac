/*
 * Answers a host's questions about one codec by locking a weak reference to a catalogue entry for
 * the length of a call and reading or writing that entry in place. Binding comes first: until
 * BindEntry has run, or once the entry is gone, the lock gives null and the caller's variables
 * keep their values. S_OK therefore does not tell whether a value was written, so callers set
 * their variables beforehand.
 */
#include "component/AVICodec.h"

#include "component/module.h"
#include "component/typeinfo.h"
#include "engine/CodecCatalogue.h"

namespace {

HRESULT CopyOut(const BSTR& value, BSTR* out)
{
    // Makes a new string for the caller, so later changes to the entry do not reach it; a null
    // `out` is skipped.
    if (out) *out = BSTR(value.Str());
    return S_OK;
}

}  // namespace

ComModule& AVICodec::Module()
{
    return RiffwrightModule();
}
const InterfaceInfo& AVICodec::DispatchTable()
{
    return IAVICodecTable();
}
const TypeLibInfo* AVICodec::TypeLibrary()
{
    return &RiffwrightTypeLib();
}

void* AVICodec::GetInterface(REFIID riid)
{
    // IUnknown and IDispatch go through the IAVICodec base, because COM identity needs the same
    // IUnknown pointer on every query and this class inherits several interfaces.
    if (riid == IID_IUnknown || riid == IID_IAVICodec || riid == IID_IDispatch) return InterfaceCast<IAVICodec>(this);
    if (riid == IConnectionPointContainer::iid) return InterfaceCast<IConnectionPointContainer>(this);
    // The control knows a new view only by its interfaces, so it reaches BindEntry through this
    // one.
    if (riid == IAVICodecBinding::iid) return InterfaceCast<IAVICodecBinding>(this);
    return nullptr;
}

void AVICodec::BindEntry(std::weak_ptr<CodecEntry> entry)
{
    m_entry = std::move(entry);
}

HRESULT AVICodec::get_Guid(BSTR* pVal)
{
    if (auto e = m_entry.lock()) return CopyOut(e->Guid, pVal);
    return S_OK;
}

HRESULT AVICodec::put_Guid(const BSTR& newVal)
{
    if (auto e = m_entry.lock()) e->Guid = newVal;
    return S_OK;
}

HRESULT AVICodec::get_CodecName(BSTR* pVal)
{
    if (auto e = m_entry.lock()) return CopyOut(e->CodecName, pVal);
    return S_OK;
}

HRESULT AVICodec::put_CodecName(const BSTR& newVal)
{
    if (auto e = m_entry.lock()) e->CodecName = newVal;
    return S_OK;
}

HRESULT AVICodec::get_Ident(BSTR* pVal)
{
    if (auto e = m_entry.lock()) return CopyOut(e->Ident, pVal);
    return S_OK;
}

HRESULT AVICodec::put_Ident(const BSTR& newVal)
{
    if (auto e = m_entry.lock()) e->Ident = newVal;
    return S_OK;
}

HRESULT AVICodec::get_FormatCount(LONG* pVal)
{
    auto e = m_entry.lock();
    if (e && pVal) *pVal = e->FormatCount();
    return S_OK;
}

// The formats come from the compressor; a host cannot resize the list.
HRESULT AVICodec::put_FormatCount(LONG)
{
    return E_NOTIMPL;
}

HRESULT AVICodec::get_BestFormat(LONG* pVal)
{
    auto e = m_entry.lock();
    if (e && pVal) *pVal = e->BestFormat;
    return S_OK;
}

HRESULT AVICodec::put_BestFormat(LONG newVal)
{
    if (auto e = m_entry.lock()) e->BestFormat = newVal;
    return S_OK;
}

HRESULT AVICodec::GetFormat(LONG Index, LONG* Bitrate, LONG* Channels, LONG* Samples, BSTR* Description)
{
    auto e = m_entry.lock();
    // With 3 formats, indexes 0 to 2 pass, while -1 and 3 leave all four outputs alone. The sign
    // test must come before the cast to size_t, which would turn -1 into a huge index.
    if (!e || Index < 0 || Index >= e->FormatCount()) return S_OK;
    const AudioFormatEntry& format = e->formats[static_cast<size_t>(Index)];
    if (Bitrate) *Bitrate = format.Bitrate;
    if (Channels) *Channels = format.Channels;
    if (Samples) *Samples = format.Samples;
    if (Description) *Description = BSTR(format.Description.Str());
    return S_OK;
}

HRESULT AVICodec::get_HasConfigPage(VARIANT_BOOL* pVal)
{
    auto e = m_entry.lock();
    // Automation's true is -1, not 1, so the C++ bool is mapped rather than assigned.
    if (e && pVal) *pVal = e->HasConfigPage ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT AVICodec::get_HasAboutPage(VARIANT_BOOL* pVal)
{
    auto e = m_entry.lock();
    if (e && pVal) *pVal = e->HasAboutPage ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// A codec view carries no format choice: the caller's variable keeps its value.
HRESULT AVICodec::get_CurrentFormat(LONG*)
{
    return S_OK;
}
HRESULT AVICodec::put_CurrentFormat(LONG)
{
    return S_OK;
}

HRESULT AVICodec::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    return EnumConnectionPointsOf({}, out);
}

HRESULT AVICodec::FindConnectionPoint(REFIID riid, IConnectionPoint** out)
{
    return FindConnectionPointIn({}, riid, out);
}
