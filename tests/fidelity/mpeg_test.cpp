// MPEG-1/2, VCD, SVCD and DVD outputs of the marker sources through Pswright, driven as the
// program drives it, each checked by readers that are not ours (readers.h): durations agree, a
// full decode is clean, the display shape (16:9 marked where the format can say it, bars where
// it cannot), the end, the A/V offset of the markers and the pictures are the source's; disc
// files pass vcdimager, or mplex and dvdauthor, without a warning.
#include <sched.h>

#include <fstream>

#include "fidelity/readers.h"
#include "pswright/pswright_host.h"

namespace fidelity {
namespace {

struct MpegCase {
    const char* name;
    const Source* source;
    int32_t target;
    int32_t width = 0, height = 0;  // MPEG-1/2: asked (0: the source's)
    double frameRate = 0;           // MPEG-1/2: asked (0: the source's)
    Expectations expect{};          // size, rate and, for bars, where the picture lies
    const char* vcdType = nullptr;  // vcdimager's disc type for VCD and SVCD
};

// What each target makes, as the standard has it (size, rate).
Expectations Disc(int width, int height, double fps)
{
    Expectations e;
    e.width = width;
    e.height = height;
    e.fps = fps;
    e.endFromFileStart = true;
    return e;
}

Expectations Boxed(Expectations e, int x, int y, int w, int h, double frameAspect)
{
    e.pictureX = x;
    e.pictureY = y;
    e.pictureWidth = w;
    e.pictureHeight = h;
    e.frameAspect = frameAspect;
    return e;
}

Expectations WithFfmpegOwn(Expectations e, std::vector<std::string> options)
{
    e.ffmpegOwn = std::move(options);
    return e;
}

constexpr double kNtsc = 30000.0 / 1001;

class MpegFidelityTest : public PswrightHost, public ::testing::WithParamInterface<MpegCase> {
protected:
    // Converts the whole of the source as the program does (the range 0 to its probed length)
    // and checks the output; the figures go to the test's output.
    Figures ConvertAndCheck(MpegCase c, const std::string& sourcePath)
    {
        // MPEG-1 pictures carry their shape as one of a table's pixel shapes.
        if (c.target <= 2) c.expect.aspectTolerance = 0.035;
        const bool dvd = c.target == 6 || c.target == 7;
        JobSetup job;
        job.source = sourcePath;
        job.output = m_dir.File(std::string(c.name) + ".mpg");
        job.targetType = c.target;
        job.multiplex = !dvd;  // as the program: DVD ends as two elementary files
        job.variableBitrate = 0;
        if (c.target == 0 || c.target == 3) {
            job.width = c.width;
            job.height = c.height;
            job.frameRate = c.frameRate;
            job.videoBitrate = c.target == 3 ? 6000 : 2500;
            job.audioBitrate = 224;
        }
        job.end = Probe(sourcePath).duration;
        EXPECT_TRUE(RunJob(job));
        EXPECT_EQ(Errors(), "");
        if (!Errors().empty()) return {};

        std::string result = job.output;
        if (dvd) {
            // The authoring tools' own multiplexer makes the program stream that is checked.
            result = m_dir.File(std::string(c.name) + "_dvd.mpg");
            testkit::RunResult mplex =
                testkit::Run({testkit::kMplex, "-f", "8", "-o", result, m_dir.File(std::string(c.name) + "_vid.mpg"),
                              m_dir.File(std::string(c.name) + "_aud.mpg")},
                             {.mergeOutput = true});
            EXPECT_EQ(mplex.exitCode, 0) << mplex.out;
            EXPECT_TRUE(testkit::LinesWith(mplex.out, "WARN").empty()) << mplex.out;
            std::string xml = m_dir.File("dvd.xml");
            std::ofstream(xml) << "<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"" << result
                               << "\"/></pgc></titles></titleset></dvdauthor>\n";
            const bool pal = c.expect.fps < 29;
            testkit::RunResult author =
                testkit::Run({testkit::kDvdauthor, "-o", m_dir.File("dvd"), "-x", xml},
                             {.env = {std::string("VIDEO_FORMAT=") + (pal ? "PAL" : "NTSC")}, .mergeOutput = true});
            EXPECT_EQ(author.exitCode, 0) << author.out;
            EXPECT_TRUE(testkit::LinesWith(author.out, "WARN").empty()) << author.out;
            // The aspect the sequence header carries, as the authoring tool read it.
            const bool wide = c.source->DisplayAspect() > 1.54;
            EXPECT_FALSE(
                testkit::LinesWith(author.out, std::string("Aspect ratio: ") + (wide ? "16:9" : "4:3")).empty())
                << author.out;
            // The program stream stamps only some pictures, so where the last one ends comes
            // from the pictures the video file holds.
            testkit::MediaInfo pictures = testkit::Probe(m_dir.File(std::string(c.name) + "_vid.mpg"),
                                                         {.countFrames = true, .format = "mpegvideo"});
            const auto* v = pictures.First("video");
            StreamSpan source = ReadSpan(sourcePath, "v:0", m_dir.Path().string());
            const double sourceEnd = source.end - FileStart(sourcePath, m_dir.Path().string());
            EXPECT_NEAR(v ? v->frames / c.expect.fps : 0.0, sourceEnd, 1 / c.expect.fps + 1e-3) << "last picture";
            c.expect.lastPicture = false;
        } else if (c.vcdType) {
            testkit::RunResult r = testkit::Run({testkit::kVcdimager, "-t", c.vcdType, "-c", m_dir.File("disc.cue"),
                                                 "-b", m_dir.File("disc.bin"), job.output},
                                                {.mergeOutput = true});
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(testkit::LinesWith(r.out, "++ WARN:").empty()) << r.out;
        }
        Expectations e = c.expect;
        e.endFromFileStart = true;
        Figures f = ExpectFaithful(result, sourcePath, *c.source, e, m_dir.Path().string());
        std::cout << c.name << ": " << f << "\n";
        return f;
    }
};

TEST_P(MpegFidelityTest, KeepsTheSource)
{
    ConvertAndCheck(GetParam(), SourcePath(*GetParam().source));
}

// A case is one line: a source, a target, what differs from the standard.
const MpegCase kCases[] = {
    // Rates converted both ways, 48 kHz mono to 44.1 kHz stereo.
    {"VcdNtscFrom25", &kMarkers25, 1, 0, 0, 0, Disc(352, 240, kNtsc), "vcd2"},
    {"VcdPalFrom2997", &kMarkers2997, 2, 0, 0, 0, Disc(352, 288, 25), "vcd2"},
    // VCD is 4:3 only: a wide source is letterboxed, never stretched.
    // (VCD's fixed bitrate holds this detailed picture below 30 dB: it must score what
    // FFmpeg's own VCD of the same letterboxed picture does.)
    {"VcdPalWide", &kWidePal, 2, 0, 0, 0,
     Boxed(WithFfmpegOwn(Disc(352, 288, 25), {"-target", "pal-vcd", "-vf", "scale=352:216,pad=352:288:0:36"}), 0, 36,
           352, 216, 4.0 / 3),
     "vcd2"},
    {"VcdNtscWide", &kWideNtsc, 1, 0, 0, 0, Boxed(Disc(352, 240, kNtsc), 0, 30, 352, 180, 4.0 / 3), "vcd2"},
    // SVCD and DVD say 16:9 for a wide source, 4:3 for the rest.
    {"SvcdNtscWide", &kWideNtsc, 4, 0, 0, 0, Disc(480, 480, kNtsc), "svcd"},
    {"SvcdPal", &kMarkers25, 5, 0, 0, 0, Disc(480, 576, 25), "svcd"},
    {"DvdPalWide", &kWidePal, 7, 0, 0, 0, Disc(720, 576, 25)},
    {"DvdNtsc", &kMarkers2997, 6, 0, 0, 0, Disc(720, 480, kNtsc)},
    // The sound starts 0.5 s late: the pictures still end with the source's.
    {"VcdPalLateAudio", &kLateAudio, 2, 0, 0, 0, Disc(352, 288, 25), "vcd2"},
    // MPEG-1 and MPEG-2 at the source's size and rate, and at a chosen size.
    {"Mpeg1", &kMarkers25, 0},
    {"Mpeg2Wide", &kWideNtsc, 3},
    {"Mpeg2OddSize", &kOddSize, 3, 0, 0, 0, Disc(352, 264, 25)},
    // A chosen MPEG-1 size is shown with square pixels: the wide picture gets bars.
    // (Its colours, read back as RGB, hold it below 30 dB: it must score what FFmpeg's own
    // MPEG-1 of the same letterboxed picture at the same rate does.)
    {"Mpeg1ChosenSizeWide", &kWidePal, 0, 352, 288, 25,
     Boxed(WithFfmpegOwn(Disc(352, 288, 25),
                         {"-c:v", "mpeg1video", "-b:v", "2500k", "-maxrate", "2500k", "-bufsize", "1835008", "-bf", "2",
                          "-g", "12", "-vf", "scale=352:198,pad=352:288:0:44", "-c:a", "mp2"}),
           0, 44, 352, 198, 352.0 / 288)},
};

INSTANTIATE_TEST_SUITE_P(Mpeg, MpegFidelityTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MpegCase>& info) { return std::string(info.param.name); });

// Two minutes of VCD: the timestamps stay monotonic and sync holds over a length where a
// key picture's time once came out doubled. Where that showed depends on the encoded sizes,
// which depend on how many threads the encoder slices for, so the conversion runs on two
// processors, as a small machine would.
class MpegFidelitySlowTest : public MpegFidelityTest {
protected:
    void ConvertOnTwoProcessors(const MpegCase& c)
    {
        if (!SlowTestsWanted()) GTEST_SKIP() << "slow: set MORVANE_SLOW_TESTS=1";
        std::string source = MakeLongSource(m_dir.Path().string());
        ASSERT_FALSE(source.empty());
        cpu_set_t all, two;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++taken;
        sched_setaffinity(0, sizeof two, &two);
        ConvertAndCheck(c, source);
        sched_setaffinity(0, sizeof all, &all);
    }
};

TEST_F(MpegFidelitySlowTest, TwoMinutesOfVcdNtsc)
{
    ConvertOnTwoProcessors({"LongVcdNtsc", &kLong, 1, 0, 0, 0, Disc(352, 240, kNtsc), "vcd2"});
}

TEST_F(MpegFidelitySlowTest, TwoMinutesOfVcdPal)
{
    ConvertOnTwoProcessors({"LongVcdPal", &kLong, 2, 0, 0, 0, Disc(352, 288, 25), "vcd2"});
}

}  // namespace
}  // namespace fidelity
