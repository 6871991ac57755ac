// The system device enumerator: which compressors it lists, in which order, under which
// names, and that a display name binds the same compressor again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "com/factory.h"
#include "media/core/property_frame.h"
#include "media/devices/compressor.h"
#include "media/devices/devenum.h"
#include "media_test_util.h"

namespace {

// These strings must stand above the two tables, which build their display names from them during
// start-up in order of definition. The upper-case letters matter too, because names are compared
// here as exact text.
const std::string kVideo = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}";
const std::string kAudio = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}";

// One row of an expected listing. The tests also pick rows by index, such as kVideoList[1] for
// DivX, kVideoList[9] for DV, kAudioList[1] for MP3 and kAudioList[8] for PCM, so a row added or
// moved above these means changing the indexes too.
struct Expected {
    const char* encoder;  // listed only when this FFmpeg has it
    std::string displayName;
    const char* friendlyName;
};

// The listing order and the names hosts rely on.
const std::vector<Expected> kVideoList = {
    {"cinepak", "@device:cm:" + kVideo + "\\cvid", "Cinepak Codec"},
    {"mpeg4", "@device:cm:" + kVideo + "\\divx", "DivX MPEG-4 Codec"},
    {"libxvid", "@device:cm:" + kVideo + "\\xvid", "Xvid MPEG-4 Codec"},
    {"msmpeg4v2", "@device:cm:" + kVideo + "\\mp42", "Microsoft MPEG-4 Video Codec V2"},
    {"msmpeg4", "@device:cm:" + kVideo + "\\mp43", "Microsoft MPEG-4 Video Codec V3"},
    {"mjpeg", "@device:cm:" + kVideo + "\\mjpg", "Motion JPEG Codec"},
    {"huffyuv", "@device:cm:" + kVideo + "\\hfyu", "Huffyuv Lossless Codec"},
    {"ffv1", "@device:cm:" + kVideo + "\\ffv1", "FFV1 Lossless Codec"},
    {"libx264", "@device:cm:" + kVideo + "\\h264", "H.264 Codec (x264)"},
    {"dvvideo", "@device:sw:" + kVideo + "\\DV Video Encoder", "DV Video Encoder"},
};
// In these names a decimal wave format tag runs straight into the friendly name with no separator:
// tag 85 and "MPEG Layer-3" give "85MPEG Layer-3". The video names end in a four-character code
// instead, apart from the DV filter, which ends in its friendly name.
const std::vector<Expected> kAudioList = {
    {"mp2", "@device:cm:" + kAudio + "\\80MPEG Layer-2", "MPEG Layer-2"},
    {"libmp3lame", "@device:cm:" + kAudio + "\\85MPEG Layer-3", "MPEG Layer-3"},
    {"ac3", "@device:cm:" + kAudio + "\\8192Dolby AC-3", "Dolby AC-3"},
    {"adpcm_ima_wav", "@device:cm:" + kAudio + "\\17IMA ADPCM", "IMA ADPCM"},
    {"adpcm_ms", "@device:cm:" + kAudio + "\\2Microsoft ADPCM", "Microsoft ADPCM"},
    {"libgsm_ms", "@device:cm:" + kAudio + "\\49GSM 6.10", "GSM 6.10"},
    {"pcm_alaw", "@device:cm:" + kAudio + "\\6CCITT A-Law", "CCITT A-Law"},
    {"pcm_mulaw", "@device:cm:" + kAudio + "\\7CCITT u-Law", "CCITT u-Law"},
    {"pcm_s16le", "@device:cm:" + kAudio + "\\1PCM", "PCM"},
};

// EXPECT is used because ASSERT can't return from a function that yields a value. If creation
// fails, the test is marked failed and the caller gets an empty pointer.
ComPtr<ICreateDevEnum> DeviceEnum()
{
    ComPtr<ICreateDevEnum> e;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                     e.ReleaseAndGetVoidAddressOf()));
    return e;
}

// Gathers the monikers of a category in listing order. The vector holds a reference to each, so
// they outlive the enumerator.
std::vector<ComPtr<IMoniker>> List(const GUID& category, DWORD flags = 0)
{
    std::vector<ComPtr<IMoniker>> result;
    ComPtr<IEnumMoniker> e;
    // An empty category answers S_FALSE, which is a success code without an enumerator. Testing
    // with FAILED would let it through to a null pointer below.
    if (DeviceEnum()->CreateClassEnumerator(category, e.ReleaseAndGetAddressOf(), flags) != S_OK) return result;
    ComPtr<IMoniker> m;
    ULONG fetched = 0;
    while (e->Next(1, m.ReleaseAndGetAddressOf(), &fetched) == S_OK) result.push_back(m);
    return result;
}

std::string DisplayName(IMoniker* m)
{
    BSTR name;
    EXPECT_EQ(S_OK, m->GetDisplayName(nullptr, nullptr, &name));
    return name.ToUtf8();
}

// A failure at any step gives an empty string, which then shows up as a mismatch in the caller's
// comparison.
std::string FriendlyName(IMoniker* m)
{
    ComPtr<IPropertyBag> bag;
    if (FAILED(m->BindToStorage(nullptr, nullptr, IPropertyBag::iid, bag.ReleaseAndGetVoidAddressOf()))) return "";
    VARIANT v;
    // IPropertyBag::Read takes the wanted type from the incoming vt. It is checked again
    // afterwards, before the string member is read.
    v.vt = VT_BSTR;
    if (FAILED(bag->Read(u"FriendlyName", &v, nullptr)) || v.vt != VT_BSTR) return "";
    return v.bstrVal.ToUtf8();
}

// Turns a display name into a moniker, or an empty pointer if that fails. The result code and the
// count of characters used are optional, for tests that care about them.
ComPtr<IMoniker> Parse(const std::string& name, HRESULT* hr = nullptr, ULONG* eaten = nullptr)
{
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.ReleaseAndGetAddressOf());
    ComPtr<IMoniker> m;
    ULONG used = 0;
    std::u16string wide = U16(name);
    HRESULT r = MkParseDisplayName(ctx.Get(), wide.c_str(), &used, m.ReleaseAndGetAddressOf());
    if (hr) *hr = r;
    if (eaten) *eaten = used;
    return m;
}

// How a host classifies a compressor from its display name alone.
std::string Classify(const std::string& d)
{
    if (d == "@device:cm:" + kVideo + "\\divx") return "divx";
    if (d == "@device:cm:" + kAudio + "\\85MPEG Layer-3") return "mp3";
    if (d == "@device:sw:" + kVideo + "\\DV Video Encoder") return "dv";
    // The exact names were tried first; this fallback folds ASCII letters and looks for a part of
    // the name. A name ending in "\DIVX" misses the exact match but still gives "divx", while one
    // ending in "\cvid" gives "unknown". DV has no fallback and needs its exact name.
    std::string lower = d;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lower.find("divx") != std::string::npos) return "divx";
    if (lower.find("mp3") != std::string::npos || lower.find("mpeg layer-3") != std::string::npos) return "mp3";
    return "unknown";
}

}  // namespace

TEST(DeviceEnum, ListsEveryUsableEncoderInOrderWithItsNames)
{
    for (bool video : {true, false}) {
        const auto& table = video ? kVideoList : kAudioList;
        // Comparing vectors of pairs checks order, count and both names at once, so an extra or
        // misplaced device fails as surely as a missing one.
        std::vector<std::pair<std::string, std::string>> expected, listed;
        for (const auto& e : table)
            if (avcodec_find_encoder_by_name(e.encoder)) expected.emplace_back(e.displayName, e.friendlyName);
        for (const auto& m : List(video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory))
            listed.emplace_back(DisplayName(m.Get()), FriendlyName(m.Get()));
        EXPECT_EQ(expected, listed) << (video ? "video" : "audio");
    }
}

TEST(DeviceEnum, RequiredCompressorsAreOfferedByThisBuild)
{
    std::vector<std::string> names;
    for (const GUID* c : {&CLSID_VideoCompressorCategory, &CLSID_AudioCompressorCategory})
        for (const auto& m : List(*c)) names.push_back(DisplayName(m.Get()));
    // The listing test leaves out rows whose encoder FFmpeg lacks, so it would pass without them.
    // Cinepak, DivX, DV and MP3 are demanded here whatever the build contains.
    for (const std::string& required :
         {kVideoList[0].displayName, kVideoList[1].displayName, kVideoList[9].displayName, kAudioList[1].displayName})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), required)) << required;
}

TEST(DeviceEnum, DisplayNamesClassifyAsHostsExpect)
{
    // Friendly names are collected under each class, so a second device mistaken for "divx" would
    // appear as an extra entry. Looking up a class that no device fell into gives an empty list,
    // which fails the comparison without throwing.
    std::map<std::string, std::vector<std::string>> byIdent;
    for (const GUID* c : {&CLSID_VideoCompressorCategory, &CLSID_AudioCompressorCategory})
        for (const auto& m : List(*c)) byIdent[Classify(DisplayName(m.Get()))].push_back(FriendlyName(m.Get()));
    EXPECT_EQ(std::vector<std::string>{"DivX MPEG-4 Codec"}, byIdent["divx"]);
    EXPECT_EQ(std::vector<std::string>{"MPEG Layer-3"}, byIdent["mp3"]);
    EXPECT_EQ(std::vector<std::string>{"DV Video Encoder"}, byIdent["dv"]);
    for (const auto& m : List(CLSID_VideoCompressorCategory))
        if (Classify(DisplayName(m.Get())) == "divx") {
            EXPECT_NE(std::string::npos, FriendlyName(m.Get()).find("DivX"));
        }
}

TEST(DeviceEnum, EmptyOrUnknownCategoryAnswersFalseWithoutEnumerator)
{
    auto devEnum = DeviceEnum();
    for (const GUID& category : {GUID_NULL, MakeGuid("{083863F1-70DE-11D0-BD40-00A0C911CE86}"), MEDIATYPE_Video}) {
        // The pointer starts at a non-null dummy value, so finding null afterwards proves that the
        // call wrote to it.
        IEnumMoniker* e = reinterpret_cast<IEnumMoniker*>(0x1);
        EXPECT_EQ(S_FALSE, devEnum->CreateClassEnumerator(category, &e, 0));
        EXPECT_EQ(nullptr, e);
    }
    EXPECT_EQ(E_POINTER, devEnum->CreateClassEnumerator(CLSID_VideoCompressorCategory, nullptr, 0));
}

TEST(DeviceEnum, FlagsSelectFiltersOrCodecs)
{
    std::vector<std::string> filters;
    for (const auto& m : List(CLSID_VideoCompressorCategory, CDEF_DEVMON_FILTER))
        filters.push_back(DisplayName(m.Get()));
    // DV is the one video entry with an "sw" name, so it alone counts as a filter. The codec
    // listing must hold the rest, which is why its size is the full count less one.
    EXPECT_EQ(std::vector<std::string>{kVideoList[9].displayName}, filters);
    auto codecs = List(CLSID_VideoCompressorCategory, CDEF_DEVMON_CMGR_DEVICE);
    EXPECT_EQ(List(CLSID_VideoCompressorCategory).size() - 1, codecs.size());
    ComPtr<IEnumMoniker> none;
    // No audio compressor is listed as a filter, so this answers like an empty category.
    EXPECT_EQ(S_FALSE, DeviceEnum()->CreateClassEnumerator(CLSID_AudioCompressorCategory, none.ReleaseAndGetAddressOf(),
                                                           CDEF_DEVMON_FILTER));
}

TEST(DeviceEnum, EnumeratorSkipsResetsAndClones)
{
    ComPtr<IEnumMoniker> e;
    ASSERT_EQ(S_OK, DeviceEnum()->CreateClassEnumerator(CLSID_AudioCompressorCategory, e.ReleaseAndGetAddressOf(), 0));
    size_t total = List(CLSID_AudioCompressorCategory).size();
    // At least two devices are needed so that one is left for the clone after the skip.
    ASSERT_GE(total, 2u);
    EXPECT_EQ(S_OK, e->Skip(1));
    ComPtr<IEnumMoniker> clone;
    ASSERT_EQ(S_OK, e->Clone(clone.ReleaseAndGetAddressOf()));
    IMoniker* batch[64] = {};
    ULONG fetched = 0;
    // The clone starts at the position of its source. With nine devices and one skipped, it
    // delivers eight of the 64 asked for, and S_FALSE reports the short batch.
    EXPECT_EQ(S_FALSE, clone->Next(64, batch, &fetched));
    EXPECT_EQ(total - 1, fetched);
    // Next hands out a reference with each raw pointer, and this array has no owner to drop them,
    // so they are released by hand.
    for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();
    // One device has already been skipped, so stepping over the full total runs past the end and
    // gives S_FALSE. Reset then has to bring back the very first device.
    EXPECT_EQ(S_FALSE, e->Skip(ULONG(total)));
    EXPECT_EQ(S_OK, e->Reset());
    ComPtr<IMoniker> first;
    // COM lets the fetched count be null when a single item is asked for.
    ASSERT_EQ(S_OK, e->Next(1, first.ReleaseAndGetAddressOf(), nullptr));
    EXPECT_EQ(kAudioList[0].displayName, DisplayName(first.Get()));
}

TEST(DeviceEnum, DisplayNameParsesBackToTheSameDevice)
{
    for (const GUID* c : {&CLSID_VideoCompressorCategory, &CLSID_AudioCompressorCategory})
        for (const auto& m : List(*c)) {
            std::string name = DisplayName(m.Get());
            HRESULT hr = E_FAIL;
            ULONG eaten = 0;
            ComPtr<IMoniker> again = Parse(name, &hr, &eaten);
            ASSERT_EQ(S_OK, hr) << name;
            // The count is in UTF-16 units, hence the converted name's size. Equality means that
            // the parser used up the whole name.
            EXPECT_EQ(U16(name).size(), eaten);
            EXPECT_EQ(name, DisplayName(again.Get()));
            EXPECT_EQ(FriendlyName(m.Get()), FriendlyName(again.Get()));
        }
}

TEST(DeviceEnum, ParsingIgnoresLetterCaseAsTheRegistryDoes)
{
    HRESULT hr = E_FAIL;
    // The GUID is in lower case and the code in upper case. The moniker found must report the
    // listed spelling, not the one that was typed.
    ComPtr<IMoniker> m = Parse("@device:cm:{33d9a760-90c8-11d0-bd43-00a0c911ce86}\\DIVX", &hr);
    ASSERT_EQ(S_OK, hr);
    EXPECT_EQ(kVideoList[1].displayName, DisplayName(m.Get()));
}

TEST(DeviceEnum, NamesThatAreNoDeviceFailToParse)
{
    // MK_E_SYNTAX stands for text not shaped like a device name, including one with nothing after
    // the category. MK_E_NOOBJECT stands for a well-formed name that matches no device, be it the
    // code, the category or the "cm" or "sw" kind that is wrong.
    struct Case {
        std::string name;
        HRESULT hr;
    };
    const Case cases[] = {
        {"@device:cm:" + kVideo + "\\nosuch", MK_E_NOOBJECT},
        {"@device:cm:{00000000-0000-0000-0000-000000000001}\\divx", MK_E_NOOBJECT},
        {"@device:sw:" + kVideo + "\\divx", MK_E_NOOBJECT},  // a codec, not a filter
        {"@device:cm:" + kAudio + "\\divx", MK_E_NOOBJECT},
        {"@device:cm:" + kVideo, MK_E_SYNTAX},
        {"@device:cm:" + kVideo + "\\", MK_E_SYNTAX},
        {"@device:cm:{not-a-guid}\\divx", MK_E_SYNTAX},
        {"@device:pnp:\\\\?\\usb#vid", MK_E_SYNTAX},
        {"", MK_E_SYNTAX},
        {"divx", MK_E_SYNTAX},
    };
    for (const auto& c : cases) {
        // Starting from S_OK, which no case expects, means a result that was left unset can't
        // pass.
        HRESULT hr = S_OK;
        ComPtr<IMoniker> m = Parse(c.name, &hr);
        EXPECT_EQ(c.hr, hr) << c.name;
        EXPECT_EQ(nullptr, m.Get()) << c.name;
    }
}

TEST(DeviceEnum, PropertyBagTellsNamesOfTheDevice)
{
    ComPtr<IMoniker> divx = Parse(kVideoList[1].displayName);
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(S_OK, divx->BindToStorage(nullptr, nullptr, IPropertyBag::iid, bag.ReleaseAndGetVoidAddressOf()));
    VARIANT v;
    ASSERT_EQ(S_OK, bag->Read(u"FccHandler", &v, nullptr));
    // The handler code is the same text that ends the device's display name.
    EXPECT_EQ("divx", v.bstrVal.ToUtf8());
    VARIANT clsid;
    ASSERT_EQ(S_OK, bag->Read(u"CLSID", &clsid, nullptr));
    EXPECT_EQ(GuidToString(CLSID_AVICo), clsid.bstrVal.ToUtf8());
    VARIANT missing;
    EXPECT_EQ(E_INVALIDARG, bag->Read(u"NoSuchProperty", &missing, nullptr));
    ComPtr<IUnknown> other;
    // The storage side of the moniker offers the property bag; asking it for an unrelated
    // interface must be refused.
    EXPECT_EQ(E_NOINTERFACE, divx->BindToStorage(nullptr, nullptr, IMoniker::iid, other.ReleaseAndGetVoidAddressOf()));
}

TEST(DeviceEnum, BindingGivesANewCompressorFilterEachTime)
{
    ComPtr<IMoniker> m = Parse(kAudioList[1].displayName);
    ComPtr<IBaseFilter> a, b;
    ASSERT_EQ(S_OK, m->BindToObject(nullptr, nullptr, IID_IBaseFilter, a.ReleaseAndGetVoidAddressOf()));
    ASSERT_EQ(S_OK, m->BindToObject(nullptr, nullptr, IID_IBaseFilter, b.ReleaseAndGetVoidAddressOf()));
    EXPECT_NE(a.Get(), b.Get());
    FILTER_INFO info;
    ASSERT_EQ(S_OK, a->QueryFilterInfo(&info));
    EXPECT_EQ(std::u16string(u"MPEG Layer-3"), std::u16string(info.achName));
    // The filter has not joined a graph, so there is no graph pointer, and no reference on one to
    // release.
    EXPECT_EQ(nullptr, info.pGraph);
    CLSID clsid;
    ASSERT_EQ(S_OK, a->GetClassID(&clsid));
    // The class id is that of the wrapper, so the codec is told apart by the filter's name checked
    // above.
    EXPECT_EQ(CLSID_ACMWrapper, clsid);
    // The only reference is ours: the filter goes with it.
    EXPECT_EQ(2u, b->AddRef());
    // This takes back the reference added by the line above, whose result of 2 showed that b held
    // the single one. Without it, the filter would outlive its ComPtr.
    EXPECT_EQ(1u, b->Release());
}

TEST(DeviceEnum, CompressorsAnswerTheirDialogInterfaces)
{
    // Which configuration interfaces a compressor should offer: property pages, the Video for
    // Windows dialogs, or neither. No case expects both.
    struct Case {
        std::string name;
        bool pages;
        bool vfw;
    };
    const Case cases[] = {
        {kVideoList[1].displayName, false, true},   // DivX: compression-manager dialogs
        {kVideoList[0].displayName, false, true},   // Cinepak
        {kVideoList[9].displayName, true, false},   // DV Video Encoder: property pages
        {kAudioList[1].displayName, true, false},   // MPEG Layer-3
        {kAudioList[8].displayName, false, false},  // PCM: nothing to configure
    };
    for (const auto& c : cases) {
        ComPtr<IBaseFilter> f;
        // The parsed moniker is a temporary that is released at the end of this statement. The
        // filter lives on through the reference in f.
        ASSERT_EQ(S_OK, Parse(c.name)->BindToObject(nullptr, nullptr, IID_IBaseFilter, f.ReleaseAndGetVoidAddressOf()));
        EXPECT_EQ(c.pages, bool(f.As<ISpecifyPropertyPages>())) << c.name;
        EXPECT_EQ(c.vfw, bool(f.As<IAMVfwCompressDialogs>())) << c.name;
        // This interface is expected of every case, even PCM, which has no dialog to show.
        EXPECT_TRUE(f.As<ICompressorConfig>()) << c.name;
    }
}
