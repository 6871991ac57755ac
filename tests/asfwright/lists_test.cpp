// The lists the program's WMV panel and custom-profile dialog fill from the control: the
// profile table (read as the panel reads it), codecs and audio formats (whose events must
// all have arrived when the call returns).
#include "asfwright_host.h"
#include "common/tempdir.h"

namespace {

using namespace asf;

class AsfwrightLists : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RegisterComponent(), S_OK); }

    TempDir m_dir;
};

ComPtr<IDispatch> ProfileOf(IDispatch* control, int32_t index)
{
    VARIANT profile;
    EXPECT_EQ(Get(control, kProfile, &profile, {VARIANT::I4(index)}), S_OK);
    return profile.vt == VT_DISPATCH ? ComPtr<IDispatch>(profile.pdispVal) : nullptr;
}

bool IsUnlisted(IDispatch* control, int32_t index)
{
    ComPtr<IDispatch> profile = ProfileOf(control, index);
    if (!profile) return true;
    VARIANT unlisted;
    EXPECT_EQ(Get(profile.Get(), kUnlisted, &unlisted), S_OK);
    return unlisted.boolVal != VARIANT_FALSE;
}

// The panel's walk: the names it lists and the position it opens on for a stored index.
struct PanelList {
    std::vector<std::string> names;
    int shown = 0;
};

PanelList WalkAsThePanelDoes(IDispatch* control, int32_t storedIndex)
{
    PanelList list;
    int listed = 0;
    for (int32_t i = 1; i < GetInt(control, kProfileCount); ++i) {
        if (i == storedIndex) list.shown = listed;
        if (IsUnlisted(control, i)) continue;
        ++listed;
        list.names.push_back(GetText(control, kProfileName, {VARIANT::I4(i)}));
    }
    return list;
}

TEST_F(AsfwrightLists, TheTableHasTheCustomSlotAndSixteenProfilesAllListedHere)
{
    Control control;
    ASSERT_TRUE(control);
    ASSERT_EQ(control.Call(kListProfiles), S_OK);
    ASSERT_EQ(control.Call(kListProfiles), S_OK);  // built once: a second call changes nothing
    const int32_t count = GetInt(control.Get(), kProfileCount);
    EXPECT_EQ(count, 17);

    EXPECT_TRUE(IsUnlisted(control.Get(), 0));
    // Every codec of the profiles is in this FFmpeg, so none is held back.
    for (int32_t i = 1; i < count; ++i) EXPECT_FALSE(IsUnlisted(control.Get(), i)) << i;

    PanelList list = WalkAsThePanelDoes(control.Get(), 10);
    ASSERT_EQ(list.names.size(), 16u);
    EXPECT_EQ(list.names.front(), "Dial-up Modem (56 Kbps)");
    EXPECT_EQ(list.shown, 9);
    EXPECT_EQ(list.names[9], "General Purpose (364 Kbps)");
    std::string description = GetText(control.Get(), kProfileDescription, {VARIANT::I4(10)});
    for (const char* part : {"320 x 240", "30 fps", "300 kbps", "64 kbps, 44 kHz, stereo"})
        EXPECT_NE(description.find(part), std::string::npos) << description;
}

TEST_F(AsfwrightLists, AStoredIndexOfZeroOrBeyondTheCountOpensOnTheFirstEntry)
{
    Control control;
    ASSERT_EQ(control.Call(kListProfiles), S_OK);
    const int32_t count = GetInt(control.Get(), kProfileCount);
    for (int32_t stored : {0, count, count + 5, -1}) {
        SCOPED_TRACE(stored);
        PanelList list = WalkAsThePanelDoes(control.Get(), stored);
        EXPECT_EQ(list.shown, 0);
        EXPECT_EQ(list.names.size(), 16u);
    }
    // The description of the stored index is what the panel shows: the custom slot's own text
    // at 0, a refusal beyond the table (the panel then shows nothing), never a crash.
    EXPECT_EQ(GetText(control.Get(), kProfileDescription, {VARIANT::I4(0)}), "User defined profile");
    for (DISPID id : {kProfileDescription, kProfileName, kProfile})
        for (int32_t index : {-1, count}) {
            VARIANT result;
            EXPECT_EQ(Get(control.Get(), id, &result, {VARIANT::I4(index)}), DISP_E_BADINDEX) << id << " at " << index;
        }
}

TEST_F(AsfwrightLists, ProfilesAnswerBeforeListProfilesToo)
{
    // A scripted host that sets ProfileIndex and converts never calls ListProfiles.
    Control control;
    EXPECT_EQ(GetInt(control.Get(), kProfileCount), 17);
    EXPECT_EQ(GetText(control.Get(), kProfileName, {VARIANT::I4(1)}), "Dial-up Modem (56 Kbps)");
}

TEST_F(AsfwrightLists, PredefinedProfileObjectsDescribeTheTableAndCannotBeChanged)
{
    Control control;
    ComPtr<IDispatch> general = ProfileOf(control.Get(), 10);
    ASSERT_TRUE(general);
    EXPECT_EQ(GetText(general.Get(), kVideoCodecId), "WMV2");
    EXPECT_EQ(GetText(general.Get(), kAudioCodecId), "WMA2");
    EXPECT_EQ(GetReal(general.Get(), kVideoFrameRate), 30.0);
    EXPECT_EQ(GetInt(general.Get(), kKeyFrameInterval), 5);
    // Its audio format index is that of "64 kbps, 44 kHz, stereo" in the codec's list.
    std::vector<std::string> formats;
    control.recorder.onEvent = [&](const Event& e) { formats.push_back(e.args[3].bstrVal.ToUtf8()); };
    ASSERT_EQ(control.Call(kListAudioFormats, {VARIANT::I4(0), VARIANT::Str("WMA2")}), S_OK);
    int32_t format = GetInt(general.Get(), kAudioFormat);
    ASSERT_GE(format, 0);
    ASSERT_LT(size_t(format), formats.size());
    EXPECT_EQ(formats[size_t(format)], "64 kbps, 44 kHz, stereo");

    EXPECT_EQ(Put(general.Get(), kVideoFrameRate, VARIANT::R8(5.0)), E_ACCESSDENIED);
    EXPECT_EQ(Put(general.Get(), kVideoCodecId, VARIANT::Str("")), E_ACCESSDENIED);
    EXPECT_EQ(GetReal(general.Get(), kVideoFrameRate), 30.0);

    // The custom slot starts with the values a fresh settings file holds, and takes puts.
    ComPtr<IDispatch> custom = ProfileOf(control.Get(), 0);
    EXPECT_EQ(GetReal(custom.Get(), kVideoFrameRate), 30.0);
    EXPECT_EQ(GetInt(custom.Get(), kKeyFrameInterval), 10);
    EXPECT_EQ(GetInt(custom.Get(), kVideoQuality), 90);
    EXPECT_EQ(GetText(custom.Get(), kVideoCodecId), "");
    EXPECT_EQ(Put(custom.Get(), kVideoFrameRate, VARIANT::R8(15.0)), S_OK);
    EXPECT_EQ(GetReal(custom.Get(), kVideoFrameRate), 15.0);
}

struct CodecEvent {
    int32_t kind;
    std::string name;
    std::string identifier;
};

TEST_F(AsfwrightLists, CodecsArriveBeforeListCodecsReturns)
{
    Control control;
    std::vector<CodecEvent> found;
    control.recorder.onEvent = [&](const Event& e) {
        ASSERT_EQ(e.id, kCodecFound);
        ASSERT_EQ(e.args.size(), 3u);
        EXPECT_TRUE(e.duringCall);
        EXPECT_EQ(e.thread, GetCurrentThreadId());
        found.push_back({e.args[0].lVal, e.args[1].bstrVal.ToUtf8(), e.args[2].bstrVal.ToUtf8()});
    };
    ASSERT_EQ(control.Call(kListCodecs, {VARIANT::I4(0)}), S_OK);
    ASSERT_EQ(control.Call(kListCodecs, {VARIANT::I4(1)}), S_OK);

    const CodecEvent expected[] = {
        {0, "None (PCM)", ""},
        {0, "Windows Media Audio 1", "WMA1"},
        {0, "Windows Media Audio 2", "WMA2"},
        {1, "Full Frames (uncompressed)", ""},
        {1, "Windows Media Video 7", "WMV1"},
        {1, "Windows Media Video 8", "WMV2"},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].kind, expected[i].kind) << i;
        EXPECT_EQ(found[i].name, expected[i].name) << i;
        EXPECT_EQ(found[i].identifier, expected[i].identifier) << i;
    }
    control.Settle();  // nothing was left to arrive later
    EXPECT_EQ(control.recorder.events.size(), std::size(expected));
}

TEST_F(AsfwrightLists, AudioFormatsArriveBeforeTheCallReturnsAndOnlyForAKnownAudioCodec)
{
    struct Case {
        int32_t kind;
        const char* identifier;
        size_t formats;  // 0: nothing is raised
        const char* first;
    };
    const Case cases[] = {
        {0, "", 11, "1411 kbps, 44 kHz, stereo"},  // None (PCM), the default settings' codec
        {0, "WMA1", 10, "128 kbps, 44 kHz, stereo"},
        {0, "WMA2", 16, "192 kbps, 48 kHz, stereo"},
        {0, "WMV2", 0, nullptr},  // a video codec has no audio formats
        {0, "MP3", 0, nullptr},
        {0, "wma2", 0, nullptr},
        {1, "WMA2", 0, nullptr},  // only kind 0 lists audio formats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " kind " + std::to_string(c.kind));
        Control control;
        ASSERT_EQ(control.Call(kListAudioFormats, {VARIANT::I4(c.kind), VARIANT::Str(c.identifier)}), S_OK);
        const std::vector<Event>& events = control.recorder.events;
        ASSERT_EQ(events.size(), c.formats);
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].id, kAudioFormatFound);
            EXPECT_TRUE(events[i].duringCall);
            ASSERT_EQ(events[i].args.size(), 4u);
            EXPECT_EQ(events[i].args[0].lVal, int32_t(i));
            EXPECT_EQ(events[i].args[1].bstrVal.ToUtf8(), c.identifier);
            EXPECT_GT(events[i].args[2].lVal, 0);
            std::string description = events[i].args[3].bstrVal.ToUtf8();
            EXPECT_NE(description.find(std::to_string(events[i].args[2].lVal / 1000) + " kbps"), std::string::npos)
                << description;
        }
        if (c.first) {
            EXPECT_EQ(events[0].args[3].bstrVal.ToUtf8(), c.first);
        }
    }
}

}  // namespace
