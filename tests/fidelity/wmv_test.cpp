// WMV outputs of the marker sources through Asfwright's predefined profiles, driven as the
// program drives it, each checked by readers that are not ours (readers.h): durations agree, a
// full decode is clean, the display shape, the end, the A/V offset of the markers and the
// pictures are the source's, also where a profile changes the frame rate.
#include "asfwright/asfwright_host.h"
#include "common/tempdir.h"
#include "fidelity/readers.h"

namespace fidelity {
namespace {

struct WmvCase {
    const char* name;
    const Source* source;
    int32_t profile;  // predefined profile index
    Expectations expect;
};

Expectations Profile(int width, int height, double fps, std::vector<std::string> ffmpegOwn = {})
{
    Expectations e;
    e.width = width;
    e.height = height;
    e.fps = fps;
    e.ffmpegOwn = std::move(ffmpegOwn);
    return e;
}

constexpr double kNtsc = 30000.0 / 1001;

class WmvFidelityTest : public ::testing::TestWithParam<WmvCase> {
protected:
    void SetUp() override { ASSERT_EQ(asf::RegisterComponent(), S_OK); }

    // Converts the whole of the source as the program does (the range 0 to its length) and
    // checks the output; the figures go to the test's output.
    Figures ConvertAndCheck(const WmvCase& c, const std::string& sourcePath)
    {
        std::string output = m_dir.File(std::string(c.name) + ".wmv");
        asf::Control control;
        EXPECT_EQ(control.Call(asf::kListProfiles), S_OK);
        EXPECT_EQ(control.Put(asf::kSourceFile, VARIANT::Str(sourcePath)), S_OK);
        EXPECT_EQ(control.Put(asf::kProfileIndex, VARIANT::I4(c.profile)), S_OK);
        EXPECT_EQ(control.Put(asf::kStartTime, VARIANT::R8(0)), S_OK);
        EXPECT_EQ(control.Put(asf::kEndTime, VARIANT::R8(asf::ProbeDuration(sourcePath))), S_OK);
        EXPECT_EQ(control.Put(asf::kOutputFile, VARIANT::Str(output)), S_OK);
        EXPECT_EQ(control.Call(asf::kStartConversion), S_OK);
        EXPECT_TRUE(control.WaitForComplete(1, 600000));
        EXPECT_EQ(control.recorder.Count(asf::kError), 0u);
        if (control.recorder.Count(asf::kError)) return {};
        Figures f = ExpectFaithful(output, sourcePath, *c.source, c.expect, m_dir.Path().string());
        std::cout << c.name << ": " << f << "\n";
        return f;
    }

    TempDir m_dir;
};

TEST_P(WmvFidelityTest, KeepsTheSource)
{
    ConvertAndCheck(GetParam(), SourcePath(*GetParam().source));
}

// A case is one line: a source, a profile, what the profile makes of it.
const WmvCase kCases[] = {
    // 25 to 30 fps: each picture shows the source's picture of its time.
    {"From25To30", &kMarkers25, 14, Profile(640, 480, 30)},
    // (300 kbit/s holds this pattern below 30 dB: it must score what FFmpeg's own does.)
    {"From25To30Small", &kMarkers25, 10,
     Profile(320, 240, 30,
             {"-r", "30", "-c:v", "wmv2", "-b:v", "300k", "-maxrate", "300k", "-bufsize", "300k", "-c:a", "wmav2",
              "-b:a", "64k"})},
    {"From2997To25", &kMarkers2997, 16, Profile(720, 576, 25)},
    // The profile's size, the source's shape (its pixels say so).
    {"WideNtsc", &kWideNtsc, 15, Profile(720, 480, kNtsc)},
    {"WidePal", &kWidePal, 16, Profile(720, 576, 25)},
    // The sound starts 0.5 s late: the pictures still end with the source's.
    {"LateAudio", &kLateAudio, 14, Profile(640, 480, 30)},
};

INSTANTIATE_TEST_SUITE_P(Wmv, WmvFidelityTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WmvCase>& info) { return std::string(info.param.name); });

// Two minutes: the durations and sync hold over a length where small drifts add up.
class WmvFidelitySlowTest : public WmvFidelityTest {};

TEST_F(WmvFidelitySlowTest, TwoMinutesKeepSyncAndLength)
{
    if (!SlowTestsWanted()) GTEST_SKIP() << "slow: set MORVANE_SLOW_TESTS=1";
    std::string source = MakeLongSource(m_dir.Path().string());
    ASSERT_FALSE(source.empty());
    ConvertAndCheck({"Long", &kLong, 14, Profile(640, 480, 30)}, source);
}

}  // namespace
}  // namespace fidelity
