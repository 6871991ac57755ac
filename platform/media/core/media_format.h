// Translations between media types and FFmpeg's descriptions of pictures and sound.
//
// Uncompressed video travels as AVFrames whose rows are in picture order (top row first);
// a media type's bottom-up convention for RGB (positive biHeight) describes the DirectShow
// layout of such a picture, not the AVFrame's memory.
// Threads: pure functions; any thread.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#include "media/core/media_values.h"
#include "media/core/mediatypes.h"

// The media layer's plain values and FFmpeg's.
inline AVRational ToAVRational(MediaRational r)
{
    return AVRational{r.num, r.den};
}
inline MediaRational FromAVRational(AVRational r)
{
    return MediaRational{r.num, r.den};
}
// AV_PIX_FMT_NONE for Default.
AVPixelFormat ToAVPixelFormat(MediaPixelFormat format);

// MEDIASUBTYPE_RGB24 -> AV_PIX_FMT_BGR24, RGB32 -> BGR0, RGB555/565 -> their LE forms,
// RGB8 -> PAL8, YUY2 -> YUYV422, I420/IYUV -> YUV420P; AV_PIX_FMT_NONE for any other.
AVPixelFormat PixelFormatFromSubtype(const GUID& subtype);
// The uncompressed subtype carrying `format`; GUID_NULL when there is none.
GUID SubtypeFromPixelFormat(AVPixelFormat format);

// The frame rate an AvgTimePerFrame stands for, snapped to the exact NTSC rates where it is
// within rounding of them (333667 -> 30000/1001); 25/1 for 0 or less.
AVRational FrameRateFromAvgTimePerFrame(REFERENCE_TIME avgTimePerFrame);
REFERENCE_TIME AvgTimePerFrameFromRate(double framesPerSecond);

// What an uncompressed video type describes: picture size (height made positive) and the
// AVFrame format; false when the type is not uncompressed video we can read.
struct VideoTypeFacts {
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    REFERENCE_TIME avgTimePerFrame = 0;
};
bool ReadUncompressedVideoType(const AM_MEDIA_TYPE& mt, VideoTypeFacts* facts);

// A PCM type (16-bit, 1 to 8 channels, 1 kHz to 192 kHz); false for anything else.
struct PcmTypeFacts {
    int samplesPerSec = 0;
    int channels = 0;
};
bool ReadPcm16Type(const AM_MEDIA_TYPE& mt, PcmTypeFacts* facts);

// The pixel shape of a video type, carried in its bitmap header's resolution: a pixel's width
// over its height is biYPelsPerMeter / biXPelsPerMeter (pixels per metre down and across).
// {0, 1} when the type says nothing, which readers take as square pixels.
AVRational VideoTypeSampleAspect(const AM_MEDIA_TYPE& mt);
// Writes `sar` (reduced) into a video type's bitmap header; {0, 1} or less clears it.
void SetVideoTypeSampleAspect(AM_MEDIA_TYPE* mt, AVRational sar);
// The pixel shape that shows a `width` × `height` picture, into which a picture of the
// `source` type was stretched, with the source's display shape; {0, 1} when that is square
// pixels at the source's own shape and size, or the source type carries no size.
AVRational SampleAspectKeepingDisplay(const AM_MEDIA_TYPE& source, int width, int height);
