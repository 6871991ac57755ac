// The EncodeFramerate rule: frames produced since the previous read, from the position then
// and now and the output frame rate. A pure function of values; any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

struct EncodeFramerateReading {
    int32_t frames;       // the property's value
    double lastProgress;  // what the next read compares with
};

// progress and lastProgress in seconds. With no position yet or no output rate the result is
// 0 and the last position is kept.
inline EncodeFramerateReading NextEncodeFramerate(double progress, double lastProgress, float outputFPS)
{
    if (progress == 0.0 || outputFPS == 0.0f) return {0, lastProgress};
    double frames = std::trunc((progress - lastProgress) * outputFPS);
    // Saturate rather than overflow: the rate is whatever the host wrote.
    if (std::isnan(frames)) frames = 0.0;
    if (frames > std::numeric_limits<int32_t>::max()) frames = std::numeric_limits<int32_t>::max();
    if (frames < std::numeric_limits<int32_t>::min()) frames = std::numeric_limits<int32_t>::min();
    return {static_cast<int32_t>(frames), progress};
}
