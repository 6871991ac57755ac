// The EncodeFramerate rule on values: frames since the previous read.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "component/EncodeFramerate.h"

namespace {

TEST(EncodeFramerateTest, FramesSinceThePreviousRead)
{
    const struct {
        double progress, lastProgress;
        float fps;
        int32_t frames;
        double nextLast;
    } cases[] = {
        {0.0, 0.0, 25.0f, 0, 0.0},      // before any conversion
        {0.0, 10.0, 25.0f, 0, 10.0},    // no position: the last one is kept
        {12.0, 10.0, 0.0f, 0, 10.0},    // no output rate
        {12.0, 10.0, 25.0f, 50, 12.0},  // 10 s -> 12 s at 25 fps
        {2.5, 0.0, 25.0f, 62, 2.5},     // truncated, not rounded
        {4.0, 2.5, 25.0f, 37, 4.0},
        {1.0, 0.0, 23.976f, 23, 1.0},
        {11.99, 12.0, 25.0f, 0, 11.99},  // toward zero when the position goes back
        {1e12, 0.0, 1e30f, std::numeric_limits<int32_t>::max(), 1e12},
    };
    for (const auto& c : cases) {
        EncodeFramerateReading r = NextEncodeFramerate(c.progress, c.lastProgress, c.fps);
        EXPECT_EQ(r.frames, c.frames) << c.progress << " after " << c.lastProgress << " at " << c.fps;
        EXPECT_EQ(r.lastProgress, c.nextLast) << c.progress << " after " << c.lastProgress;
    }
}

}  // namespace
