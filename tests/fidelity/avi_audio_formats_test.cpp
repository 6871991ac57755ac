// Frame-coded audio in AVI, in every format its compressor lists (a host reaches only the
// first through the component; the graph picks each): the stream headers count frames as
// FFmpeg's own AVI muxer writes them, so ffprobe, GStreamer and mediainfo agree on the length.
#include "fidelity/readers.h"
#include "graph/graph_test_util.h"

namespace fidelity {
namespace {

// Converts one short clip to AVI once per format that an audio compressor lists, then checks that
// independent readers report the same length. Each parameter names a compressor; the test reads
// its format list from the output pin, and the index into that list also selects the format in the
// conversion. Every pass builds, runs, stops and releases its own graph before the file is
// measured.
struct FormatCase {
    const char* name;
    std::u16string compressor;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class AviAudioFormatsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AviAudioFormatsTest, EveryFormatReadsTheSameLengthEverywhere)
{
    const FormatCase& k = GetParam();
    ComPtr<IBaseFilter> codec = BindCompressor(k.compressor);
    ASSERT_TRUE(codec);
    auto config = FirstPin(codec.Get(), PINDIR_OUTPUT, false).As<IAMStreamConfig>();
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    // An empty list would skip the loop below and let the test pass without converting anything.
    ASSERT_GT(count, 0);
    const std::string source = Fixture("wmv2-wmav2.wmv");  // 160x120, 1.5 s
    const double sourceLength = testkit::Probe(source).duration;
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        ASSERT_EQ(config->GetStreamCaps(i, &mt, nullptr), S_OK);
        // Copied by value because DeleteMediaType frees the format block this points into; only
        // the fixed header is kept, not any extra bytes after it.
        const WAVEFORMATEX wfx = *MediaTypeWaveFormat(*mt);
        DeleteMediaType(mt);
        SCOPED_TRACE(std::to_string(wfx.nSamplesPerSec) + " Hz, " + std::to_string(wfx.nChannels) + " channels, " +
                     std::to_string(wfx.nAvgBytesPerSec * 8) + " bit/s");

        TempDir dir;
        ConversionSetup setup;
        setup.source = source;
        setup.output = dir.File("out.avi");
        setup.width = 160;
        setup.height = 120;
        // In 100 ns units: 15000000 / 10000000 = 1.5 s, the whole clip.
        setup.length = 15000000;
        setup.audioCodec = k.compressor;
        setup.audioFormat = i;
        Conversion c;
        ASSERT_EQ(BuildConversion(setup, &c), S_OK);
        {
            EventWindow window(c.events.Get());
            ASSERT_EQ(c.control->Run(), S_OK);
            // An abort also ends the wait, so a failed run is reported by the next check instead
            // of using up the timeout.
            EXPECT_TRUE(
                PumpMessagesUntil([&] { return window.Count(EC_COMPLETE) + window.Count(EC_ERRORABORT) > 0; }, 60000));
            EXPECT_EQ(window.Count(EC_ERRORABORT), 0);
            c.control->Stop();
        }
        c.Release();

        const std::string scratch = dir.Path().string();
        Durations d = ReadDurations(setup.output, scratch);
        // Only ffprobe is held to the source; the others are held to ffprobe, so 1.58 s and then
        // 1.66 s would both pass for a 1.5 s source.
        EXPECT_NEAR(d.ffprobe, sourceLength, 0.1) << d;
        EXPECT_NEAR(d.gst, d.ffprobe, 0.1) << d;
        EXPECT_NEAR(d.mediainfo, d.ffprobe, 0.1) << d;
        EXPECT_NEAR(d.mediainfoAudio, d.ffprobe, 0.1) << d;
        EXPECT_EQ(testkit::DecodeErrors(setup.output), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AviAudioFormatsTest,
    ::testing::Values(FormatCase{"Mp3", u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3"},
                      FormatCase{"Mp2", u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\80MPEG Layer-2"},
                      FormatCase{"Ac3", u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\8192Dolby AC-3"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fidelity
