// A setting changed on each panel shows in the next output: the job set-up runs on the real
// encoder of the main window, the job runs to its Complete event, and ffprobe reads the file.
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <map>

#include "common/ffprobe.h"
#include "common/media.h"
#include "panels_fixture.h"
#include "ui/propframe/PropertyFrameDialog.h"

using panels_test::Choose;
using panels_test::Click;
using panels_test::PanelsTest;

namespace {

// The main window that notes each encoder's Complete (the run itself is the driver's).
class CompletionWindow : public CConverterDlg {
public:
    // The counters only grow during a window's life, so a waiter compares with a value noted
    // earlier instead of resetting them. The overrides do not call the base class: they count and
    // do nothing else.
    int m_nCompleted = 0;
    int m_nErrors = 0;
    void OnCompleteRiffwright() override { ++m_nCompleted; }
    void OnCompletePswright() override { ++m_nCompleted; }
    void OnCompleteAsfwright() override { ++m_nCompleted; }
    void OnErrorRiffwright(LONG, const std::string&) override { ++m_nErrors; }
    void OnErrorPswright(LONG, const std::string&) override { ++m_nErrors; }
    void OnErrorAsfwright(LONG, const std::string&) override { ++m_nErrors; }
};

// ffprobe's fields of the first stream of one kind ("v" or "a") of `file`, as text.
std::map<std::string, std::string> Probe(const std::string& file, const char* stream)
{
    const testkit::MediaInfo info = testkit::Probe(file);
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : (std::string(stream) == "v" ? info.video : info.audio).raw.members)
        values[key] = value.text;
    return values;
}

// Bits per second of the first video stream: its packets' bytes over its duration.
double VideoBitrate(const std::string& file)
{
    double bytes = 0, seconds = 0;
    for (const testkit::PacketInfo& packet : testkit::Packets(file, "v:0")) {
        seconds += packet.duration;
        bytes += double(packet.size);
    }
    return seconds > 0 ? bytes * 8 / seconds : 0;
}

// Key frames and frames of the first video stream.
std::pair<int, int> KeyFrames(const std::string& file)
{
    int keys = 0, frames = 0;
    for (const testkit::PacketInfo& packet : testkit::Packets(file, "v:0")) {
        ++frames;
        keys += packet.key;
    }
    return {keys, frames};
}

class EndToEndTest : public PanelsTest {
protected:
    std::string Fixture(const char* name) const { return testkit::FixturePath(name); }

    void RunWindow(const std::function<void(CompletionWindow&)>& inside)
    {
        CompletionWindow dlg;
        // The application's main window pointer refers to a local object, so it is cleared again
        // before that object goes out of scope.
        m_app->m_pMainWnd = &dlg;
        RunModal(dlg, [&](CDialog&) { inside(dlg); });
        m_app->m_pMainWnd = nullptr;
    }

    // Pumps the main thread until the encoder has answered the job with Complete.
    static bool WaitForComplete(CompletionWindow& dlg, int before)
    {
        QElapsedTimer clock;
        clock.start();
        // The wait ends on a new Complete or after 120000 ms, two minutes. An error event alone
        // does not end it; the return value tells completion from timeout.
        while (dlg.m_nCompleted == before && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return dlg.m_nCompleted > before;
    }

    // The rest of a job as the driver makes it: times, output file, start, then the wait.
    template <class Encoder>
    void FinishJob(CompletionWindow& dlg, Encoder& encoder, double seconds, const std::string& output)
    {
        // The caller must already have set the source file and run the panel's set-up on this
        // encoder. The template lets the three encoder classes share these steps.
        encoder.SetStartTime(0.0);
        encoder.SetEndTime(seconds);
        encoder.SetOutputFile(output);
        // The count is noted before the start. If it were read afterwards, a Complete that arrived
        // during StartConversion would already be included and the wait would run into its
        // timeout.
        const int before = dlg.m_nCompleted;
        encoder.StartConversion();
        ASSERT_TRUE(WaitForComplete(dlg, before));
        // Errors are counted over the whole window, so one from an earlier job in the same window
        // fails here too.
        EXPECT_EQ(dlg.m_nErrors, 0);
    }
};

TEST_F(EndToEndTest, MpegTwoSizeRateAndBitrate)
{
    // Two jobs differing in the video bitrate typed into the box.
    const std::string low = m_dir.File("low_ToMpeg.mpg"), high = m_dir.File("high_ToMpeg.mpg");
    RunWindow([&](CompletionWindow& dlg) {
        CMpegPanel& panel = dlg.m_MpegPanel;
        Click(panel, IDC_RADIO_MPEG2);
        Choose(panel.m_SizeList, 12);      // 352 X 288
        Choose(panel.m_FramerateList, 3);  // 25 fps
        struct Job {
            const char* video;
            const char* audio;
            std::string output;
        };
        for (const Job& job : {Job{"150", "64", low}, Job{"3000", "192", high}}) {
            panel.GetDlgItem(IDC_VIDEO_BITRATE)->SetWindowText(job.video);
            panel.GetDlgItem(IDC_AUDIO_BITRATE)->SetWindowText(job.audio);
            // The bitrates are only typed into the boxes, so they are committed before
            // SetupMpegJob reads the panel's values for the job.
            EXPECT_TRUE(panel.CommitTypedValues());
            dlg.m_PswrightObj.SetMultiplex(TRUE);
            dlg.m_PswrightObj.SetAlternateMode(FALSE);
            dlg.m_PswrightObj.SetSourceFile(Fixture("long-60s.wmv"));
            panel.SetupMpegJob(dlg.m_PswrightObj);
            FinishJob(dlg, dlg.m_PswrightObj, 10, job.output);
            dlg.m_PswrightObj.StopConversion();  // closes the finished job, as the driver does
        }
    });
    for (const std::string& output : {low, high}) {
        SCOPED_TRACE(output);
        auto video = Probe(output, "v");
        EXPECT_EQ(video["codec_name"], "mpeg2video");
        EXPECT_EQ(video["width"], "352");
        EXPECT_EQ(video["height"], "288");
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        EXPECT_EQ(Probe(output, "a")["codec_name"], "mp2");
    }
    // The boxes take kilobits per second and ffprobe reports bits: the typed 64 shows as 64000.
    EXPECT_EQ(Probe(low, "a")["bit_rate"], "64000");
    EXPECT_EQ(Probe(high, "a")["bit_rate"], "192000");
    // A program stream states no stream bitrate; the video's own bytes show it. The test
    // picture compresses well, so the high rate is a ceiling the encoder need not reach.
    const double lowRate = VideoBitrate(low), highRate = VideoBitrate(high);
    // The low job may reach up to 300000 bits per second, twice its setting. The high job is only
    // compared with the measured low rate, at 1.5 times or more, not with 3000000.
    EXPECT_LT(lowRate, 150000 * 2) << lowRate;
    EXPECT_GT(highRate, lowRate * 1.5) << lowRate << " " << highRate;
}

TEST_F(EndToEndTest, PalSvcd)
{
    const std::string output = m_dir.File("clip_ToSvcd.mpg");
    RunWindow([&](CompletionWindow& dlg) {
        CDiscPanel& panel = dlg.m_DiscPanel;
        // The disc type and the TV standard are separate choices, and the expected 480 x 576 at 25
        // fps needs both.
        Click(panel, IDC_RADIO_SVCD);
        Click(panel, IDC_RADIO_PAL);
        dlg.m_PswrightObj.SetSourceFile(Fixture("wmv2-wmav2.wmv"));
        panel.SetupDiscJob(dlg.m_PswrightObj);
        FinishJob(dlg, dlg.m_PswrightObj, 1.5, output);
    });
    auto video = Probe(output, "v");
    EXPECT_EQ(video["codec_name"], "mpeg2video");
    EXPECT_EQ(video["width"], "480");
    EXPECT_EQ(video["height"], "576");
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    auto audio = Probe(output, "a");
    EXPECT_EQ(audio["codec_name"], "mp2");
    EXPECT_EQ(audio["sample_rate"], "44100");
}

TEST_F(EndToEndTest, WmvPredefinedProfile)
{
    const std::string output = m_dir.File("clip_ToWmv.wmv");
    RunWindow([&](CompletionWindow& dlg) {
        CWmvPanel& panel = dlg.m_WmvPanel;
        // The entry of profile 4 (Dual ISDN, 240 x 180 at 15 fps).
        int position = -1;
        // A list position need not equal the profile's index, so the entry is looked up by the
        // encoder's name for profile 4. The ASSERT after Choose then checks that the setting holds
        // the profile index, not the position.
        for (int i = 0; i < panel.m_ProfileList.GetCount(); ++i) {
            std::string text;
            panel.m_ProfileList.GetLBText(i, text);
            if (text == dlg.m_AsfwrightObj.GetProfileName(4)) position = i;
        }
        ASSERT_GE(position, 0);
        Choose(panel.m_ProfileList, position);
        ASSERT_EQ(theSettings.Wmv.ProfilesIndex, 4);
        dlg.m_AsfwrightObj.SetSourceFile(Fixture("wmv2-wmav2.wmv"));
        panel.SetupWmvJob(dlg.m_AsfwrightObj);
        FinishJob(dlg, dlg.m_AsfwrightObj, 1.5, output);
    });
    auto video = Probe(output, "v");
    EXPECT_EQ(video["codec_name"], "wmv2");
    EXPECT_EQ(video["width"], "240");
    EXPECT_EQ(video["height"], "180");
    EXPECT_EQ(video["r_frame_rate"], "15/1");
}

TEST_F(EndToEndTest, WmvCustomProfile)
{
    const std::string output = m_dir.File("clip_ToWmv.wmv");
    RunWindow([&](CompletionWindow& dlg) {
        CWmvPanel& panel = dlg.m_WmvPanel;
        // The custom type is set directly in the settings, without a click on the panel, and must
        // be in place before SetupWmvJob.
        theSettings.Wmv.ProfileType = 1;
        // The codecs chosen in the custom dialog: Windows Media Video 7 and Audio 1.
        m_hook.OnNextModal([&](CDialog& d) {
            // The cast is unchecked: it relies on the next modal dialog being the one
            // OnCustomSettings opens.
            auto& custom = static_cast<CCustomProfileDlg&>(d);
            // The id vector runs parallel to the list's entries, so an index in one is a position
            // in the other. If no id matches, the choice stays as it was, and the ASSERT on the
            // stored identifier reports it.
            for (size_t i = 0; i < custom.m_VideoCodecIds.size(); ++i)
                if (custom.m_VideoCodecIds[i] == "WMV1") Choose(custom.m_VideoCodecList, int(i));
            for (size_t i = 0; i < custom.m_AudioCodecIds.size(); ++i)
                if (custom.m_AudioCodecIds[i] == "WMA1") Choose(custom.m_AudioCodecList, int(i));
            custom.GetDlgItem(IDC_CUSTOM_FRAMERATE)->SetWindowText("12");
            Click(custom, IDOK);
        });
        // The call returns only once the hook has clicked OK and the dialog has closed, so the
        // stored identifiers can be checked straight after.
        panel.OnCustomSettings();
        ASSERT_EQ(theSettings.Wmv.VideoCodecIdentifier, "WMV1");
        ASSERT_EQ(theSettings.Wmv.AudioCodecIdentifier, "WMA1");
        dlg.m_AsfwrightObj.SetSourceFile(Fixture("wmv2-wmav2.wmv"));
        panel.SetupWmvJob(dlg.m_AsfwrightObj);
        FinishJob(dlg, dlg.m_AsfwrightObj, 1.5, output);
    });
    auto video = Probe(output, "v");
    EXPECT_EQ(video["codec_name"], "wmv1");
    EXPECT_EQ(video["r_frame_rate"], "12/1");
    EXPECT_EQ(Probe(output, "a")["codec_name"], "wmav1");
}

TEST_F(EndToEndTest, AviSizeAndRate)
{
    const std::string output = m_dir.File("clip_ToAvi.avi");
    RunWindow([&](CompletionWindow& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        // Only size and frame rate are chosen here; the codecs stay as the window's start left
        // them, and no codec is checked.
        Choose(panel.m_SizeList, 4);       // 160 X 120
        Choose(panel.m_FramerateList, 1);  // 10 fps
        dlg.m_RiffwrightObj.SetSourceFile(Fixture("wmv2-wmav2.wmv"));
        panel.SetupAviJob(dlg.m_RiffwrightObj);
        FinishJob(dlg, dlg.m_RiffwrightObj, 1.5, output);
    });
    auto video = Probe(output, "v");
    EXPECT_EQ(video["width"], "160");
    EXPECT_EQ(video["height"], "120");
    EXPECT_EQ(video["r_frame_rate"], "10/1");
}

}  // namespace

namespace {

// The Setting button opens Riffwright's frame for the selected video codec; what is changed
// there is what the next AVI is compressed with.
TEST_F(EndToEndTest, CompressorSettingFromTheSettingFrameShowsInTheNextAvi)
{
    const std::string every = m_dir.File("every_ToAvi.avi"), rare = m_dir.File("rare_ToAvi.avi");
    RunWindow([&](CompletionWindow& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        const std::vector<std::string> names = panels_test::Entries(panel.m_VideoCodecList);
        const auto divx = std::find(names.begin(), names.end(), "DivX MPEG-4 Codec");
        ASSERT_NE(divx, names.end());
        Choose(panel.m_VideoCodecList, int(divx - names.begin()));
        Choose(panel.m_AudioCodecList, 0);
        ASSERT_TRUE(panel.GetDlgItem(IDC_CODEC_SETTING)->IsWindowEnabled());
        for (const auto& [interval, output] : {std::pair{1, every}, std::pair{50, rare}}) {
            bool changed = false;
            // The interval is copied into the capture by name because a structured binding cannot
            // be captured directly before C++20. The references stay valid, as the hook runs
            // during the click below.
            m_hook.OnNextModal([&, interval = interval](CDialog& d) {
                auto* frame = dynamic_cast<CPropertyFrameDialog*>(&d);
                ASSERT_NE(frame, nullptr);
                // The spin box is found on the frame's first page by its Qt object name, so
                // renaming that object breaks the lookup.
                auto* editor = frame->GetPageWidget(0)->findChild<QSpinBox*>("KeyFrameInterval");
                ASSERT_NE(editor, nullptr);
                editor->setValue(interval);
                changed = true;
                Click(d, IDOK);
            });
            Click(panel, IDC_CODEC_SETTING);
            // A failed ASSERT inside the hook leaves only the hook. This flag carries the failure
            // out, so no job is started with an unchanged interval.
            ASSERT_TRUE(changed);
            dlg.m_RiffwrightObj.SetSourceFile(Fixture("long-60s.wmv"));
            // The set-up runs after the frame has closed and again for each job, so that each
            // output is made with the interval just entered.
            panel.SetupAviJob(dlg.m_RiffwrightObj);
            FinishJob(dlg, dlg.m_RiffwrightObj, 10, output);
        }
    });
    EXPECT_EQ(Probe(every, "v")["codec_name"], "mpeg4");
    const auto [everyKeys, everyFrames] = KeyFrames(every);
    const auto [rareKeys, rareFrames] = KeyFrames(rare);
    EXPECT_GE(everyFrames, 90);  // 10 s at 10 fps
    // With an interval of 1 every frame has to be a key frame.
    EXPECT_EQ(everyKeys, everyFrames);
    EXPECT_GE(rareFrames, 90);
    // The division is in integers and the 1 leaves room for the key frame that opens the stream:
    // 100 frames allow at most 100 / 50 + 1 = 3.
    EXPECT_LE(rareKeys, rareFrames / 50 + 1);
}

}  // namespace
