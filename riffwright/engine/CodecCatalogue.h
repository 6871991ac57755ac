// The catalogue of installed compressors: a video list and an audio list of entries, each
// list starting with the "<<< No compression >>>" entry once the host lists its category;
// and the compressors' about and configuration dialogs, opened from an identity string.
//
// Ownership: the CConversionEngine owns its catalogue, the catalogue owns its entries and an
// entry owns its formats. Entries are shared only with the AVICodec views, which hold weak
// references (see IAVICodecBinding). Listing appends; nothing removes or replaces entries.
// Every device object listing or a dialog binds is released before the call returns.
// Threads: apartment thread of the owning control.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "com/bstr.h"
#include "component/identities.h"
#include "engine/CodecRules.h"
#include "media/devices/devenum.h"
#include "win/messages.h"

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
    // Makes the system device enumerator a listing walks (transfer full).
    using DeviceEnumeratorFactory = std::function<HRESULT(ICreateDevEnum** out)>;

    // Listing asks CoCreateInstance(CLSID_SystemDeviceEnum) unless given another factory
    // (tests hand doubles of the device interfaces this way).
    explicit CodecCatalogue(DeviceEnumeratorFactory factory = nullptr);

    // The audio list for convCategoryAudio, the video list for any other value.
    EntryList& List(EnumMediaCategory category);
    const EntryList& List(EnumMediaCategory category) const;

    // Appends the no-compression entry, then one entry per compressor of the category that
    // has a readable "FriendlyName", in the device enumerator's order. Writes each listed
    // display name to the debug output. A failing enumerator leaves the first entry alone.
    void ListCategory(EnumMediaCategory category);

    LONG Count(EnumMediaCategory category) const;
    // Entry `index` of the category's list; null below 0 or at/beyond its length.
    std::shared_ptr<CodecEntry> Entry(EnumMediaCategory category, LONG index) const;
    // The Guid of the first entry whose Ident equals `name` (exact), audio list first; null
    // when none matches. The pointer stays valid until the catalogue changes.
    const BSTR* FindSpecialCodec(const BSTR& name) const;

    // The compressor's about dialog (the first property page only) or configuration dialog
    // (every page), modal over `owner`, on a fresh instance bound from `codecGuid` and released
    // when the dialog closes. Nothing is shown for an empty identity, one that names no
    // compressor, or a compressor with neither dialog interface. Returns when it closes.
    static void ShowCodecAboutBox(HWND owner, const BSTR& codecGuid);
    static void ShowCodecConfigBox(HWND owner, const BSTR& codecGuid);

private:
    std::shared_ptr<CodecEntry> MakeEntry(IMoniker* moniker, bool audio) const;

    DeviceEnumeratorFactory m_deviceEnumerator;
    EntryList m_videoList;
    EntryList m_audioList;
};
