/*
 * Turns the host's numbers (seconds, frame rates, picture sizes, screen depth) into the reference
 * times, ranges and media types a conversion needs. Each function works from its arguments alone
 * and keeps no state. In times and rates a zero means "not chosen" and selects a fallback.
 * ClipRange has to run before RenderRange, which borrows its stop when the end is open.
 */
#include "engine/ConversionRules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

REFERENCE_TIME SecondsToReferenceTime(double seconds)
{
    // One unit is 100 ns, so 1.5 seconds becomes 15000000; any fraction of a unit is dropped
    // toward zero.
    double units = std::trunc(seconds * 1e7);
    // The times come from the host unchecked; keep a wild one inside the type.
    if (std::isnan(units)) return 0;
    // Both limits lie just inside the 64-bit range of about 9.223e18, because casting a double
    // beyond that range is undefined.
    if (units >= 9.2e18) return std::numeric_limits<REFERENCE_TIME>::max();
    if (units <= -9.2e18) return std::numeric_limits<REFERENCE_TIME>::min();
    return static_cast<REFERENCE_TIME>(units);
}

float RoundSourceFrameRate(double frameRate)
{
    if (frameRate == 0.0) return 0.0f;
    // Two decimals as text and back, independent of the process's locale (the host may have
    // set one with a decimal comma).
    char text[400];
    // 29.97003 is written as "29.97". Even the largest double needs only 309 digits before the
    // point, so the buffer holds it.
    auto written = std::to_chars(text, text + sizeof text, frameRate, std::chars_format::fixed, 2);
    if (written.ec != std::errc()) return static_cast<float>(frameRate);
    double rounded = 0.0;
    std::from_chars(text, written.ptr, rounded);
    return static_cast<float>(rounded);
}

double GroupFrameRate(float outputFPS, float sourceFPS)
{
    if (outputFPS != 0.0f) return outputFPS;
    if (sourceFPS != 0.0f) return sourceFPS;
    return 25.0;
}

ConversionRange ClipRange(double startTime, double endTime, double videoLength)
{
    ConversionRange range;
    range.start = SecondsToReferenceTime(startTime);
    // For a 60 second video, an end of 0 or 90 stops at 600000000, while an end of 10 stops at
    // 100000000.
    if (endTime == 0.0 || videoLength < endTime)
        range.stop = SecondsToReferenceTime(videoLength);
    else
        range.stop = SecondsToReferenceTime(endTime);
    return range;
}

RenderRangeRule RenderRange(double startTime, double endTime, const ConversionRange& clip)
{
    RenderRangeRule rule;
    if (startTime == 0.0 && endTime == 0.0) return rule;
    rule.set = true;
    rule.start = SecondsToReferenceTime(startTime);
    // Start 5 with an open end gives 50000000 up to the clip's own stop.
    rule.stop = endTime == 0.0 ? clip.stop : SecondsToReferenceTime(endTime);
    return rule;
}

LONG Rgb24Stride(LONG width)
{
    // Rows are padded to whole 32-bit units: width 101 needs 2424 bits, which rounds up to 76
    // units or 304 bytes. The 64-bit arithmetic keeps a large width from overflowing.
    int64_t stride = ((int64_t(width) * 24 + 31) / 32) * 4;
    return static_cast<LONG>(stride);
}

DWORD Rgb24ImageSize(LONG width, LONG height)
{
    // A negative height, meaning a top-down picture, counts by magnitude: 320 by -240 gives 960 *
    // 240 = 230400 bytes.
    int64_t size = std::llabs(int64_t(Rgb24Stride(width)) * int64_t(height));
    // A picture too large for the field cannot be described; 0 makes the samples variable.
    return size > int64_t(std::numeric_limits<DWORD>::max()) ? 0 : static_cast<DWORD>(size);
}

AM_MEDIA_TYPE MakeVideoGroupType(LONG width, LONG height)
{
    VIDEOINFOHEADER vih{};
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = 24;
    vih.bmiHeader.biCompression = BI_RGB;
    vih.bmiHeader.biSizeImage = Rgb24ImageSize(width, height);

    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_RGB24;
    mt.formattype = FORMAT_VideoInfo;
    mt.bTemporalCompression = FALSE;
    if (vih.bmiHeader.biSizeImage != 0) {
        mt.bFixedSizeSamples = TRUE;
        mt.lSampleSize = vih.bmiHeader.biSizeImage;
    } else {
        mt.bFixedSizeSamples = FALSE;
        mt.lSampleSize = 1;
    }
    SetMediaTypeFormat(mt, &vih, sizeof vih);
    return mt;
}

AM_MEDIA_TYPE MakeAudioGroupType()
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = GUID_NULL;
    mt.formattype = GUID_NULL;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = 1;
    return mt;
}

GUID GrabberVideoSubtype(int bitsPerPixel)
{
    switch (bitsPerPixel) {
        case 8:
            return MEDIASUBTYPE_RGB8;
        case 16:
            return MEDIASUBTYPE_RGB555;
        case 24:
            return MEDIASUBTYPE_RGB24;
        case 32:
            return MEDIASUBTYPE_RGB32;
        // AddPassThroughGrabbers treats this null value as a failure.
        default:
            return GUID_NULL;
    }
}

AM_MEDIA_TYPE MakeVideoGrabberType(const GUID& subtype)
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = subtype;
    // A null format type leaves the format open, so only the major type and subtype restrict the
    // connection.
    mt.formattype = GUID_NULL;
    return mt;
}

AM_MEDIA_TYPE MakeAudioGrabberType()
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.formattype = FORMAT_WaveFormatEx;
    return mt;
}
