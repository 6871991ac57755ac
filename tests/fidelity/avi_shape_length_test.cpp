// AVI outputs keep the source's exact picture size, odd ones included, pixel for pixel, and end
// where the source ends however far the container's stated length lies past the last frame.
// Sources are generated here with the ffmpeg command line; outputs are read by ffprobe and
// decoded in full by ffmpeg.
#include <cmath>

#include "conversion/conversion_host.h"

namespace fidelity {
namespace {

using conversion::Job;
using conversion::kDivx;
using conversion::kMp3;
using conversion::kVideoCategory;

class ShapeLengthTest : public conversion::ConversionHost {
protected:
    // Runs the ffmpeg command line with `args` (quiet, overwriting); false when it fails.
    bool Ffmpeg(std::vector<std::string> args)
    {
        args.insert(args.begin(), {testkit::kFfmpeg, "-hide_banner", "-nostdin", "-v", "error", "-y"});
        testkit::RunResult r = testkit::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0;
    }
    // Where the last packet of the file's first stream of `kind` ("v" or "a") ends, seconds.
    double StreamEnd(const std::string& path, const char* kind)
    {
        return testkit::SpanOf(testkit::Packets(path, std::string(kind) + ":0")).end;
    }
    // The first picture of `path` as ffmpeg converts it to BGR24.
    std::string FirstPicture(const std::string& path)
    {
        return testkit::Run({testkit::kFfmpeg, "-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-f",
                             "rawvideo", "-pix_fmt", "bgr24", "-"})
            .out;
    }
};

struct OddSize {
    const char* name;
    int width, height;
};

void PrintTo(const OddSize& c, std::ostream* os)
{
    *os << c.name;
}

class OddSizeTest : public ShapeLengthTest, public ::testing::WithParamInterface<OddSize> {};

// Uncompressed output of a still picture at an odd size: exactly the size, and the picture
// byte for byte what ffmpeg's own conversion of the source gives (the leftmost column and the
// last rows were damaged once), so no worse than FFmpeg's own RGB AVI of it.
TEST_P(OddSizeTest, UncompressedKeepsTheExactSizeAndEveryPixel)
{
    const OddSize& k = GetParam();
    std::string size = std::to_string(k.width) + ":" + std::to_string(k.height);
    std::string source = Out("odd.wmv");
    // A detailed still (pattern with noise) scaled to the odd size; FFV1 takes any size.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=352x264:rate=25:duration=0.04,noise=alls=20,scale=" + size,
                        "-frames:v", "1", Out("still.png")}));
    ASSERT_TRUE(Ffmpeg({"-loop",    "1",       "-framerate", "25",
                        "-t",       "0.6",     "-i",         Out("still.png"),
                        "-f",       "lavfi",   "-i",         "sine=frequency=440:sample_rate=44100:duration=0.6",
                        "-ac",      "2",       "-c:v",       "ffv1",
                        "-pix_fmt", "yuv420p", "-c:a",       "wmav2",
                        source}));
    Job job{source, Out("odd.avi")};
    ASSERT_TRUE(Convert(job).completed);
    ASSERT_EQ(Count("Error"), 0u) << m_events.back().errorMessage;

    media_tools::FileFacts facts = Probe(job.output);
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.video.codec, "rawvideo");
    EXPECT_EQ(facts.video.width, k.width);
    EXPECT_EQ(facts.video.height, k.height);
    EXPECT_EQ(testkit::DecodeErrors(job.output), "");
    std::string ours = FirstPicture(job.output);
    std::string theirs = FirstPicture(source);
    ASSERT_EQ(ours.size(), size_t(k.width) * size_t(k.height) * 3);
    ASSERT_EQ(theirs.size(), ours.size());
    size_t bad = 0, firstBad = ours.size();
    for (size_t i = 0; i < ours.size(); ++i)
        if (std::abs(int(uint8_t(ours[i])) - int(uint8_t(theirs[i]))) > 1) {
            ++bad;
            firstBad = std::min(firstBad, i);
        }
    EXPECT_EQ(bad, 0u) << "first at column " << (firstBad / 3) % size_t(k.width) << ", row "
                       << firstBad / 3 / size_t(k.width);

    ASSERT_TRUE(Ffmpeg({"-i", source, "-an", "-c:v", "rawvideo", "-pix_fmt", "bgr24", Out("ffmpeg.avi")}));
    double theirsPsnr = Psnr(Out("ffmpeg.avi"), source, k.width, k.height, 25.0);
    EXPECT_GE(Psnr(job.output, source, k.width, k.height, 25.0), std::min(theirsPsnr, 100.0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OddSizeTest,
                         ::testing::Values(OddSize{"EvenWithOddChroma", 350, 262}, OddSize{"Odd", 351, 263}),
                         [](const auto& info) { return std::string(info.param.name); });

// An odd size stays exact with a compressor: one that takes any size codes it; one that needs
// even sizes (H.264) refuses the picture and the video goes into the AVI uncompressed, as the
// README says.
TEST_F(ShapeLengthTest, CompressorsKeepAnOddSizeOrPassThePictureUncompressed)
{
    std::string source = Out("odd.wmv");
    ASSERT_TRUE(Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=352x264:rate=25:duration=0.6,scale=351:263", "-c:v", "ffv1", source}));
    const std::pair<std::string, const char*> cases[] = {{kDivx, "mpeg4"}, {kVideoCategory + "h264", "rawvideo"}};
    for (const auto& [video, codec] : cases) {
        Job job{source, Out("odd.avi"), video, kMp3};
        ASSERT_TRUE(Convert(job).completed) << codec;
        ASSERT_EQ(Count("Error"), 0u) << m_events.back().errorMessage;
        media_tools::FileFacts facts = Probe(job.output);
        EXPECT_EQ(facts.video.codec, codec);
        EXPECT_EQ(facts.video.width, 351) << codec;
        EXPECT_EQ(facts.video.height, 263) << codec;
        EXPECT_EQ(facts.audio.codec, "mp3") << codec;
        EXPECT_EQ(testkit::DecodeErrors(job.output), "") << codec;
    }
}

// The whole source (EndTime 0: the probe's length, which lies past the last frame): the AVI's
// last picture and last sample end within one frame of the source's own, and no picture
// starts in the source's last half frame (ASF's preroll put two or three pictures past it).
TEST_F(ShapeLengthTest, OutputEndsWithTheSourcesLastPictureAndSample)
{
    const double fps = 25.0, frame = 1.0 / fps;
    std::string source = Out("source.wmv");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "wmv2", "-c:a", "wmav2",
                        source}));
    Job job{source, Out("out.avi"), kDivx, ""};
    ASSERT_TRUE(Convert(job).completed);
    ASSERT_EQ(Count("Error"), 0u) << m_events.back().errorMessage;
    EXPECT_EQ(testkit::DecodeErrors(job.output), "");

    media_tools::FileFacts facts = Probe(job.output);
    ASSERT_TRUE(facts.video.present);
    EXPECT_NEAR(facts.video.rate, fps, 0.01);
    double videoEnd = double(facts.video.frames) / facts.video.rate;
    double sourceEnd = StreamEnd(source, "v");
    EXPECT_NEAR(videoEnd, sourceEnd, frame + 1e-3) << facts.video.frames << " pictures";
    EXPECT_LE(videoEnd, sourceEnd + frame / 2 + 1e-3) << facts.video.frames << " pictures";
    EXPECT_NEAR(StreamEnd(job.output, "a"), StreamEnd(source, "a"), frame + 1e-3);
}

}  // namespace
}  // namespace fidelity
