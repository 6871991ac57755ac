// The value rules of a conversion's set-up: time conversion, the output frame rate, the
// converted range and the render range, the group and grabber media types. Pure functions of
// values, so that a table test covers them without a graph; any thread.
#pragma once

#include "com/types.h"
#include "media/core/mediatypes.h"

// Seconds to REFERENCE_TIME: times 10 000 000, truncated toward zero.
REFERENCE_TIME SecondsToReferenceTime(double seconds);

// The source's rate as the engine keeps it: 0 when the source reports none, else rounded to
// two decimals (what "%.2f" and reading the text back give) and narrowed to float.
float RoundSourceFrameRate(double frameRate);

// The video group's rate: the requested rate, else the source's, else 25; the floats are
// widened, so a requested 29.97 arrives as 29.969999313354492.
double GroupFrameRate(float outputFPS, float sourceFPS);

struct ConversionRange {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
};

// The clip's range on the timeline and in the source: from StartTime to EndTime, or to the
// video's length when EndTime is 0 or lies beyond it.
ConversionRange ClipRange(double startTime, double endTime, double videoLength);

struct RenderRangeRule {
    bool set = false;  // only when StartTime or EndTime is non-zero
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
};

// The render engine's range: StartTime to EndTime as given (EndTime is not bounded by the
// source). With a start but no end, the range ends where the clip ends, since a range that
// stops at 0 would hold nothing.
RenderRangeRule RenderRange(double startTime, double endTime, const ConversionRange& clip);

// Bytes of one row of a 24-bit picture (padded to 4 bytes) and of the whole picture.
LONG Rgb24Stride(LONG width);
DWORD Rgb24ImageSize(LONG width, LONG height);

// The video group's type: RGB24 with a VIDEOINFOHEADER of the given size, fixed-size samples
// of biSizeImage bytes (or variable ones of 1 byte when the size is 0).
AM_MEDIA_TYPE MakeVideoGroupType(LONG width, LONG height);
// The audio group's type: audio, everything else left to the editing service's defaults.
AM_MEDIA_TYPE MakeAudioGroupType();

// The pass-through video grabber's subtype for the display's bits per pixel; GUID_NULL for a
// depth other than 8, 16, 24 or 32.
GUID GrabberVideoSubtype(int bitsPerPixel);
// The grabbers' types: no format block.
AM_MEDIA_TYPE MakeVideoGrabberType(const GUID& subtype);
AM_MEDIA_TYPE MakeAudioGrabberType();
