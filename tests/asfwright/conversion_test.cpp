// WMV jobs run as the program runs them: set the job, StartConversion, pump until Complete.
// The outputs are judged by independent readers: ffprobe (codecs, size, rate, bitrates,
// duration) and GStreamer's ASF demuxer through gst-discoverer-1.0.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "asfwright_host.h"
#include "common/file_size_limit.h"
#include "common/tempdir.h"
#include "win/owned_files.h"

namespace {

using namespace asf;

// Sources made once for the suite: a detailed 640 x 480 clip (noise keeps the rate control
// honest) with stereo sound.
class GeneratedMedia {
public:
    // Makes the clip with ffmpeg and records the outcome in ok. A gtest ASSERT_ cannot be used in
    // a constructor, so SetUp turns a failure into a test failure.
    GeneratedMedia()
    {
        // mkdtemp overwrites the six X's in place with a unique suffix, so it needs a writable
        // buffer that ends in them.
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-asf-media-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_dir = pattern;
        clip = m_dir + "/clip.wmv";
        // Two lavfi inputs of 4 s become one file: 30 pictures a second make 120 frames, and -ac 2
        // turns the sine source's single channel into stereo. The 4 s length, 640 x 480 size and
        // 30 fps are what the rows of kCases that use Clip count on. Changing them here means
        // changing the ranges and expected values there.
        testkit::RunResult made = testkit::Run({testkit::kFfmpeg,
                                                "-nostdin",
                                                "-v",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "testsrc2=size=640x480:rate=30:duration=4,noise=alls=20:allf=t",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "sine=frequency=440:sample_rate=44100:duration=4",
                                                "-ac",
                                                "2",
                                                "-c:v",
                                                "wmv2",
                                                "-q:v",
                                                "2",
                                                "-c:a",
                                                "wmav2",
                                                "-b:a",
                                                "128k",
                                                clip});
        ok = made.exitCode == 0;
    }
    // The error_code overload of remove_all reports a failed removal through ec, so a leftover
    // folder does not throw out of the destructor.
    ~GeneratedMedia()
    {
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }

    std::string clip;
    // Stays false unless ffmpeg exits with 0. SetUp asserts it before a test body can use clip.
    bool ok = false;

private:
    // Empty when mkdtemp failed, in which case the destructor has nothing to remove.
    std::string m_dir;
};

// Valid from SetUpTestSuite to TearDownTestSuite and null outside them. It is a plain global so
// that the source functions named in kCases can reach the clip without a fixture object.
GeneratedMedia* g_media = nullptr;

// Shared fixture. gtest calls the static pair once per test suite, and ConvertsToReadableWmv
// inherits it as a suite of its own, so the clip is made once for the TEST_F tests and once more
// for the parameterized ones.
class AsfwrightConversion : public testing::Test {
protected:
    static void SetUpTestSuite() { g_media = new GeneratedMedia; }
    static void TearDownTestSuite()
    {
        // Reset to null after the delete, because the next suite's SetUpTestSuite assigns a new
        // object to the same pointer.
        delete g_media;
        g_media = nullptr;
    }
    // A failed ASSERT_ here makes gtest skip the test body, so a missing clip or an unregistered
    // control shows up as one clear failure and not as a string of odd ones.
    void SetUp() override
    {
        ASSERT_TRUE(g_media->ok) << "ffmpeg could not make the source clip";
        ASSERT_EQ(RegisterComponent(), S_OK);
    }

    // A member of the fixture, so it outlives the Control objects that are local to a test body.
    // They are destroyed before the folder object is.
    TempDir m_dir;
};

// The settings SetCustomProfile writes to the custom slot. The failure table below shows the
// limits: frameRate and keyFrame must be above 0, quality must lie within 0 to 100, and
// audioFormat must be one the chosen codec has.
struct CustomValues {
    const char* videoCodec;
    const char* audioCodec;
    int32_t audioFormat;
    double frameRate;
    int32_t keyFrame;
    int32_t quality;
};

// Fills the control's custom slot and hands it back, as the program's job set-up does.
void SetCustomProfile(Control& control, const CustomValues& v)
{
    // Profile 0 is the custom slot. The ASSERT_ macros return from this helper only, so the
    // calling test goes on after a failure here, with the failure already recorded.
    VARIANT slot;
    ASSERT_EQ(Get(control.Get(), kProfile, &slot, {VARIANT::I4(0)}), S_OK);
    ComPtr<IDispatch> profile(slot.pdispVal);
    ASSERT_EQ(Put(profile.Get(), kAudioCodecId, VARIANT::Str(v.audioCodec)), S_OK);
    ASSERT_EQ(Put(profile.Get(), kVideoCodecId, VARIANT::Str(v.videoCodec)), S_OK);
    ASSERT_EQ(Put(profile.Get(), kAudioFormat, VARIANT::I4(v.audioFormat)), S_OK);
    ASSERT_EQ(Put(profile.Get(), kVideoFrameRate, VARIANT::R8(v.frameRate)), S_OK);
    ASSERT_EQ(Put(profile.Get(), kKeyFrameInterval, VARIANT::I4(v.keyFrame)), S_OK);
    ASSERT_EQ(Put(profile.Get(), kVideoQuality, VARIANT::I4(v.quality)), S_OK);
    // The filled profile goes back through kCustomProfile, then index 0 selects it for the job. A
    // later Put of another kProfileIndex would select a table profile instead.
    ASSERT_EQ(control.Put(kCustomProfile, VARIANT::Dispatch(profile.Get())), S_OK);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(0)), S_OK);
}

// Sets the source, range in seconds and output, but not the profile, which callers put separately.
// An end of 0 means the source's own end: the playlist test passes 0, 0 and gets a duration of
// about 1.6 s, the length of the clip.
void SetJob(Control& control, const std::string& source, const std::string& output, double start, double end)
{
    ASSERT_EQ(control.Put(kSourceFile, VARIANT::Str(source)), S_OK);
    ASSERT_EQ(control.Put(kStartTime, VARIANT::R8(start)), S_OK);
    ASSERT_EQ(control.Put(kEndTime, VARIANT::R8(end)), S_OK);
    ASSERT_EQ(control.Put(kOutputFile, VARIANT::Str(output)), S_OK);
}

// What ffprobe should read from the output. When a codec is null, the numbers of that stream are
// not looked at and the test requires the stream to be absent.
struct Expected {
    const char* videoCodec;  // null: no video stream
    int width;
    int height;
    double frameRate;
    int videoKbps;           // 0: quality-driven, not checked
    const char* audioCodec;  // null: no audio stream
    int sampleRate;
    int channels;
    // Checked to within 10 percent: 64 accepts 57.6 to 70.4 kbit/s.
    int audioKbps;
};

// One row of the job table. The name serves as both the gtest case name and the output's file
// name, so it must be unique and made of characters gtest allows in a test name.
struct ConversionCase {
    const char* name;
    // A function and not a path, because kCases is filled during static initialization, when
    // g_media is still null. The test body calls it once the clip exists.
    std::string (*source)();
    double start;
    double end;
    int32_t profile;  // 0: the custom values
    // Used only when profile is 0; the other rows leave it empty.
    CustomValues custom;
    Expected expected;
    // Also the divisor for the bitrates and the factor for the expected frame count, so a wrong
    // value here shows up in those checks too.
    double duration;  // of the output, seconds
};

// Dereferences g_media, so it may be called only while a suite is set up.
std::string Clip()
{
    return g_media->clip;
}
std::string Slideshow()
{
    return SharedMediaPath("slideshow-1fps.wmv");
}
std::string SharedAudio()
{
    return SharedMediaPath("audio-only.wma");
}
std::string VideoOnly()
{
    return FixturePath("video-only.wmv");
}
std::string OddSize()
{
    return FixturePath("odd-size.asf");
}
// The test that uses this registers a second component before it starts the job.
std::string Playlist()
{
    return FixturePath("clip.asx");
}

// clang-format off
const ConversionCase kCases[] = {
    {"DefaultProfile", Clip, 0, 4, 10, {},
     {"wmv2", 320, 240, 30, 300, "wmav2", 44100, 2, 64}, 4},
    {"DialUpOlderPlayers", Clip, 0, 4, 2, {},
     {"wmv1", 160, 120, 10, 24, "wmav1", 11025, 1, 24}, 4},
    {"Lan", Clip, 0, 4, 12, {},
     {"wmv2", 640, 480, 30, 1372, "wmav2", 44100, 2, 128}, 4},
    {"HighQualityPal", Clip, 0, 3, 16, {},
     {"wmv2", 720, 576, 25, 4808, "wmav2", 48000, 2, 192}, 3},
    {"CustomWmv8", Clip, 0, 4, 0, {"WMV2", "WMA2", 5, 15, 2, 60},
     {"wmv2", 640, 480, 15, 0, "wmav2", 44100, 2, 64}, 4},
    {"CustomWmv7", Clip, 0, 4, 0, {"WMV1", "WMA1", 2, 12.5, 1, 40},
     {"wmv1", 640, 480, 12.5, 0, "wmav1", 44100, 2, 64}, 4},
    {"CustomUncompressedRange", Clip, 1, 3, 0, {"", "", 6, 10, 10, 90},
     {"rawvideo", 640, 480, 10, 0, "pcm_s16le", 22050, 1, 352}, 2},
    {"SharedSlideshow", Slideshow, 0, 20.011, 4, {},
     {"wmv2", 240, 180, 15, 88, "wmav2", 22050, 1, 32}, 20},
    {"SharedAudioOnly", SharedAudio, 0, 3.111, 10, {},
     {nullptr, 0, 0, 0, 0, "wmav2", 44100, 2, 64}, 3.1},
    {"VideoOnlyOddSize", OddSize, 0, 1, 0, {"WMV2", "WMA2", 0, 10, 1, 80},
     {"wmv2", 176, 100, 10, 0, nullptr, 0, 0, 0}, 1},
    {"VideoOnly", VideoOnly, 0, 1, 1, {},  // 1 s: too short to judge a 24 kbit/s rate control
     {"wmv2", 160, 120, 10, 0, nullptr, 0, 0, 0}, 1},
};
// clang-format on

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter to the shared fixture. A separate class is needed because gtest does not
// allow TEST_F and TEST_P to share one suite name.
class ConvertsToReadableWmv : public AsfwrightConversion, public testing::WithParamInterface<ConversionCase> {};

// Runs one row of kCases from set-up to Complete, then has the finished file read by ffprobe and
// gst-discoverer. The event checks come first, since the file is complete only once Complete has
// arrived.
TEST_P(ConvertsToReadableWmv, WithTheProfilesCodecsSizeRateAndBitrates)
{
    const ConversionCase& c = GetParam();
    const Expected& e = c.expected;
    std::string output = m_dir.File(std::string(c.name) + ".wmv");
    Control control;
    ASSERT_TRUE(control);
    SetJob(control, c.source(), output, c.start, c.end);
    if (c.profile == 0)
        SetCustomProfile(control, c.custom);
    else
        ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(c.profile)), S_OK);

    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    // The duration is known as soon as the start returns and is the length of the range, not of
    // the source: 1 to 3 gives 2.
    EXPECT_NEAR(GetReal(control.Get(), kDuration), c.end - c.start, 0.1);
    ASSERT_TRUE(control.WaitForComplete());
    // Compares the whole list, so an extra Error or a second Complete fails as surely as a missing
    // event.
    ASSERT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete}));
    // AboutToRun is raised inside StartConversion, while Call has recorder.inCall set. Complete
    // must come later, from the message pump.
    EXPECT_TRUE(control.recorder.events[0].duringCall);
    EXPECT_FALSE(control.recorder.events[1].duringCall);
    // Progress is in seconds of the range, so a finished job reads the same as its duration.
    EXPECT_NEAR(GetReal(control.Get(), kProgress), GetReal(control.Get(), kDuration), 0.05);
    EXPECT_GT(GetReal(control.Get(), kTimeElapsed), 0.0);

    double duration = ProbeDuration(output);
    EXPECT_NEAR(duration, c.duration, 0.25);
    const StreamFacts video = ProbeStream(output, "v");
    const StreamFacts audio = ProbeStream(output, "a");
    if (e.videoCodec) {
        ASSERT_TRUE(video.info.present) << "no video stream";
        EXPECT_EQ(video.info.codec, e.videoCodec);
        EXPECT_EQ(video.info.width, e.width);
        EXPECT_EQ(video.info.height, e.height);
        // One picture per frame period of the range (a repeated or dropped frame still counts once).
        double frames = double(video.packets);
        // For 30 fps over 4 s this expects 120 packets with a tolerance of 2 + 2.4, so 116 to 124
        // pass. The fixed 2 gives short clips room, the 2 percent long ones.
        EXPECT_NEAR(frames, e.frameRate * c.duration, 2.0 + 0.02 * e.frameRate * c.duration);
        if (e.videoKbps) {
            // Bytes times 8 over seconds gives bits per second, and the division by 1000 gives
            // kbit/s. A target of 300 accepts 210 to 375.
            double kbps = double(video.packetBytes) * 8 / c.duration / 1000;
            // The rate control keeps a one-second buffer; short clips miss by the first key frame.
            EXPECT_LE(kbps, e.videoKbps * 1.25) << "video bitrate";
            EXPECT_GE(kbps, e.videoKbps * 0.7) << "video bitrate";
        }
        // The codec name rawvideo does not say how the pixels are laid out, so the tag is checked
        // as well.
        if (std::string(e.videoCodec) == "rawvideo") {
            EXPECT_EQ(video.info.tag, "I420");
        }
    } else {
        EXPECT_FALSE(video.info.present) << "a video stream the source does not have";
    }
    if (e.audioCodec) {
        ASSERT_TRUE(audio.info.present) << "no audio stream";
        EXPECT_EQ(audio.info.codec, e.audioCodec);
        EXPECT_EQ(audio.info.sampleRate, e.sampleRate);
        EXPECT_EQ(audio.info.channels, e.channels);
        // Uncompressed sound follows the same sum: 22050 samples x 1 channel x 16 bits is 352.8
        // kbit/s, against an expected 352.
        double kbps = double(audio.packetBytes) * 8 / c.duration / 1000;
        EXPECT_NEAR(kbps, e.audioKbps, e.audioKbps * 0.1) << "audio bitrate";
    } else {
        EXPECT_FALSE(audio.info.present) << "an audio stream the source does not have";
    }

    testkit::RunResult discovered = testkit::Run({testkit::kGstDiscoverer, output});
    // Tells a tool that could not be launched from one that ran and rejected the file, which the
    // exit code on the next line covers.
    ASSERT_TRUE(discovered.started) << "gst-discoverer-1.0 is not installed (scripts/deps)";
    EXPECT_EQ(discovered.exitCode, 0) << discovered.out;
    EXPECT_NE(discovered.out.find("Advanced Streaming Format"), std::string::npos) << discovered.out;
    EXPECT_EQ(discovered.out.find("error"), std::string::npos) << discovered.out;
    // Compares two truth values, so the stream must be listed when a codec is expected and must
    // not be listed when none is.
    EXPECT_EQ(discovered.out.find("video #") != std::string::npos, e.videoCodec != nullptr) << discovered.out;
    EXPECT_EQ(discovered.out.find("audio #") != std::string::npos, e.audioCodec != nullptr) << discovered.out;
}

// The last argument names each test after its row and not by index, so a single job can be picked
// with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Jobs, ConvertsToReadableWmv, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                             return std::string(info.param.name);
                         });

// True for a regular file only. A missing path and a folder both give false, and st_mode is read
// only after stat has succeeded.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each row is a job refused at the start. The call returns the failure with no event yet raised;
// Error and Complete follow once the queue is pumped, with no AboutToRun before them.
TEST_F(AsfwrightConversion, JobsThatCannotStartReportErrorThenCompleteAfterTheCall)
{
    struct Case {
        const char* name;
        std::string source;
        int32_t profile;
        CustomValues custom;
        HRESULT hr;  // 0: any failure
        // Last and defaulted, so only the rows that test the start time have to give it.
        double start = 0;
    };
    // Valid values, so that a row with a table profile can fail only for the reason it names. They
    // are not applied there, since SetCustomProfile runs for profile 0 alone.
    const CustomValues good{"WMV2", "WMA2", 0, 30, 10, 90};
    // Built inside the test because the rows use m_dir and Clip(), which have values only once the
    // fixture is set up.
    const Case cases[] = {
        {"no source", "", 10, good, E_INVALIDARG},
        {"missing source", m_dir.File("missing.wmv"), 10, good, HRESULT_FROM_WIN32(2)},
        {"text named .asf", FixturePath("text.asf"), 10, good, static_cast<HRESULT>(0x80040240)},
        {"truncated", FixturePath("truncated.wmv"), 10, good, 0},
        {"start past the end", Clip(), 10, good, E_INVALIDARG, 100},
        {"negative start", Clip(), 10, good, E_INVALIDARG, -1},
        {"profile beyond the table", Clip(), 17, good, E_INVALIDARG},
        {"negative profile", Clip(), -2, good, E_INVALIDARG},
        {"unknown video codec", Clip(), 0, {"WMV3", "WMA2", 0, 30, 10, 90}, E_INVALIDARG},
        {"unknown audio codec", Clip(), 0, {"WMV2", "AAC", 0, 30, 10, 90}, E_INVALIDARG},
        {"format beyond the codec's", Clip(), 0, {"WMV2", "WMA2", 99, 30, 10, 90}, E_INVALIDARG},
        {"rate 0", Clip(), 0, {"WMV2", "WMA2", 0, 0, 10, 90}, E_INVALIDARG},
        {"negative rate", Clip(), 0, {"WMV2", "WMA2", 0, -30, 10, 90}, E_INVALIDARG},
        {"key frame interval 0", Clip(), 0, {"WMV2", "WMA2", 0, 30, 0, 90}, E_INVALIDARG},
        {"quality above 100", Clip(), 0, {"WMV2", "WMA2", 0, 30, 10, 150}, E_INVALIDARG},
        {"quality below 0", Clip(), 0, {"WMV2", "WMA2", 0, 30, 10, -5}, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = m_dir.File("failed.wmv");
        // A new control per row keeps the recorder's list to that row's events and starts from
        // unset properties.
        Control control;
        SetJob(control, c.source, output, c.start, 0);
        if (c.profile == 0)
            SetCustomProfile(control, c.custom);
        else
            ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(c.profile)), S_OK);
        HRESULT hr = control.Call(kStartConversion);
        EXPECT_TRUE(FAILED(hr));
        // For rows with 0, the FAILED check above is the whole test of the code.
        if (c.hr) {
            EXPECT_EQ(hr, c.hr);
        }
        // Must stand before WaitForComplete: pumping delivers the events, and the list would no
        // longer be empty.
        EXPECT_TRUE(control.recorder.events.empty()) << "an event before the host could mark its job";
        ASSERT_TRUE(control.WaitForComplete());
        // WaitForComplete returns at the first Complete. This gives anything posted after it 200
        // ms to arrive, so the exact comparison below can catch it.
        control.Settle();
        ASSERT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kError, kComplete}));
        const Event& error = control.recorder.events[0];
        // Fatal, because the next lines index args: first the failure code, the same one the call
        // returned, then a message text.
        ASSERT_EQ(error.args.size(), 2u);
        EXPECT_EQ(error.args[0].lVal, hr);
        EXPECT_FALSE(error.args[1].bstrVal.ToUtf8().empty());
        EXPECT_EQ(error.thread, GetCurrentThreadId());
        EXPECT_FALSE(IsFile(output)) << "a file for a job that never ran";
    }
}

TEST_F(AsfwrightConversion, TheOutputMayNotBeTheSourceNorInAMissingFolder)
{
    std::string copy = m_dir.File("source.wmv");
    // Works on a copy, so that a job that did write to its source would not damage the shared
    // fixture.
    std::filesystem::copy_file(FixturePath("wmv2-wmav2.wmv"), copy);
    auto size = std::filesystem::file_size(copy);
    // The first output is the source itself, the second lies in a folder that does not exist. Both
    // must fail at the start, without AboutToRun.
    for (const std::string& output : {copy, m_dir.File("no/such/folder/out.wmv")}) {
        SCOPED_TRACE(output);
        Control control;
        SetJob(control, copy, output, 0, 0);
        ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
        EXPECT_TRUE(FAILED(control.Call(kStartConversion)));
        ASSERT_TRUE(control.WaitForComplete());
        EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kError, kComplete}));
    }
    EXPECT_EQ(std::filesystem::file_size(copy), size) << "the source was touched";
}

using testkit::FileSizeLimit;

TEST_F(AsfwrightConversion, AFailureWhileRunningRaisesErrorThenCompleteAndKeepsTheOldFile)
{
    std::string output = m_dir.File("full.wmv");
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the job looks at the file.
        std::ofstream(output) << "old output";
    }
    Control control;
    SetJob(control, Clip(), output, 0, 0);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
    {
        // The block keeps the limit object alive from before the start until Complete, and ends it
        // before the checks below.
        FileSizeLimit limit(16 * 1024);  // the header and a few packets
        // The start itself succeeds; the limit is met only while packets are written. That is why
        // AboutToRun comes before Error here, unlike in the refused jobs above.
        ASSERT_EQ(control.Call(kStartConversion), S_OK);
        ASSERT_TRUE(control.WaitForComplete());
    }
    control.Settle();
    ASSERT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kError, kComplete}));
    EXPECT_TRUE(FAILED(control.recorder.events[1].args[0].lVal));
    std::ifstream in(output);
    // The old text must survive unchanged, so a running job may not write straight to the output
    // name. The temporary file must be gone as well.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old output");
    EXPECT_FALSE(std::filesystem::exists(TemporaryOutputName(output)));
}

TEST_F(AsfwrightConversion, AFolderAtTheOutputNameIsRefusedAndLeftAlone)
{
    std::string output = m_dir.File("taken.wmv");
    std::filesystem::create_directory(output);
    Control control;
    SetJob(control, Clip(), output, 0, 1);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
    // A refusal at the start, not a failure while running: the list below has no AboutToRun.
    EXPECT_TRUE(FAILED(control.Call(kStartConversion)));
    ASSERT_TRUE(control.WaitForComplete());
    control.Settle();
    ASSERT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kError, kComplete}));
    EXPECT_TRUE(std::filesystem::is_directory(output)) << "what was there before is not ours to remove";
}

TEST_F(AsfwrightConversion, StopClosesAReadableFileAndCompletesBeforeItReturns)
{
    std::string output = m_dir.File("stopped.wmv");
    Control control;
    SetJob(control, Slideshow(), output, 0, 0);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(15)), S_OK);  // 720 x 480: a job of some seconds
    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    const double total = GetReal(control.Get(), kDuration);
    // Waits until half a second of the range is done, so that there is something to close. The 60
    // s bound only matters if progress stalls.
    ASSERT_TRUE(PumpMessagesUntil([&] { return GetReal(control.Get(), kProgress) > 0.5; }, 60000));
    ASSERT_EQ(control.Call(kStopConversion), S_OK);
    // Nothing is pumped between the stop and this check, so Complete must have been raised inside
    // StopConversion itself.
    ASSERT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete}));
    EXPECT_TRUE(control.recorder.events[1].duringCall);
    control.Settle();
    EXPECT_EQ(control.recorder.Ids().size(), 2u) << "a second Complete for the stopped job";

    double written = ProbeDuration(output);
    EXPECT_GT(written, 0.0) << "the stopped file is not readable";
    // Shorter than the full range, which shows that the job was cut off and had not simply
    // finished before the stop.
    EXPECT_LT(written, total);
    EXPECT_EQ(testkit::Run({testkit::kGstDiscoverer, output}).exitCode, 0);
    // Stopping again, with no job, raises nothing.
    ASSERT_EQ(control.Call(kStopConversion), S_OK);
    EXPECT_EQ(control.recorder.Ids().size(), 2u);
}

TEST_F(AsfwrightConversion, AStopFromInsideAboutToRunEndsTheJobBeforeItRuns)
{
    std::string output = m_dir.File("never.wmv");
    Control control;
    // The handler runs inside StartConversion, so this Call is nested in another. The inner one
    // clears recorder.inCall when it returns, so duringCall says little here and the test compares
    // ids only.
    control.recorder.onEvent = [&](const Event& e) {
        if (e.id == kAboutToRun) {
            EXPECT_EQ(control.Call(kStopConversion), S_OK);
        }
    };
    SetJob(control, Clip(), output, 0, 0);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
    // The start still returns S_OK although the job was stopped within it, and both events have
    // arrived before any pumping.
    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete}));
    control.Settle();
    EXPECT_EQ(control.recorder.Ids().size(), 2u);
    EXPECT_FALSE(IsFile(output));
}

TEST_F(AsfwrightConversion, AStartWhileAJobRunsIsRefusedAndTheJobCompletesOnce)
{
    Control control;
    SetJob(control, Clip(), m_dir.File("first.wmv"), 0, 2);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    // Sent with no pumping in between, while the first job is still active. Unlike the other
    // refused starts this one raises no Error or Complete of its own, as the list below shows.
    EXPECT_EQ(control.Call(kStartConversion), static_cast<HRESULT>(0x80040227));  // VFW_E_WRONG_STATE
    ASSERT_TRUE(control.WaitForComplete());
    control.Settle();
    EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete}));
}

TEST_F(AsfwrightConversion, TheNextJobCanStartFromInsideCompleteAsTheProgramDoes)
{
    Control control;
    std::string second = m_dir.File("second.wmv");
    int completes = 0;
    control.recorder.onEvent = [&](const Event& e) {
        // The count goes up only for Complete events, and only the first passes. Without this test
        // the second job's Complete would start a third, and so on.
        if (e.id != kComplete || ++completes != 1) return;
        // Sets source, range and output but not the profile; index 1 from the first job stays in
        // force on the same control.
        SetJob(control, Clip(), second, 2, 3);
        EXPECT_EQ(control.Call(kStartConversion), S_OK);
    };
    SetJob(control, Clip(), m_dir.File("first.wmv"), 0, 1);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(1)), S_OK);
    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    // The count covers all Complete events since the control was made, so 2 waits for the second
    // job.
    ASSERT_TRUE(control.WaitForComplete(2));
    control.Settle();
    EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete, kAboutToRun, kComplete}));
    EXPECT_NEAR(ProbeDuration(m_dir.File("first.wmv")), 1.0, 0.25);
    EXPECT_NEAR(ProbeDuration(second), 1.0, 0.25);
}

TEST_F(AsfwrightConversion, AnErrorHandlerThatStopsTheEncoderGetsOneComplete)
{
    // The program's error handling: mark the job failed and stop the encoder.
    Control control;
    // Stops from inside the Error event, before the failed job's own Complete has arrived. The
    // exact list at the end allows one Complete in total, whichever path raises it.
    control.recorder.onEvent = [&](const Event& e) {
        if (e.id == kError) {
            EXPECT_EQ(control.Call(kStopConversion), S_OK);
        }
    };
    SetJob(control, FixturePath("text.asf"), m_dir.File("out.wmv"), 0, 0);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(10)), S_OK);
    EXPECT_TRUE(FAILED(control.Call(kStartConversion)));
    ASSERT_TRUE(control.WaitForComplete());
    control.Settle();
    EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kError, kComplete}));
}

TEST_F(AsfwrightConversion, ReleasingTheControlDuringAJobStopsItQuietly)
{
    std::string output = m_dir.File("abandoned.wmv");
    {
        Control control;
        SetJob(control, Slideshow(), output, 0, 0);
        ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(12)), S_OK);
        ASSERT_EQ(control.Call(kStartConversion), S_OK);
        ASSERT_TRUE(PumpMessagesUntil([&] { return GetReal(control.Get(), kProgress) > 0.2; }, 60000));
        // Release disconnects the sink before it drops the control, so no Complete can reach the
        // recorder. The list is read inside the block because recorder refers to the sink that
        // control owns.
        control.Release();
        EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun}));
    }
    // The control is gone, so its Settle is not available; this pumps for the same 200 ms to let
    // messages left in the queue run out.
    PumpMessagesUntil([] { return false; }, 200);
    EXPECT_GT(ProbeDuration(output), 0.0) << "the abandoned file was left unreadable";
}

TEST_F(AsfwrightConversion, APlaylistConvertsItsFirstEntry)
{
    // SetUp registers only the control under test. This component has to be registered too, before
    // the start that opens the playlist.
    HMODULE tessel = LoadLibrary(TESSEL_PATH);
    ASSERT_TRUE(tessel);
    auto reg = reinterpret_cast<LPFNREGISTER>(GetProcAddress(tessel, "DllRegisterServer"));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(), S_OK);
    std::string output = m_dir.File("playlist.wmv");
    Control control;
    SetJob(control, Playlist(), output, 0, 0);
    ASSERT_EQ(control.Put(kProfileIndex, VARIANT::I4(1)), S_OK);
    ASSERT_EQ(control.Call(kStartConversion), S_OK);
    ASSERT_TRUE(control.WaitForComplete());
    EXPECT_EQ(control.recorder.Ids(), (std::vector<DISPID>{kAboutToRun, kComplete}));
    // The clip it names (1.5 s of pictures, sound a little longer), at the profile's 10 fps:
    // the pictures end with the clip's, not with its sound.
    const double length = GetReal(control.Get(), kDuration);
    EXPECT_NEAR(length, 1.6, 0.15);
    const StreamFacts video = ProbeStream(output, "v");
    EXPECT_EQ(video.info.codec, "wmv2");
    // 1.5 s of pictures at 10 fps make 15 packets, so 14 to 16 pass. The full 1.6 s would give 16,
    // so the tolerance covers a picture at the edge.
    EXPECT_NEAR(double(video.packets), 1.5 * 10, 1);
}

}  // namespace
