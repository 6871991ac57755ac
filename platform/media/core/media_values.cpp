/*
 * Implements the plain-value helpers on top of FFmpeg, whose headers are included here and not in
 * media_values.h.
 */
#include "media/core/media_values.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/core/media_format.h"

int EvenSize(int value)
{
    if (value < 2) return 2;
    // Adds the low bit: 5 becomes 6, 6 stays.
    return value + (value & 1);
}

MediaRational FrameRateNear(double framesPerSecond)
{
    return FromAVRational(FrameRateFromAvgTimePerFrame(AvgTimePerFrameFromRate(framesPerSecond)));
}

bool EncoderAvailable(const std::string& name)
{
    return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}
