// A generated WMV converted to AVI with each kind of compressor the program offers, and by
// time range; the files checked by ffprobe (codecs, size, rate, duration) and by a decode
// compared with the source (close, and the right way up).
#include <cmath>

#include "conversion_host.h"

namespace conversion {
namespace {

struct CodecCase {
    const char* name;
    std::string video, audio;
    int32_t width, height;  // 0: the source's
    double fps;             // 0: the source's
    const char* videoCodec;
    const char* audioCodec;
    double minPsnr;  // +inf: identical to the source's pictures
};

class ConversionCodecsTest : public ConversionHost, public ::testing::WithParamInterface<CodecCase> {};

// wmv2-wmav2.wmv: 160 x 120, 25 fps, about 1.6 s, 44.1 kHz stereo; the cases convert its
// first 1.2 s, as the program always gives a range.
constexpr int kSourceWidth = 160, kSourceHeight = 120;
constexpr double kSourceFps = 25.0, kRange = 1.2;
const double kIdentical = INFINITY;

TEST_P(ConversionCodecsTest, ConvertsWithTheChosenCompressors)
{
    const CodecCase& c = GetParam();
    Job job{FixturePath("wmv2-wmav2.wmv"),
            Out(std::string(c.name) + ".avi"),
            c.video,
            c.audio,
            c.width,
            c.height,
            c.fps,
            0.0,
            kRange};
    RunTrace trace = Convert(job);
    ASSERT_TRUE(trace.completed);
    ASSERT_EQ(Count("Error"), 0u) << m_events.back().errorMessage;

    int width = c.width ? c.width : kSourceWidth;
    int height = c.height ? c.height : kSourceHeight;
    double fps = c.fps ? c.fps : kSourceFps;
    media_tools::FileFacts facts = Probe(job.output);
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.format, "avi");
    EXPECT_EQ(facts.video.codec, c.videoCodec);
    EXPECT_EQ(facts.video.width, width);
    EXPECT_EQ(facts.video.height, height);
    EXPECT_NEAR(facts.video.rate, fps, 0.01);
    EXPECT_NEAR(double(facts.video.frames) / facts.video.rate, kRange, 1.0 / fps + 1e-6);
    EXPECT_EQ(facts.audio.codec, c.audioCodec);
    EXPECT_NEAR(facts.audio.duration, kRange, 1.0 / fps + 1e-6);

    double psnr = Psnr(job.output, job.source, width, height, fps);
    if (c.minPsnr == kIdentical)
        EXPECT_EQ(psnr, kIdentical);
    else
        EXPECT_GT(psnr, c.minPsnr);
    // Upright: the picture turned over compares far worse.
    EXPECT_LT(Psnr(job.output, job.source, width, height, fps, true), std::min(psnr, 100.0) - 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Compressors, ConversionCodecsTest,
    ::testing::Values(CodecCase{"uncompressed", "", "", 0, 0, 0.0, "rawvideo", "pcm_s16le", kIdentical},
                      CodecCase{"divx_mp3", kDivx, kMp3, 0, 0, 0.0, "mpeg4", "mp3", 30.0},
                      CodecCase{"divx_resized", kDivx, kMp3, 320, 240, 15.0, "mpeg4", "mp3", 30.0},
                      CodecCase{"cinepak", kCinepak, "", 0, 0, 0.0, "cinepak", "pcm_s16le", 30.0},
                      CodecCase{"motion_jpeg", kMotionJpeg, "", 0, 0, 0.0, "mjpeg", "pcm_s16le", 30.0},
                      CodecCase{"dv_ntsc", kDv, "", 720, 480, 29.97, "dvvideo", "pcm_s16le", 30.0}),
    [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

class ConversionRangeTest : public ConversionHost {};

TEST_F(ConversionRangeTest, RangesCutTheSource)
{
    // long-60s.wmv: 160 x 120, 10 fps, 60 s.
    struct Case {
        double start, end;
        double expected;  // seconds in the file
    } cases[] = {{10.0, 12.0, 2.0}, {0.0, 1.0, 1.0}, {58.5, 90.0, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        m_events.clear();
        Job job{FixturePath("long-60s.wmv"), Out("range.avi"), kMotionJpeg};
        job.start = c.start;
        job.end = c.end;
        ASSERT_TRUE(Convert(job).completed);
        ASSERT_EQ(Count("Error"), 0u);
        media_tools::FileFacts facts = Probe(job.output);
        EXPECT_NEAR(double(facts.video.frames) / facts.video.rate, c.expected, 0.1 + 1e-6);
        EXPECT_NEAR(facts.audio.duration, c.expected, 0.1 + 1e-6);
    }
}

}  // namespace
}  // namespace conversion
