// The pure rules of the conversion pipeline: the output grid and the cut of a range, the shape
// of the output picture, and the timing of MPEG-1/2 pictures read back from an elementary
// stream. Values in, values out; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "media/core/media_values.h"  // EvenSize

// The first grid point at or after `seconds` on a grid of `rate` points per second anchored at
// 0: ceil(seconds * rate), forgiving the rounding of the multiplication (10 s at 25 fps is
// point 250, not 251). Also the first sample of a range at a sample rate (rate = {hz, 1}).
int64_t GridIndexAtOrAfter(double seconds, AVRational rate);
// The time of grid point `index`.
double GridTime(int64_t index, AVRational rate);

// How far past a grid point a source frame may start and still be the one shown there: half
// an output frame, or half a source frame when that is shorter, so that timestamps rounded by
// the container (ASF keeps milliseconds) keep same-rate frames one to one.
double FrameMatchTolerance(AVRational outputRate, double sourceRate);

// The sample aspect ratio that shows a width x height picture at `displayAspect`; 1:1 when the
// display aspect is unknown (0).
AVRational SampleAspectFor(AVRational displayAspect, int width, int height);
// The display aspect of a source picture: its size times its sample aspect (0 or unknown: 1:1).
AVRational DisplayAspectOf(int width, int height, AVRational sampleAspect);

// Where a picture of display aspect `pictureAspect` goes in a width x height frame shown at
// `frameAspect`, keeping its shape: the whole frame when the two agree within 1 % (or either
// is unknown), else centred with black bars above and below (a wider picture) or at the sides
// (a narrower one). Even positions and sizes, for 4:2:0 pictures.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};
PictureRect FitPicture(AVRational pictureAspect, AVRational frameAspect, int width, int height);

// One picture of an MPEG-1/2 video elementary stream, as its headers tell: whether a group of
// pictures starts with it, its temporal reference (display position within the group) and its
// coding type (1 I, 2 P, 3 B; 0 when no picture header was found).
struct MpegPictureInfo {
    bool groupStart = false;
    int temporalReference = 0;
    int codingType = 0;
};
// Reads the headers at the start of one picture's data (sequence and group headers may precede
// the picture header).
MpegPictureInfo ParseMpegPicture(const uint8_t* data, size_t size);

// Presentation and decoding times, in frame periods, of pictures given in decoding order.
// Presentation: pictures decoded before the picture's group, plus its temporal reference.
// Decoding: the picture's decoding position, one period earlier: outside low-delay streams
// (which these encoders never make) a decoder holds every I or P picture until the next one
// arrives, B pictures or not. Readers assume that delay, so a stream written with decoding
// equal to presentation gets doubled decoding times wherever a picture starts without a
// timestamp of its own in the system stream.
struct MpegPictureTimes {
    int64_t pts = 0;
    int64_t dts = 0;
};
std::vector<MpegPictureTimes> MpegPictureTiming(const std::vector<MpegPictureInfo>& pictures);
