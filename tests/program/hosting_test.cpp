// Encoder hosting: the main window creates the three controls from their class ids, calls
// their members by DISPID through the wrappers and receives their events through its table.
#include <cmath>

#include "com/dispatch.h"
#include "com/stream.h"
#include "common/media.h"
#include "encoders/AVICodecDriver.h"
#include "encoders/WmvProfileDriver.h"
#include "program_fixture.h"
#include "ui/dispatch_call.h"
#include "win/messages.h"
#include "workbench/ConverterDlg.h"

using program_test::ProgramTest;

namespace {

// The main window with its encoder events recorded.
class RecordingConverterDlg : public CConverterDlg {
public:
    // One shape serves every event. number carries the error code, codec kind or format index, and
    // text and text2 carry the strings in the order the handler received them.
    struct Event {
        UINT control;
        std::string name;
        LONG number;
        std::string text;
        std::string text2;
    };
    // Kept in order of arrival. A test that runs several steps clears it between them, so that
    // events of one step are not counted in the next.
    std::vector<Event> events;

    // Nothing is passed on to CConverterDlg here, so the main window's own reaction to this event
    // does not run. Of the overrides, the one for errors alone calls the base.
    void OnAboutToRunRiffwright() override { events.push_back({IDC_RIFFWRIGHTCTRL, "AboutToRun", 0, {}, {}}); }
    void OnCompleteRiffwright() override { events.push_back({IDC_RIFFWRIGHTCTRL, "Complete", 0, {}, {}}); }
    void OnErrorRiffwright(LONG number, const std::string& text) override
    {
        // Recorded before the base handler runs, so the event is in the list whatever that handler
        // then does. A message box shown by it would fail the check at the end of InMainWindow.
        events.push_back({IDC_RIFFWRIGHTCTRL, "Error", number, text, {}});
        CConverterDlg::OnErrorRiffwright(number, text);
    }
    void OnCodecFoundAsfwright(LONG kind, const std::string& name, const std::string& id) override
    {
        // The id goes into text2, from where the event test takes it to ask for the codec's audio
        // formats.
        events.push_back({IDC_ASFWRIGHTCTRL, "CodecFound", kind, name, id});
    }
    void OnAudioFormatFoundAsfwright(LONG index, const std::string& codec, LONG bitrate,
                                     const std::string& description) override
    {
        // Here text holds the codec, not the description, which is what the event test compares
        // with the id it asked for.
        events.push_back({IDC_ASFWRIGHTCTRL, "AudioFormatFound", index, codec, description});
    }

    // Returns copies in order of arrival, so a result stays valid after events is cleared.
    std::vector<Event> Named(const std::string& name) const
    {
        std::vector<Event> found;
        for (const Event& e : events)
            if (e.name == name) found.push_back(e);
        return found;
    }
};

// Calls a member by its name, resolved through the component's own type information, so the
// wrappers' DISPIDs are checked against the component rather than against themselves.
VARIANT ByName(IDispatch* target, const char* name, WORD flags, std::vector<VARIANT> args = {})
{
    // Must outlive the lookup, because names holds a pointer into this string and not a copy of
    // it.
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.c_str()};
    // Stays DISPID_UNKNOWN if the lookup fails. The checks below are EXPECT and not ASSERT, since
    // ASSERT cannot be used in a function that returns a value. A failed lookup is therefore
    // reported and the call still goes on.
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(target->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    VARIANT result;
    EXPECT_EQ(DispInvoke(target, id, flags, std::move(args), &result), S_OK) << name;
    return result;
}
// Reads a property by name. args holds the index of an indexed property. The tests pass one at
// most, so the order of arguments in the call never matters.
VARIANT Get(IDispatch* target, const char* name, std::vector<VARIANT> args = {})
{
    return ByName(target, name, DISPATCH_PROPERTYGET, std::move(args));
}

// Setters and getters are called through the wrappers, and the results are compared with what Get
// reads by name. A wrapper with a wrong DISPID then disagrees with the component.
class HostingTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Needed before a main window is created: with no encoder registered, its first encoder
        // call fails and a message box reports it.
        RegisterBuiltComponents();
    }
    // Runs `body` inside the main window's loop; a dispatch failure fails the test.
    void InMainWindow(const std::function<void(RecordingConverterDlg&)>& body)
    {
        // A new window for each call, so events starts out empty apart from what the window's own
        // initialisation raises.
        RecordingConverterDlg dlg;
        // The body gets dlg and not the CDialog it is handed, because it needs the recorded events
        // and the control wrappers. An ASSERT that fails inside the body leaves just the body, and
        // the checks after RunModal still run.
        RunModal(dlg, [&](CDialog&) {
            try {
                body(dlg);
            } catch (const CException& e) {
                // The rest of the body is skipped after a failed call, but the exception does not
                // travel on into the modal loop.
                ADD_FAILURE() << "dispatch call failed: " << e.GetErrorMessage();
            }
        });
        // front() is evaluated only when the check fails, that is when there is at least one box,
        // so an empty list is never read.
        EXPECT_TRUE(m_hook.MessageBoxes().empty()) << m_hook.MessageBoxes().front().text;
    }
};

}  // namespace

TEST_F(HostingTest, CreatesTheThreeControlsFromTheirClassIds)
{
    InMainWindow([](RecordingConverterDlg& dlg) {
        struct Case {
            CControlWrapper* wrapper;
            int id;
            CLSID clsid;
        };
        // Each row ties together a wrapper, its control id and its class id. The loop checks them
        // against the live object and against the dialog template.
        const Case cases[] = {
            {&dlg.m_RiffwrightObj, IDC_RIFFWRIGHTCTRL, CRiffwrightObj::GetClsid()},
            {&dlg.m_PswrightObj, IDC_PSWRIGHTCTRL, CPswrightObj::GetClsid()},
            {&dlg.m_AsfwrightObj, IDC_ASFWRIGHTCTRL, CAsfwrightObj::GetClsid()},
        };
        const DialogTemplate* tmpl = AfxFindDialogTemplate(IDD_CONVERTER_DIALOG);
        ASSERT_NE(tmpl, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(c.wrapper->GetDlgCtrlID(), c.id);
            IUnknown* unknown = c.wrapper->GetControlUnknown();
            ASSERT_NE(unknown, nullptr);
            // The object is asked for its own class id, so the test does not rely on what the
            // wrapper believes it created.
            ComPtr<IPersist> persist;
            ASSERT_EQ(unknown->QueryInterface(IPersist::iid, persist.ReleaseAndGetVoidAddressOf()), S_OK);
            CLSID created{};
            ASSERT_EQ(persist->GetClassID(&created), S_OK);
            EXPECT_TRUE(created == c.clsid);
            // Stays false when the template has no item with this id, so a missing control fails
            // as a wrong class id does.
            bool inTemplate = false;
            for (const DialogControl& item : tmpl->controls)
                if (item.id == c.id) inTemplate = item.kind == CtlKind::Component && item.clsid == c.clsid;
            EXPECT_TRUE(inTemplate);
            // 1030 is hidden by the template; 1060 and 1062 declare themselves invisible at run time.
            EXPECT_FALSE(c.wrapper->IsWindowVisible());
            EXPECT_NE(c.wrapper->GetControlDispatch(), nullptr);
        }
    });
}

TEST_F(HostingTest, RiffwrightMembersByDispid)
{
    InMainWindow([](RecordingConverterDlg& dlg) {
        CRiffwrightObj& avi = dlg.m_RiffwrightObj;
        ComPtr<IDispatch> control = avi.GetControlDispatch();
        ASSERT_NE(control, nullptr);

        avi.SetSourceFile("/in/holiday clip.wmv");
        avi.SetOutputFile("/out/holiday clip_ToAvi.avi");
        // Width and height differ, as do start and end time below, so two setters with swapped
        // DISPIDs would show up as wrong values.
        avi.SetOutputWidth(352);
        avi.SetOutputHeight(288);
        avi.SetOutputFPS(23.976);
        avi.SetStartTime(1.5);
        avi.SetEndTime(9.25);
        EXPECT_EQ(Get(control.Get(), "SourceFile").bstrVal.ToUtf8(), "/in/holiday clip.wmv");
        EXPECT_EQ(Get(control.Get(), "OutputFile").bstrVal.ToUtf8(), "/out/holiday clip_ToAvi.avi");
        EXPECT_EQ(Get(control.Get(), "OutputWidth").lVal, 352);
        EXPECT_EQ(Get(control.Get(), "OutputHeight").lVal, 288);
        // The value comes back in float precision: 23.976 becomes about 23.97599983, so a
        // comparison with the plain double would fail. The times 1.5 and 9.25 are exact in both
        // types and need no such step.
        EXPECT_DOUBLE_EQ(Get(control.Get(), "OutputFPS").dblVal, double(float(23.976)));
        EXPECT_DOUBLE_EQ(Get(control.Get(), "StartTime").dblVal, 1.5);
        EXPECT_DOUBLE_EQ(Get(control.Get(), "EndTime").dblVal, 9.25);

        // No run has been started, so no fixed value is expected here. The two ways of reading
        // must simply agree.
        EXPECT_DOUBLE_EQ(avi.GetDuration(), Get(control.Get(), "Duration").dblVal);
        EXPECT_DOUBLE_EQ(avi.GetProgress(), Get(control.Get(), "Progress").dblVal);
        EXPECT_DOUBLE_EQ(avi.GetTimeElapsed(), 0.0);

        // The lists that the main window's initialisation asked for, and codec objects from them.
        for (LONG category : {LONG(convCategoryAudio), LONG(convCategoryVideo)}) {
            LONG count = avi.GetCodecCount(category);
            EXPECT_EQ(count, Get(control.Get(), "CodecCount", {VARIANT::I4(category)}).lVal);
            // A machine may offer no codec of a category. The index count - 1 below would then be
            // -1.
            if (count == 0) continue;
            // Indexes start at 0, so count - 1 is the last codec: with 5 codecs, index 4.
            ComPtr<IDispatch> object =
                category == convCategoryAudio ? avi.GetAudioCodec(count - 1) : avi.GetVideoCodec(count - 1);
            ASSERT_NE(object, nullptr);
            IAVICodec codec(object);
            EXPECT_EQ(codec.GetGuid(), Get(object.Get(), "Guid").bstrVal.ToUtf8());
            EXPECT_FALSE(codec.GetGuid().empty());
            EXPECT_EQ(codec.GetCodecName(), Get(object.Get(), "CodecName").bstrVal.ToUtf8());
            // Both sides are reduced to bool first, because a BOOL true is usually 1 while a
            // VARIANT true is -1, and the raw numbers would not match.
            EXPECT_EQ(codec.GetHasConfigPage() != FALSE, Get(object.Get(), "HasConfigPage").boolVal != 0);
            EXPECT_EQ(codec.GetHasAboutPage() != FALSE, Get(object.Get(), "HasAboutPage").boolVal != 0);
            if (category == convCategoryAudio) {
                // The codec is handed over as an object but read back as a guid through another
                // member, which shows that the control took this very codec.
                avi.SetCurrentAudioCodec(codec.GetDispatch());
                EXPECT_EQ(Get(control.Get(), "CurrentAudioCodecGuid").bstrVal.ToUtf8(), codec.GetGuid());
            } else {
                avi.SetCurrentVideoCodec(codec.GetDispatch());
                EXPECT_EQ(Get(control.Get(), "CurrentVideoCodecGuid").bstrVal.ToUtf8(), codec.GetGuid());
            }
        }
        // Stopping with no run in progress must be accepted. A failed call would throw and fail
        // the test.
        avi.StopConversion();
    });
}

TEST_F(HostingTest, PswrightMembersByDispid)
{
    InMainWindow([](RecordingConverterDlg& dlg) {
        CPswrightObj& mpeg = dlg.m_PswrightObj;
        ComPtr<IDispatch> control = mpeg.GetControlDispatch();
        ASSERT_NE(control, nullptr);

        mpeg.SetOutputFile("/out/clip_ToMpeg.mpg");
        EXPECT_EQ(mpeg.GetOutputFile(), "/out/clip_ToMpeg.mpg");
        EXPECT_EQ(Get(control.Get(), "OutputFile").bstrVal.ToUtf8(), "/out/clip_ToMpeg.mpg");
        // Every setter reaches a member of its kind and type (a wrong DISPID, kind or type fails).
        mpeg.SetAudioBitrate(224);
        // These setters are not read back. A call that the component rejects throws, and
        // InMainWindow turns that into a failure.
        mpeg.SetMultiplex(TRUE);
        mpeg.SetOutputFrameRate(25.0);
        mpeg.SetOutputHeight(288);
        mpeg.SetOutputWidth(352);
        mpeg.SetQuality(90);
        mpeg.SetTargetType(3);
        mpeg.SetAlternateMode(FALSE);
        mpeg.SetSourceFile("/in/clip.wmv");
        mpeg.SetStartTime(0.0);
        mpeg.SetEndTime(5.0);
        mpeg.SetVariableBitrate(FALSE);
        mpeg.SetVideoBitrate(6000);
        mpeg.StopConversion();
        EXPECT_DOUBLE_EQ(mpeg.GetDuration(), Get(control.Get(), "Duration").dblVal);
        EXPECT_DOUBLE_EQ(mpeg.GetProgress(), Get(control.Get(), "Progress").dblVal);
        EXPECT_DOUBLE_EQ(mpeg.GetTimeElapsed(), Get(control.Get(), "TimeElapsed").dblVal);

        // The probe of a real clip and of a file that is not there.
        const std::string clip = testkit::SharedMediaPath("slideshow-1fps.wmv");
        PswrightProbe probe;
        mpeg.ProbeSourceFile(clip, probe);
        EXPECT_TRUE(probe.ok);
        EXPECT_GT(probe.duration, 0.0);
        EXPECT_GT(probe.width, 0);
        EXPECT_GT(probe.height, 0);
        // A fresh result, so that nothing left from the successful probe can pass for an answer
        // about the missing file. The failure must come back in ok and not as an exception.
        PswrightProbe missing;
        mpeg.ProbeSourceFile("/no/such/file.wmv", missing);
        EXPECT_FALSE(missing.ok);
    });
}

TEST_F(HostingTest, AsfwrightAndProfileMembersByDispid)
{
    InMainWindow([](RecordingConverterDlg& dlg) {
        CAsfwrightObj& wmv = dlg.m_AsfwrightObj;
        ComPtr<IDispatch> control = wmv.GetControlDispatch();
        ASSERT_NE(control, nullptr);

        LONG count = wmv.GetProfileCount();
        EXPECT_EQ(count, Get(control.Get(), "ProfileCount").lVal);
        // The loop starts at 1, so a count of 1 would check no profile at all. With a count of 2
        // it checks index 1.
        EXPECT_GT(count, 1);
        for (LONG i = 1; i < count; ++i) {
            EXPECT_EQ(wmv.GetProfileName(i), Get(control.Get(), "ProfileName", {VARIANT::I4(i)}).bstrVal.ToUtf8());
            EXPECT_EQ(wmv.GetProfileDescription(i),
                      Get(control.Get(), "ProfileDescription", {VARIANT::I4(i)}).bstrVal.ToUtf8());
        }

        // Index 0, left out of the loop above, supplies the profile object that is edited here and
        // then handed back as the custom profile.
        ComPtr<IDispatch> object = wmv.GetProfile(0);
        ASSERT_NE(object, nullptr);
        IWmvProfile profile(object);
        profile.SetKeyFrameInterval(7);
        profile.SetVideoQuality(55);
        profile.SetVideoFrameRate(25.0);
        profile.SetVideoCodecId("video-id");
        profile.SetAudioCodecId("audio-id");
        profile.SetAudioFormat(3);
        // Read from the same object that the wrapper wrote to. The two integers above differ from
        // each other and from the audio format, so a mixed-up DISPID is noticed.
        EXPECT_EQ(Get(object.Get(), "KeyFrameInterval").lVal, 7);
        EXPECT_EQ(Get(object.Get(), "VideoQuality").lVal, 55);
        EXPECT_DOUBLE_EQ(Get(object.Get(), "VideoFrameRate").dblVal, 25.0);
        EXPECT_EQ(Get(object.Get(), "VideoCodecId").bstrVal.ToUtf8(), "video-id");
        EXPECT_EQ(Get(object.Get(), "AudioCodecId").bstrVal.ToUtf8(), "audio-id");
        EXPECT_EQ(Get(object.Get(), "AudioFormat").lVal, 3);
        EXPECT_EQ(profile.GetUnlisted() != FALSE, Get(object.Get(), "Unlisted").boolVal != 0);

        wmv.SetCustomProfile(profile.GetDispatch());
        wmv.SetProfileIndex(1);
        wmv.SetSourceFile("/in/clip.wmv");
        wmv.SetOutputFile("/out/clip_ToWmv.wmv");
        wmv.SetStartTime(0.0);
        wmv.SetEndTime(5.0);
        EXPECT_DOUBLE_EQ(wmv.GetDuration(), Get(control.Get(), "Duration").dblVal);
        EXPECT_DOUBLE_EQ(wmv.GetProgress(), Get(control.Get(), "Progress").dblVal);
        EXPECT_DOUBLE_EQ(wmv.GetTimeElapsed(), Get(control.Get(), "TimeElapsed").dblVal);
        wmv.StopConversion();
    });
}

// Riffwright's Error for a source it cannot read, and the WMV encoder's list events, reach
// the main window's handlers with their arguments.
TEST_F(HostingTest, EncoderEventsReachTheEventTable)
{
    InMainWindow([](RecordingConverterDlg& dlg) {
        dlg.m_RiffwrightObj.SetSourceFile("/no/such/source.wmv");
        dlg.m_RiffwrightObj.SetOutputFile("/no/such/folder/out.avi");
        dlg.m_RiffwrightObj.StartConversion();
        // A component may raise the event from its message window rather than inside the call.
        PumpMessagesUntil([&] { return !dlg.Named("Error").empty(); }, 10000);
        std::vector<RecordingConverterDlg::Event> errors = dlg.Named("Error");
        // Exactly one error is expected. This ASSERT also guards the errors[0] accesses below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].control, UINT(IDC_RIFFWRIGHTCTRL));
        // Failure codes have the top bit set and so are negative as a LONG: 0x80004005, for
        // example, reads as -2147467259.
        EXPECT_LT(errors[0].number, 0);
        EXPECT_FALSE(errors[0].text.empty());
        dlg.m_RiffwrightObj.StopConversion();

        // Drops the events of the conversion, so the lists below hold nothing but what each
        // ListCodecs call raised.
        dlg.events.clear();
        dlg.m_AsfwrightObj.ListCodecs(0);
        // Read straight after the call without pumping messages, so the codec events must have
        // arrived by the time ListCodecs returns.
        std::vector<RecordingConverterDlg::Event> audio = dlg.Named("CodecFound");
        ASSERT_FALSE(audio.empty());
        for (const auto& e : audio) EXPECT_EQ(e.number, 0) << e.text;
        dlg.events.clear();
        dlg.m_AsfwrightObj.ListCodecs(1);
        std::vector<RecordingConverterDlg::Event> video = dlg.Named("CodecFound");
        ASSERT_FALSE(video.empty());
        // For video any kind other than 0 is accepted, whereas the audio list must report 0
        // throughout.
        for (const auto& e : video) EXPECT_NE(e.number, 0) << e.text;

        dlg.events.clear();
        // audio is a copy, so it outlives the clear above, and the ASSERT on it guarantees that
        // back() exists.
        dlg.m_AsfwrightObj.ListAudioFormats(0, audio.back().text2);
        // A codec that reports no formats passes. Formats that do arrive must name the codec that
        // was asked for.
        for (const auto& e : dlg.Named("AudioFormatFound")) EXPECT_EQ(e.text, audio.back().text2);
    });
}
