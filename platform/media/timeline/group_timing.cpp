/*
 * Does the front end's time arithmetic in 100 ns units, mostly with FFmpeg's 64-bit rescaling,
 * whose wide intermediate product does not overflow. Positions are counted by index and each time
 * is worked out from its index, so rounding errors do not add up.
 */
#include "media/timeline/group_timing.h"

#include <algorithm>

#include "media/core/media_format.h"
#include "media/pipeline/transcode_rules.h"

extern "C" {
#include <libavutil/mathematics.h>
}

RenderRange ResolveRenderRange(REFERENCE_TIME duration, bool rangeSet, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    duration = std::max<REFERENCE_TIME>(duration, 0);
    if (!rangeSet) return {0, duration};
    RenderRange r;
    r.start = std::clamp<REFERENCE_TIME>(start, 0, duration);
    // A start past the end gives an empty range: duration 10 s and start 12 s resolve to [10 s, 10
    // s).
    r.stop = (stop <= r.start || stop > duration) ? duration : stop;
    return r;
}

AVRational GroupFrameRate(double fps)
{
    // Written as a negation so that NaN also falls back to 15.
    if (!(fps > 0)) fps = 15.0;
    return FrameRateFromAvgTimePerFrame(AvgTimePerFrameFromRate(fps));
}

REFERENCE_TIME GroupFrameTime(AVRational rate)
{
    return av_rescale(UNITS, rate.den, rate.num);
}

int64_t PictureCount(REFERENCE_TIME length, AVRational rate)
{
    if (length <= 0) return 0;
    return GridIndexAtOrAfter(double(length) / double(UNITS), rate);
}

REFERENCE_TIME PictureTime(int64_t index, AVRational rate)
{
    return av_rescale(index, int64_t(UNITS) * rate.den, rate.num);
}

int64_t SampleCount(REFERENCE_TIME length, int sampleRate)
{
    if (length <= 0 || sampleRate <= 0) return 0;
    return av_rescale(length, sampleRate, UNITS);
}

REFERENCE_TIME SampleTime(int64_t index, int sampleRate)
{
    return av_rescale(index, UNITS, sampleRate);
}

int64_t SampleAt(REFERENCE_TIME t, int sampleRate)
{
    if (t <= 0) return 0;
    return av_rescale_rnd(t, sampleRate, UNITS, AV_ROUND_UP);
}

REFERENCE_TIME ClipPlacement::MediaTimeAt(REFERENCE_TIME t) const
{
    REFERENCE_TIME span = timelineStop - timelineStart;
    if (span <= 0) return mediaStart;
    // A clip at 2 to 4 s showing file time 10 to 14 s gives 12 s at t = 3 s.
    return mediaStart + av_rescale(t - timelineStart, mediaStop - mediaStart, span);
}

REFERENCE_TIME ClipPlacement::TimelineTimeAt(REFERENCE_TIME m) const
{
    REFERENCE_TIME span = mediaStop - mediaStart;
    if (span <= 0) return timelineStart;
    return timelineStart + av_rescale(m - mediaStart, timelineStop - timelineStart, span);
}
