// The real files of tests/data/real-media, made by other encoders, converted as a user would.
#include "conversion_host.h"

namespace conversion {
namespace {

using SharedMediaTest = ConversionHost;

TEST_F(SharedMediaTest, SlideshowConvertsAtItsOwnRateAndLength)
{
    // WMV9 352 x 288 at one picture per second, 20 s, WMA2 48 kHz.
    Job job{SharedMediaPath("slideshow-1fps.wmv"), Out("slideshow.avi"), kDivx, kMp3};
    ASSERT_TRUE(Convert(job).completed);
    ASSERT_EQ(Count("Error"), 0u) << m_events.back().errorMessage;
    media_tools::FileFacts facts = Probe(job.output);
    EXPECT_EQ(facts.video.width, 352);
    EXPECT_EQ(facts.video.height, 288);
    // The stream's own rate, not the container's time base of 1000.
    EXPECT_NEAR(facts.video.rate, 1.0, 0.01);
    // Its 20 pictures, no more: the container's length (20.011 s) lies past the last one.
    EXPECT_EQ(facts.video.frames, 20);
    EXPECT_NEAR(facts.audio.duration, 20.0, 0.1);
    EXPECT_GT(Psnr(job.output, job.source, 352, 288, 1.0), 30.0);
}

TEST_F(SharedMediaTest, AudioOnlyFileIsRefusedAsUnreadable)
{
    Job job{SharedMediaPath("audio-only.wma"), Out("audio.avi")};
    Configure(job);
    ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
    ASSERT_EQ(Count("Error"), 1u);
    EXPECT_EQ(m_events.front().name, "Error");
    EXPECT_EQ(m_events.front().errorNumber, E_FAIL);
    EXPECT_EQ(m_events.back().name, "Complete");
}

}  // namespace
}  // namespace conversion
