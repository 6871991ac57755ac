// AVI outputs of the marker sources through Riffwright, driven as the program drives it, each
// checked by readers that are not ours (readers.h): durations agree, a full decode is clean,
// the display shape, the end, the A/V offset of the markers and the pictures are the source's.
#include <cmath>

#include "conversion/conversion_host.h"
#include "fidelity/readers.h"

namespace fidelity {
namespace {

using conversion::Job;
using conversion::kAudioCategory;
using conversion::kDivx;
using conversion::kMp3;

const std::string kMp2 = kAudioCategory + "80MPEG Layer-2";
const std::string kAc3 = kAudioCategory + "8192Dolby AC-3";
const std::string kPcm = kAudioCategory + "1PCM";

struct AviCase {
    const char* name;
    const Source* source;
    std::string video, audio;  // identity strings; empty: no compression
    int32_t width = 0, height = 0;
    Expectations expect{};
};

void PrintTo(const AviCase& c, std::ostream* os)
{
    *os << c.name;
}

class AviFidelityTest : public conversion::ConversionHost, public ::testing::WithParamInterface<AviCase> {
protected:
    // Converts the whole of `source` as the program does (the range 0 to its length) and
    // checks the output; the figures go to the test's output.
    Figures ConvertAndCheck(const AviCase& c, const std::string& sourcePath)
    {
        Job job{sourcePath,       Out(std::string(c.name) + ".avi"), c.video, c.audio, c.width, c.height, 0.0, 0.0,
                c.source->seconds};
        conversion::RunTrace trace = Convert(job, 600000);
        EXPECT_TRUE(trace.completed);
        EXPECT_EQ(Count("Error"), 0u) << (m_events.empty() ? "" : m_events.back().errorMessage);
        if (!trace.completed || Count("Error")) return {};
        Expectations e = c.expect;
        e.width = c.width;
        e.height = c.height;
        Figures f = ExpectFaithful(job.output, sourcePath, *c.source, e, m_dir.Path().string());
        std::cout << c.name << ": " << f << "\n";
        return f;
    }
};

TEST_P(AviFidelityTest, KeepsTheSource)
{
    ConvertAndCheck(GetParam(), SourcePath(*GetParam().source));
}

// A case is one line: a source, the compressors, a size, what differs from the defaults.
const AviCase kCases[] = {
    {"Mp3At25", &kMarkers25, kDivx, kMp3},
    {"Mp3At2997Mono48k", &kMarkers2997, kDivx, kMp3},
    {"Mp2", &kMarkers25, kDivx, kMp2},
    {"Ac3", &kMarkers25, kDivx, kAc3},
    // The "PCM" compressor converts as no compression does, from 44.1 kHz stereo and 48 kHz mono.
    {"PcmStereo44k", &kMarkers25, kDivx, kPcm},
    {"PcmMono48k", &kMarkers2997, kDivx, kPcm},
    {"PcmWithDv", &kWidePal, conversion::kDv, kPcm},
    // The display shape: 16:9 with non-square pixels, kept at the source's size and at a
    // chosen one (the picture is stretched; its pixels say so).
    {"WidePal", &kWidePal, kDivx, kMp3},
    {"WideNtsc", &kWideNtsc, kDivx, kMp3},
    {"WidePalChosenSize", &kWidePal, kDivx, kMp3, 320, 240},
    {"SquareChosenSize", &kMarkers25, kDivx, kMp3, 352, 240},
    {"LateAudio", &kLateAudio, kDivx, kMp3},
    {"OddSizeUncompressed",
     &kOddSize,
     "",
     "",
     0,
     0,
     {.ffmpegOwn = {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"}}},
    {"WideUncompressed",
     &kWidePal,
     "",
     "",
     0,
     0,
     {.ffmpegOwn = {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"}}},
};

INSTANTIATE_TEST_SUITE_P(Avi, AviFidelityTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AviCase>& info) { return std::string(info.param.name); });

// Two minutes: A/V sync and the durations must hold over a length where small drifts add up.
class AviFidelitySlowTest : public AviFidelityTest {};

TEST_F(AviFidelitySlowTest, TwoMinutesKeepSyncAndLength)
{
    if (!SlowTestsWanted()) GTEST_SKIP() << "slow: set MORVANE_SLOW_TESTS=1";
    std::string source = MakeLongSource(m_dir.Path().string());
    ASSERT_FALSE(source.empty());
    for (const std::string& audio : {kMp3, kAc3}) {
        SCOPED_TRACE(audio);
        ConvertAndCheck({audio == kMp3 ? "LongMp3" : "LongAc3", &kLong, kDivx, audio}, source);
    }
}

}  // namespace
}  // namespace fidelity
