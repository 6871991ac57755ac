#include "engine/CodecCatalogue.h"

#include <algorithm>

#include "com/factory.h"
#include "com/moniker.h"
#include "media/core/property_frame.h"
#include "media/devices/compressor.h"
#include "win/system.h"

namespace {

constexpr const char16_t* kNoCompressionName = u"<<< No compression >>>";

// The constructor falls back on this when it is given no factory of its own.
HRESULT CreateSystemDeviceEnumerator(ICreateDevEnum** out)
{
    return CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_ICreateDevEnum,
                            reinterpret_cast<void**>(out));
}

std::shared_ptr<CodecEntry> NoCompressionEntry()
{
    auto entry = std::make_shared<CodecEntry>();
    entry->CodecName = BSTR(kNoCompressionName);
    entry->Guid = BSTR(u"");
    // Classified by the same function as a real device, so FindSpecialCodec can find this entry
    // too.
    entry->Ident = BSTR(ClassifyDisplayName(u""));
    return entry;
}

// The device's "FriendlyName"; false when the bag or the name cannot be had.
bool ReadFriendlyName(IMoniker* moniker, BSTR* name)
{
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::iid, bag.ReleaseAndGetVoidAddressOf())) || !bag)
        return false;
    VARIANT value;
    // Setting the type beforehand asks the bag for a string; the check after Read rejects a bag
    // that answers with something else.
    value.vt = VT_BSTR;
    if (FAILED(bag->Read(u"FriendlyName", &value, nullptr)) || value.vt != VT_BSTR) return false;
    *name = value.bstrVal;
    return true;
}

// A dialog is there when the filter names property pages, or when its compressor dialogs
// answer the query with exactly S_OK.
LONG HasDialog(IBaseFilter* filter, int query)
{
    if (!filter) return 0;
    ComPtr<ISpecifyPropertyPages> pages;
    // With property pages both queries get 1 and the compressor dialogs are not asked.
    // ShowCodecDialog tries the two interfaces in the same order, so flags and dialogs agree.
    if (SUCCEEDED(filter->QueryInterface(IID_ISpecifyPropertyPages, pages.ReleaseAndGetVoidAddressOf())) && pages)
        return 1;
    ComPtr<IAMVfwCompressDialogs> dialogs;
    if (SUCCEEDED(filter->QueryInterface(IID_IAMVfwCompressDialogs, dialogs.ReleaseAndGetVoidAddressOf())) && dialogs)
        return dialogs->ShowDialog(query, nullptr) == S_OK ? 1 : 0;
    return 0;
}

// Counts a pin's capabilities; a driver that throws costs only this pin's formats.
bool CountCapabilities(IAMStreamConfig* config, int* count, int* size)
{
    try {
        config->GetNumberOfCapabilities(count, size);
        return true;
    } catch (...) {
        OutputDebugStringA("Exception in GetCapabilities\n");
        return false;
    }
}

// Appends the formats one output pin offers; the entry's BestFormat becomes the capability
// index with the highest average byte rate (signed comparison, the earlier index on ties).
void AppendPinFormats(IAMStreamConfig* config, CodecEntry& entry)
{
    int count = 0;
    int size = 0;
    if (!CountCapabilities(config, &count, &size)) return;
    // The driver writes size bytes on each call, so the buffer must hold at least that; a zero or
    // negative size still gets room for one audio structure.
    std::vector<BYTE> caps(std::max<size_t>(sizeof(AUDIO_STREAM_CONFIG_CAPS), size > 0 ? size_t(size) : 0));
    LONG runningMax = 0;
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        HRESULT hr = config->GetStreamCaps(i, &mt, caps.data());
        const WAVEFORMATEX* wfx = (SUCCEEDED(hr) && mt) ? MediaTypeWaveFormat(*mt) : nullptr;
        if (wfx) {
            LONG rate = static_cast<LONG>(wfx->nAvgBytesPerSec);
            // Rates of 16000, 32000 and 32000 at indexes 0 to 2 give BestFormat 1. A rate above
            // the LONG range turns negative in the cast and cannot win.
            if (rate > runningMax) {
                runningMax = rate;
                entry.BestFormat = i;
            }
            entry.formats.push_back(DescribeAudioFormat(wfx->nChannels, wfx->nSamplesPerSec, wfx->nAvgBytesPerSec));
        }
        // The caller owns the media type, so it is freed in each round, with or without a wave
        // format. wfx must not be used after this.
        if (mt) DeleteMediaType(mt);
    }
}

void EnumerateAudioFormats(IBaseFilter* filter, CodecEntry& entry)
{
    // Reset first, so a null filter or a failed pin enumeration leaves an empty list and
    // BestFormat 0.
    entry.formats.clear();
    entry.BestFormat = 0;
    if (!filter) return;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1 && pin) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
        ComPtr<IAMStreamConfig> config = pin.As<IAMStreamConfig>();
        if (config) AppendPinFormats(config.Get(), entry);
    }
}

// A fresh compressor instance for an identity string, or null.
ComPtr<IBaseFilter> BindCompressor(const BSTR& codecGuid)
{
    // An empty identity names no device, so the dialog methods quietly do nothing for it.
    if (codecGuid.Str().empty()) return nullptr;
    ComPtr<IBindCtx> ctx;
    if (FAILED(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf())) || !ctx) return nullptr;
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    // Turns the string from GetDisplayName back into a moniker; MakeEntry stored that string as
    // the entry's Guid.
    if (FAILED(MkParseDisplayName(ctx.Get(), codecGuid.c_str(), &eaten, moniker.ReleaseAndGetAddressOf())) || !moniker)
        return nullptr;
    ComPtr<IBaseFilter> filter;
    if (FAILED(moniker->BindToObject(ctx.Get(), nullptr, IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf())))
        return nullptr;
    return filter;
}

// The dialogs work on a new filter instance that is released on return, not on a filter in use
// elsewhere.
void ShowCodecDialog(HWND owner, const BSTR& codecGuid, bool about)
{
    ComPtr<IBaseFilter> filter = BindCompressor(codecGuid);
    if (!filter) return;

    if (ComPtr<ISpecifyPropertyPages> specify = filter.As<ISpecifyPropertyPages>()) {
        FILTER_INFO info;
        // QueryFilterInfo hands out a counted reference to the graph. Only the name is wanted
        // here, so the reference is released at once to avoid a leak.
        if (SUCCEEDED(filter->QueryFilterInfo(&info)) && info.pGraph) info.pGraph->Release();
        info.achName[MAX_FILTER_NAME - 1] = 0;
        CAUUID pages;
        if (FAILED(specify->GetPages(&pages))) return;
        // A page list that claims more than it holds shows what it holds.
        ULONG count = std::min<ULONG>(pages.cElems, static_cast<ULONG>(pages.pElems.size()));
        if (count == 0) return;
        IUnknown* objects[] = {filter.Get()};
        // With three pages, the configuration box shows all three and the about box only the
        // first.
        OleCreatePropertyFrame(owner, 0, 0, info.achName, 1, objects, about ? 1 : count, pages.pElems.data(),
                               LOCALE_USER_DEFAULT, 0, nullptr);
        return;
    }
    if (ComPtr<IAMVfwCompressDialogs> dialogs = filter.As<IAMVfwCompressDialogs>())
        dialogs->ShowDialog(about ? VfwCompressDialog_About : VfwCompressDialog_Config, owner);
}

}  // namespace

CodecCatalogue::CodecCatalogue(DeviceEnumeratorFactory factory)
    : m_deviceEnumerator(factory ? std::move(factory) : DeviceEnumeratorFactory(&CreateSystemDeviceEnumerator))
{
}

// Any value other than audio selects the video list.
CodecCatalogue::EntryList& CodecCatalogue::List(EnumMediaCategory category)
{
    return category == convCategoryAudio ? m_audioList : m_videoList;
}

const CodecCatalogue::EntryList& CodecCatalogue::List(EnumMediaCategory category) const
{
    return category == convCategoryAudio ? m_audioList : m_videoList;
}

void CodecCatalogue::ListCategory(EnumMediaCategory category)
{
    const bool audio = category == convCategoryAudio;
    EntryList& list = List(category);
    // Added before any device is looked for, so the list offers this choice even when enumeration
    // fails. In a list that was empty, it has index 0 and the devices follow from 1.
    list.push_back(NoCompressionEntry());

    ComPtr<ICreateDevEnum> devices;
    if (FAILED(m_deviceEnumerator(devices.ReleaseAndGetAddressOf())) || !devices) return;
    ComPtr<IEnumMoniker> monikers;
    const GUID& clsidCategory = audio ? CLSID_AudioCompressorCategory : CLSID_VideoCompressorCategory;
    // S_FALSE: the category has no device.
    if (devices->CreateClassEnumerator(clsidCategory, monikers.ReleaseAndGetAddressOf(), 0) != S_OK || !monikers)
        return;

    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1 && moniker) {
        // Devices left out take up no index, and no null gets into a list. FindSpecialCodec relies
        // on that, as it uses entries unchecked.
        if (std::shared_ptr<CodecEntry> entry = MakeEntry(moniker.Get(), audio)) list.push_back(std::move(entry));
    }
}

// One device's entry, or null for a device to leave out.
std::shared_ptr<CodecEntry> CodecCatalogue::MakeEntry(IMoniker* moniker, bool audio) const
{
    BSTR friendlyName;
    if (!ReadFriendlyName(moniker, &friendlyName)) return nullptr;

    // An empty identity would read as "no compression" later on, so such a device is left out.
    BSTR displayName;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &displayName)) || displayName.Str().empty()) return nullptr;
    OutputDebugString(displayName.ToUtf8() + "\n");

    // A compressor that cannot be made is still listed, without pages or formats.
    ComPtr<IBaseFilter> filter;
    // The null filter is passed on: EnumerateAudioFormats and HasDialog both accept it and report
    // nothing.
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf())))
        filter = nullptr;

    auto entry = std::make_shared<CodecEntry>();
    // The MP3 codec, known by its exact identity, is listed without formats.
    if (audio && displayName.Str() != kMp3DisplayName) EnumerateAudioFormats(filter.Get(), *entry);
    entry->HasConfigPage = HasDialog(filter.Get(), VfwCompressDialog_QueryConfig);
    entry->HasAboutPage = HasDialog(filter.Get(), VfwCompressDialog_QueryAbout);
    entry->CodecName = friendlyName;
    entry->Guid = BSTR(displayName.Str());
    entry->Ident = BSTR(ClassifyDisplayName(displayName.Str()));
    return entry;
}

LONG CodecCatalogue::Count(EnumMediaCategory category) const
{
    return static_cast<LONG>(List(category).size());
}

std::shared_ptr<CodecEntry> CodecCatalogue::Entry(EnumMediaCategory category, LONG index) const
{
    const EntryList& list = List(category);
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

// Searches audio before video and returns the first match, or null. The pointer leads into the
// entry, so it is valid only as long as that entry lives.
const BSTR* CodecCatalogue::FindSpecialCodec(const BSTR& name) const
{
    for (const EntryList* list : {&m_audioList, &m_videoList}) {
        for (const auto& entry : *list) {
            if (entry->Ident.Str() == name.Str()) return &entry->Guid;
        }
    }
    return nullptr;
}

void CodecCatalogue::ShowCodecAboutBox(HWND owner, const BSTR& codecGuid)
{
    ShowCodecDialog(owner, codecGuid, true);
}

void CodecCatalogue::ShowCodecConfigBox(HWND owner, const BSTR& codecGuid)
{
    ShowCodecDialog(owner, codecGuid, false);
}
