// A timeline of one video and one audio group rendered through the front end into the AVI
// multiplexer, uncompressed and with real compressors, run and read back by ffprobe and ffmpeg.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "graph/graph_test_util.h"

namespace {

// Each name is a device prefix, a category GUID and the compressor's own name: the GUID starting
// 33D9A760 is DirectShow's video compressor category, 33D9A761 the audio one. The audio names
// begin with the wave format tag in decimal, 85 for MP3 and 17 for IMA ADPCM.
const std::u16string kDivx = u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx";
const std::u16string kMjpeg = u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\mjpg";
const std::u16string kMp3 = u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3";
const std::u16string kCinepak = u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\cvid";
const std::u16string kH264 = u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\h264";
const std::u16string kDv = u"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder";
const std::u16string kImaAdpcm = u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\17IMA ADPCM";

// `completed` says that the wait ended on an event, not that the run succeeded: an abort sets it
// too. A test that wants success must also look at `completes` and `aborts`.
struct RunResult {
    bool completed = false;
    int completes = 0;
    int aborts = 0;
    LONG_PTR abortHr = 0;
};

// Runs a conversion that BuildConversion has already set up and leaves it stopped but not
// released; callers release it before they read the file. The check on Run is an EXPECT because a
// fatal assertion needs a function that returns void.
RunResult RunToEnd(Conversion& c, DWORD ms = 60000)
{
    RunResult r;
    // Made before Run, so that an event posted straight away is still counted.
    EventWindow window(c.events.Get());
    EXPECT_EQ(c.control->Run(), S_OK);
    // An abort ends the wait as well, so a failed run does not use up the whole time limit.
    r.completed = PumpMessagesUntil([&] { return window.Count(EC_COMPLETE) + window.Count(EC_ERRORABORT) > 0; }, ms);
    // Anything that follows a completion would be a second one.
    PumpMessagesUntil([] { return false; }, 50);
    // Counted before Stop, so nothing that stopping might post can enter the result.
    r.completes = window.Count(EC_COMPLETE);
    r.aborts = window.Count(EC_ERRORABORT);
    r.abortHr = window.Param(EC_ERRORABORT);
    c.control->Stop();
    return r;
}

struct Case {
    const char* name;
    std::u16string video;
    std::u16string audio;
    const char* videoCodec;  // what ffprobe names
    const char* audioCodec;
    const char* tag;  // the stream's FOURCC as ffprobe shows it
    LONG width, height;
    double fps;
    // In dB. Infinity selects the byte-for-byte comparison in place of the two PSNR measurements.
    double minPsnr;  // +inf: identical
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing case is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ConversionGraph : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionGraph, WritesWhatFfprobeReadsAndLooksLikeTheSource)
{
    const Case& k = GetParam();
    // Looked up before anything is built: an FFmpeg without this video encoder skips the case
    // instead of failing it.
    if (!k.video.empty() && !BindCompressor(k.video)) GTEST_SKIP() << "this FFmpeg has no such encoder";
    TempDir dir;
    ConversionSetup setup;
    setup.source = Fixture("wmv2-wmav2.wmv");  // 160x120, 25 fps, 1.5 s, 44.1 kHz tone
    setup.output = dir.File("out.avi");
    setup.width = k.width;
    setup.height = k.height;
    setup.fps = k.fps;
    // In 100 ns units: 15000000 is 1.5 s.
    setup.length = 15000000;
    setup.videoCodec = k.video;
    setup.audioCodec = k.audio;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    RunResult r = RunToEnd(c);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.completes, 1);
    EXPECT_EQ(r.aborts, 0);
    // The graph is let go first, so that the outside tools read a file the conversion has finished
    // with.
    c.Release();

    probe::File f = probe::Probe(setup.output);
    ASSERT_TRUE(f.readable);
    EXPECT_EQ(f.format, "avi");
    EXPECT_EQ(f.video.codec, k.videoCodec);
    EXPECT_EQ(f.audio.codec, k.audioCodec);
    EXPECT_EQ(f.video.tag, k.tag);
    EXPECT_EQ(f.video.width, k.width);
    EXPECT_EQ(f.video.height, k.height);
    EXPECT_NEAR(f.video.rate, k.fps, 0.01);
    // Whole pictures over the range: ceil(1.5 s x rate).
    EXPECT_EQ(f.video.frames, (long long)std::ceil(1.5 * k.fps - 1e-6));
    // A range that is not a whole number of pictures is rounded up, hence the tolerance of one
    // picture. At 25 fps 37.5 becomes 38 pictures, or 1.52 s; at 15 fps 22.5 becomes 23, or 1.533
    // s. The 1e-6 above keeps floating-point noise from pushing a whole number up by one.
    EXPECT_NEAR(double(f.video.frames) / f.video.rate, 1.5, 1.0 / k.fps);
    EXPECT_EQ(f.audio.sampleRate, 44100);
    EXPECT_EQ(f.audio.channels, 2);
    if (f.audio.codec == "pcm_s16le") {
        EXPECT_EQ(probe::AudioSamples(setup.output, 2, dir.Path().string()), 66150) << "1.5 s of sound";
    }

    if (std::isinf(k.minPsnr)) {
        // Same size and rate, no compression: picture for picture what the source decodes to
        // in the group's format.
        auto ours = probe::Pictures(setup.output, "bgr24", k.width, k.height, 3, dir.Path().string());
        auto source = probe::Pictures(setup.source, "bgr24", k.width, k.height, 3, dir.Path().string());
        ASSERT_EQ(ours.size(), size_t(f.video.frames));
        // Both size checks are fatal because the loop below indexes both lists. The source may
        // hold more pictures than the range; the rest are not compared.
        ASSERT_GE(source.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(ours[i] == source[i]) << "picture " << i;
    } else {
        double psnr = probe::Psnr(setup.output, setup.source, k.width, k.height, dir.Path().string());
        // The last argument asks for the comparison with one side turned upside down. 3 dB is a
        // factor of two in mean squared error, so the upright picture has to win clearly, even
        // where the codec's own limit is low.
        double flipped = probe::Psnr(setup.output, setup.source, k.width, k.height, dir.Path().string(), true);
        EXPECT_GT(psnr, k.minPsnr);
        EXPECT_GT(psnr, flipped + 3) << "the picture is upright";
    }
}

// UncompressedAtOtherRate has no codec loss either, but at 15 fps its pictures do not pair off one
// to one with the source's 25 fps ones, so it gets a PSNR limit instead of INFINITY. The names
// become part of the test names: they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Codecs, ConversionGraph,
    ::testing::Values(Case{"Uncompressed", u"", u"", "rawvideo", "pcm_s16le", "[0][0][0][0]", 160, 120, 25.0, INFINITY},
                      Case{"DivxMp3", kDivx, kMp3, "mpeg4", "mp3", "DIVX", 160, 120, 25.0, 30.0},
                      Case{"MjpegPcmStretched", kMjpeg, u"", "mjpeg", "pcm_s16le", "MJPG", 176, 144, 25.0, 28.0},
                      Case{"Cinepak", kCinepak, u"", "cinepak", "pcm_s16le", "cvid", 160, 120, 25.0, 24.0},
                      // B-frames: packets in decode order, pictures back in display order.
                      Case{"H264", kH264, kMp3, "h264", "mp3", "H264", 160, 120, 25.0, 30.0},
                      Case{"DvNtsc", kDv, u"", "dvvideo", "pcm_s16le", "dvsd", 720, 480, 29.97, 25.0},
                      Case{"UncompressedAtOtherRate", u"", u"", "rawvideo", "pcm_s16le", "[0][0][0][0]", 160, 120, 15.0,
                           25.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionAudio, TheChosenCapabilityShowsInTheFile)
{
    ComPtr<IBaseFilter> codec = BindCompressor(kImaAdpcm);
    if (!codec) GTEST_SKIP() << "no IMA ADPCM encoder";
    auto config = FirstPin(codec.Get(), PINDIR_OUTPUT, false).As<IAMStreamConfig>();
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    int wanted = -1;
    // Stops at the first match. With no capability, or none that fits, `wanted` stays -1 and the
    // assertion after the loop reports it.
    for (int i = 0; i < count && wanted < 0; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps;
        if (SUCCEEDED(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps)))) {
            const WAVEFORMATEX* wfx = MediaTypeWaveFormat(*mt);
            // `wfx` points into the media type's own format block, so it is read before
            // DeleteMediaType frees that block.
            if (wfx->nSamplesPerSec == 22050 && wfx->nChannels == 1) wanted = i;
            DeleteMediaType(mt);
        }
    }
    ASSERT_GE(wanted, 0) << "a 22 kHz mono capability";
    ASSERT_NE(wanted, 0) << "not the default one, or the test shows nothing";

    TempDir dir;
    ConversionSetup setup;
    setup.source = Fixture("wmv2-wmav2.wmv");
    setup.output = dir.File("adpcm.avi");
    setup.width = 160;
    setup.height = 120;
    setup.length = 15000000;
    setup.audioCodec = kImaAdpcm;
    // This is the index that GetStreamCaps took above, not a sample rate or a format tag.
    setup.audioFormat = wanted;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    RunResult r = RunToEnd(c);
    EXPECT_EQ(r.completes, 1);
    c.Release();
    probe::File f = probe::Probe(setup.output);
    EXPECT_EQ(f.audio.codec, "adpcm_ima_wav");
    EXPECT_EQ(f.audio.sampleRate, 22050);
    EXPECT_EQ(f.audio.channels, 1);
}

// "PCM" converts like no compression in every format it lists: its packets are the chunks.
TEST(ConversionAudio, ThePcmCompressorWritesEveryFormatItLists)
{
    const std::u16string pcm = u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\1PCM";
    ComPtr<IBaseFilter> codec = BindCompressor(pcm);
    ASSERT_TRUE(codec);
    auto config = FirstPin(codec.Get(), PINDIR_OUTPUT, false).As<IAMStreamConfig>();
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    ASSERT_GT(count, 1);
    // Each format gets a folder, a graph and a file of its own, so no run can see another's
    // output.
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps;
        ASSERT_EQ(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
        // A copy, unlike the pointer in the test above: the values are needed until the end of the
        // loop body, long after the media type is freed.
        const WAVEFORMATEX wfx = *MediaTypeWaveFormat(*mt);
        DeleteMediaType(mt);
        SCOPED_TRACE(std::to_string(wfx.nSamplesPerSec) + " Hz, " + std::to_string(wfx.nChannels) + " channels");

        TempDir dir;
        ConversionSetup setup;
        setup.source = Fixture("wmv2-wmav2.wmv");
        setup.output = dir.File("pcm.avi");
        setup.width = 160;
        setup.height = 120;
        setup.length = 15000000;
        setup.audioCodec = pcm;
        setup.audioFormat = i;
        Conversion c;
        ASSERT_EQ(BuildConversion(setup, &c), S_OK);
        RunResult r = RunToEnd(c);
        EXPECT_EQ(r.completes, 1);
        EXPECT_EQ(r.aborts, 0) << std::hex << r.abortHr;
        c.Release();
        probe::File f = probe::Probe(setup.output);
        EXPECT_EQ(f.audio.codec, "pcm_s16le");
        EXPECT_EQ(f.audio.sampleRate, int(wfx.nSamplesPerSec));
        EXPECT_EQ(f.audio.channels, int(wfx.nChannels));
        long long samples = probe::AudioSamples(setup.output, wfx.nChannels, dir.Path().string());
        EXPECT_NEAR(double(samples) / wfx.nSamplesPerSec, 1.5, 0.05);
        // With "-v error" ffmpeg prints nothing unless something goes wrong, and the null output
        // throws the decoded data away, so any text at all is a failure.
        testkit::RunResult decode =
            testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-i", setup.output, "-f", "null", "-"});
        EXPECT_EQ(decode.out + decode.err, "");
    }
}

// GStreamer's AVI reader sees a DIB stream the same way up as FFmpeg's.
TEST(ConversionReaders, GStreamerReadsTheDibUpright)
{
    const char* gst = "/usr/bin/gst-launch-1.0";
    TempDir dir;
    if (access(gst, X_OK) != 0) GTEST_SKIP() << "no gst-launch-1.0";
    ConversionSetup setup;
    setup.source = Fixture("wmv2-wmav2.wmv");
    setup.output = dir.File("dib.avi");
    setup.width = 160;
    setup.height = 120;
    setup.length = 15000000;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    RunToEnd(c);
    c.Release();
    std::string raw = dir.File("gst.raw");
    // The sink file holds bare pictures with no header. GStreamer pads BGR rows to 4 bytes, and
    // 160 x 3 = 480 is already a multiple of 4, so the first 57600 bytes line up with ffmpeg's
    // tightly packed picture.
    testkit::RunResult r =
        testkit::Run({gst, "-q", "filesrc", "location=" + setup.output, "!", "avidemux", "!", "videoconvert", "!",
                      "video/x-raw,format=BGR", "!", "filesink", "location=" + raw});
    // Only an error that names the demuxer skips the test; any other failure reaches the assertion
    // below.
    if (r.exitCode != 0 && r.err.find("avidemux") != std::string::npos) GTEST_SKIP() << "no GStreamer AVI demuxer";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto ours = probe::Pictures(setup.output, "bgr24", 160, 120, 3, dir.Path().string());
    ASSERT_FALSE(ours.empty());
    FILE* file = std::fopen(raw.c_str(), "rb");
    ASSERT_TRUE(file);
    std::string first(ours[0].size(), '\0');
    ASSERT_EQ(std::fread(first.data(), 1, first.size(), file), first.size());
    std::fclose(file);
    EXPECT_TRUE(first == ours[0]);
}

// Real files made by other encoders: a sane rate and the right length.
TEST(ConversionReaders, ASlideshowFromAnotherEncoderKeepsItsRateAndLength)
{
    TempDir dir;
    ConversionSetup setup;
    setup.source = SharedMedia("slideshow-1fps.wmv");
    setup.output = dir.File("slides.avi");
    setup.width = 352;
    setup.height = 288;
    setup.fps = 1.0;
    // 20 s, so at one picture a second the file must hold 20 of them.
    setup.length = 200000000;
    setup.audioCodec = kMp3;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    RunResult r = RunToEnd(c, 120000);
    EXPECT_EQ(r.completes, 1);
    c.Release();
    probe::File f = probe::Probe(setup.output);
    EXPECT_NEAR(f.video.rate, 1.0, 1e-6);
    EXPECT_EQ(f.video.frames, 20);
    EXPECT_EQ(f.audio.codec, "mp3");
    EXPECT_GT(probe::Psnr(setup.output, setup.source, 352, 288, dir.Path().string()), 30.0);
}

}  // namespace
