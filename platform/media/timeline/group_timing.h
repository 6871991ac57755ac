// The pure rules of the render engine's front end: which part of the timeline is rendered,
// the picture rate of a group, how many pictures and samples a range holds, and where a
// timeline point falls in a clip's file. Values in, values out; any thread.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

#include "com/types.h"

struct RenderRange {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    REFERENCE_TIME Length() const { return stop - start; }
};

// The range rendered of a timeline `duration` long: the whole of it when no range was set;
// otherwise [start, stop) with the start kept within the timeline and a stop at or before the
// start, or past the timeline's end, meaning its end.
RenderRange ResolveRenderRange(REFERENCE_TIME duration, bool rangeSet, REFERENCE_TIME start, REFERENCE_TIME stop);

// A group's picture rate: the rate of the whole 100 ns frame time that `fps` stands for, as a
// media type's AvgTimePerFrame carries it (29.97 -> 30000/1001, 25 -> 25/1); 15/1 for a rate
// of 0 or less.
AVRational GroupFrameRate(double fps);
REFERENCE_TIME GroupFrameTime(AVRational rate);

// Pictures of a `length` long range at `rate` (the grid points before its end), and the start
// of picture `index` (rounded to the nearest 100 ns).
int64_t PictureCount(REFERENCE_TIME length, AVRational rate);
REFERENCE_TIME PictureTime(int64_t index, AVRational rate);

// Samples of a `length` long range at `sampleRate` (rounded), and the start of sample `index`.
int64_t SampleCount(REFERENCE_TIME length, int sampleRate);
REFERENCE_TIME SampleTime(int64_t index, int sampleRate);
// The sample at or after time `t` (negative times give 0).
int64_t SampleAt(REFERENCE_TIME t, int sampleRate);

// One clip: where it lies on the timeline and which part of its file it shows there.
struct ClipPlacement {
    REFERENCE_TIME timelineStart = 0;
    REFERENCE_TIME timelineStop = 0;
    REFERENCE_TIME mediaStart = 0;
    REFERENCE_TIME mediaStop = 0;

    bool Covers(REFERENCE_TIME timelineTime) const
    {
        return timelineTime >= timelineStart && timelineTime < timelineStop;
    }
    // The file's time shown at a timeline time (the media span spread over the timeline span).
    REFERENCE_TIME MediaTimeAt(REFERENCE_TIME timelineTime) const;
    // The timeline time at which a file time is shown (the inverse).
    REFERENCE_TIME TimelineTimeAt(REFERENCE_TIME mediaTime) const;
};
