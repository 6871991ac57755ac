// MPEG-1 and MPEG-2 jobs: the size, rate and bitrates asked, quality-driven VBR, and time ranges
// cut on the output grid (a range lasts its length, joining ranges add up to the whole, and a
// range starts with the picture the source shows at its start).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pswright_host.h"

namespace {

using MpegJobTest = PswrightHost;

// The video bitrate a stream announces: MPEG-1's bit_rate, MPEG-2's maximum (ffprobe shows it
// as the decoder buffer's side data).
long long AnnouncedBitrate(const testkit::StreamInfo& video)
{
    if (video.bitRate > 0) return video.bitRate;
    for (const testkit::Json& side : video.raw["side_data_list"].items)
        if (side["side_data_type"].text == "CPB properties") return side["max_bitrate"].Integer();
    return 0;
}

struct SizeRateCase {
    int32_t target;
    int32_t width, height;  // 0: the source's
    double frameRate;       // 0: the source's
    int32_t videoKbps, audioKbps;
    const char* codec;
    int expectWidth, expectHeight;
    double expectRate;
};

TEST_F(MpegJobTest, FixedBitrateJobsHonourSizeRateAndBitrates)
{
    const SizeRateCase cases[] = {
        {0, 320, 240, 25, 800, 128, "mpeg1video", 320, 240, 25},
        {3, 352, 288, 29.97, 1500, 192, "mpeg2video", 352, 288, 30000.0 / 1001},
        {0, 0, 0, 0, 1000, 224, "mpeg1video", 160, 120, 25},  // the source's size and rate
        {3, 175, 99, 24, 600, 64, "mpeg2video", 176, 100, 24},
    };
    for (const SizeRateCase& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.width));
        JobSetup job;
        job.source = FixturePath("wmv2-wmav2.wmv");
        job.output = m_dir.File("clip_ToMpeg.mpg");
        job.targetType = c.target;
        job.width = c.width;
        job.height = c.height;
        job.frameRate = c.frameRate;
        job.variableBitrate = 0;
        job.audioBitrate = c.audioKbps;
        job.videoBitrate = c.videoKbps;
        job.end = 1.5;
        ASSERT_TRUE(RunJob(job));
        ASSERT_EQ(Errors(), "");
        testkit::MediaInfo view = testkit::Probe(job.output);
        ASSERT_TRUE(view.HasStreams());
        const testkit::StreamInfo* video = view.First("video");
        const testkit::StreamInfo* audio = view.First("audio");
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->codec, c.codec);
        EXPECT_EQ(video->width, c.expectWidth);
        EXPECT_EQ(video->height, c.expectHeight);
        EXPECT_NEAR(video->rate, c.expectRate, 0.001);
        EXPECT_EQ(AnnouncedBitrate(*video), c.videoKbps * 1000);
        EXPECT_EQ(audio->codec, "mp2");
        EXPECT_EQ(audio->bitRate, c.audioKbps * 1000);
        EXPECT_EQ(audio->sampleRate, 44100);
        // Both elementary files stay beside the output for the program to remove.
        EXPECT_TRUE(std::filesystem::exists(m_dir.File("clip_ToMpeg_vid.mpg")));
        EXPECT_TRUE(std::filesystem::exists(m_dir.File("clip_ToMpeg_aud.mpg")));
        std::filesystem::remove(job.output);
    }
}

double AveragePsnr(const std::string& encoded, const std::string& source)
{
    testkit::RunResult r = testkit::Run({testkit::kFfmpeg, "-hide_banner", "-nostdin", "-f", "mpegvideo", "-i", encoded,
                                         "-i", source, "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"},
                                        {.mergeOutput = true});
    size_t at = r.out.rfind("average:");
    return at == std::string::npos ? 0.0 : std::strtod(r.out.c_str() + at + 8, nullptr);
}

TEST_F(MpegJobTest, HigherQualityGivesLargerFilesCloserToTheSource)
{
    const std::string source = FixturePath("video-only.wmv");
    struct Result {
        uintmax_t size = 0;
        double psnr = 0;
    } results[2];
    const int32_t qualities[] = {90, 20};
    for (int i = 0; i < 2; ++i) {
        JobSetup job;
        job.source = source;
        job.output = m_dir.File("q" + std::to_string(qualities[i]) + ".mpg");
        job.targetType = 0;
        job.width = job.height = 0;
        job.frameRate = 0;
        job.variableBitrate = 1;
        job.quality = qualities[i];
        job.end = 1.0;
        ASSERT_TRUE(RunJob(job));
        ASSERT_EQ(Errors(), "");
        std::string video = m_dir.File("q" + std::to_string(qualities[i]) + "_vid.mpg");
        results[i].size = std::filesystem::file_size(video);
        results[i].psnr = AveragePsnr(video, source);
        // A source without audio gives an MPEG file without audio.
        EXPECT_FALSE(std::filesystem::exists(m_dir.File("q" + std::to_string(qualities[i]) + "_aud.mpg")));
        EXPECT_TRUE(testkit::Probe(job.output).HasStreams());
    }
    EXPECT_GT(results[0].size, results[1].size);
    EXPECT_GT(results[0].psnr, results[1].psnr);
    EXPECT_GT(results[1].psnr, 20.0);  // still the same pictures
}

struct Counts {
    long long pictures = 0;
    long long audioFrames = 0;  // MP2 frames of 1152 samples
};

Counts CountStreams(const std::string& stem)
{
    Counts counts;
    testkit::MediaInfo video = testkit::Probe(stem + "_vid.mpg", {.countFrames = true, .format = "mpegvideo"});
    testkit::MediaInfo audio = testkit::Probe(stem + "_aud.mpg", {.countFrames = true, .format = "mp3"});
    counts.pictures = video.video.frames;
    counts.audioFrames = audio.audio.frames;
    return counts;
}

class RangeTest : public PswrightHost {
protected:
    Counts Convert(const std::string& name, double start, double end)
    {
        JobSetup job;
        job.source = FixturePath("long-60s.wmv");
        job.output = m_dir.File(name + ".mpg");
        job.targetType = 0;
        job.width = job.height = 0;
        job.frameRate = 25;
        job.variableBitrate = 0;
        job.videoBitrate = 1150;
        job.audioBitrate = 224;
        job.start = start;
        job.end = end;
        EXPECT_TRUE(RunJob(job));
        EXPECT_EQ(Errors(), "");
        return CountStreams(m_dir.File(name));
    }
};

TEST_F(RangeTest, ARangeLastsItsLengthAndStartsWithThePictureShownThen)
{
    Counts counts = Convert("middle", 10, 20);
    EXPECT_EQ(counts.pictures, 250);  // 10 s at 25 fps
    // Audio: whole MP2 frames, the last one padded.
    EXPECT_EQ(counts.audioFrames, (10 * 44100 + 1151) / 1152);
    VARIANT duration = Get(psw::Duration), progress = Get(psw::Progress), elapsed = Get(psw::TimeElapsed);
    EXPECT_DOUBLE_EQ(duration.dblVal, 10.0);
    EXPECT_DOUBLE_EQ(progress.dblVal, 10.0);
    EXPECT_GT(elapsed.dblVal, 0.0);

    // The first picture is the source's frame shown at 10 s (it began at 9.946 s), not the
    // one after it nor the one before.
    std::string ours = m_dir.File("ours.gray"), theirs = m_dir.File("theirs.gray");
    ASSERT_EQ(testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-f", "mpegvideo", "-i",
                            m_dir.File("middle_vid.mpg"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", ours},
                           {.mergeOutput = true})
                  .exitCode,
              0);
    ASSERT_EQ(
        testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-ss", "9.8", "-i", FixturePath("long-60s.wmv"),
                      "-vsync", "passthrough", "-frames:v", "3", "-f", "rawvideo", "-pix_fmt", "gray", theirs},
                     {.mergeOutput = true})
            .exitCode,
        0);
    std::ifstream a(ours, std::ios::binary), b(theirs, std::ios::binary);
    std::string first((std::istreambuf_iterator<char>(a)), {}), source((std::istreambuf_iterator<char>(b)), {});
    ASSERT_EQ(first.size(), 160u * 120u);
    ASSERT_EQ(source.size(), 3 * first.size());
    double difference[3] = {};
    for (int f = 0; f < 3; ++f)
        for (size_t i = 0; i < first.size(); ++i)
            difference[f] += std::abs(int(uint8_t(first[i])) - int(uint8_t(source[f * first.size() + i])));
    // Source frames from 9.8 s: 9.846, 9.946, 10.046.
    EXPECT_LT(difference[1], difference[0]);
    EXPECT_LT(difference[1], difference[2]);
}

TEST_F(RangeTest, JoiningRangesAddUpToTheWholeSource)
{
    double length = Probe(FixturePath("long-60s.wmv")).duration;
    ASSERT_GT(length, 59.0);
    Counts whole = Convert("whole", 0, length);
    // To the source's last picture, not to the container's length: that picture starts at
    // 59.946 s and lasts 0.1 s, so the pictures end at 60.046 s, picture 1501 at 25 fps
    // (the length, 60.092 s, would give 1503).
    EXPECT_EQ(whole.pictures, 1501);
    // Clip ranges as a split disc job makes them: each starts where the previous ended.
    const double bounds[] = {0, 18.018, 36.036, length};
    long long pictures = 0;
    for (int i = 0; i < 3; ++i) pictures += Convert("clip" + std::to_string(i), bounds[i], bounds[i + 1]).pictures;
    EXPECT_EQ(pictures, whole.pictures);
}

}  // namespace
