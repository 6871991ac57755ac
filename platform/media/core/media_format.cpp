/*
 * Reads media types into FFmpeg terms and writes pixel shapes back. One table, kFormats, serves
 * both directions between subtypes and pixel formats, and ReadUncompressedVideoType accepts only
 * subtypes found there. The readers check a type completely before filling in their result, so a
 * false return leaves the caller's struct untouched. The aspect functions treat the header's two
 * resolution fields as a fraction, with zeros for "not stated".
 */
#include "media/core/media_format.h"

#include <cmath>

namespace {
struct SubtypeFormat {
    const GUID* subtype;
    AVPixelFormat format;
};
// Order matters for the way back: YUV420P occurs twice and the first match wins, so it becomes
// I420, never IYUV.
const SubtypeFormat kFormats[] = {
    {&MEDIASUBTYPE_RGB24, AV_PIX_FMT_BGR24},     {&MEDIASUBTYPE_RGB32, AV_PIX_FMT_BGR0},
    {&MEDIASUBTYPE_RGB555, AV_PIX_FMT_RGB555LE}, {&MEDIASUBTYPE_RGB565, AV_PIX_FMT_RGB565LE},
    {&MEDIASUBTYPE_RGB8, AV_PIX_FMT_PAL8},       {&MEDIASUBTYPE_YUY2, AV_PIX_FMT_YUYV422},
    {&MEDIASUBTYPE_I420, AV_PIX_FMT_YUV420P},    {&MEDIASUBTYPE_IYUV, AV_PIX_FMT_YUV420P},
};
}  // namespace

AVPixelFormat PixelFormatFromSubtype(const GUID& subtype)
{
    for (const auto& f : kFormats)
        if (*f.subtype == subtype) return f.format;
    return AV_PIX_FMT_NONE;
}

GUID SubtypeFromPixelFormat(AVPixelFormat format)
{
    // One way only: RGB32 reads back as BGR0, so the alpha channel has no meaning after a round
    // trip.
    if (format == AV_PIX_FMT_BGRA) return MEDIASUBTYPE_RGB32;
    for (const auto& f : kFormats)
        if (f.format == format) return *f.subtype;
    return GUID_NULL;
}

AVPixelFormat ToAVPixelFormat(MediaPixelFormat format)
{
    switch (format) {
        case MediaPixelFormat::Yuv420p:
            return AV_PIX_FMT_YUV420P;
        case MediaPixelFormat::Default:
            break;
    }
    return AV_PIX_FMT_NONE;
}

AVRational FrameRateFromAvgTimePerFrame(REFERENCE_TIME avgTimePerFrame)
{
    if (avgTimePerFrame <= 0) return AVRational{25, 1};
    double fps = double(UNITS) / double(avgTimePerFrame);
    // 333667 lies a third of a unit from the 30000/1001 frame time (333666.67) and snaps to it;
    // 400000 is near none of the three and goes on to av_d2q, giving 25/1.
    const AVRational exact[] = {{24000, 1001}, {30000, 1001}, {60000, 1001}};
    for (AVRational r : exact) {
        double v = av_q2d(r);
        // AvgTimePerFrame is whole 100 ns units: within one unit of the exact frame time.
        if (std::fabs(double(UNITS) / v - double(avgTimePerFrame)) <= 1.0) return r;
    }
    AVRational r = av_d2q(fps, 65535);
    if (r.num <= 0 || r.den <= 0) return AVRational{25, 1};
    return r;
}

REFERENCE_TIME AvgTimePerFrameFromRate(double framesPerSecond)
{
    // Written as a negated test so that NaN gives 0 too.
    if (!(framesPerSecond > 0)) return 0;
    return static_cast<REFERENCE_TIME>(std::llround(double(UNITS) / framesPerSecond));
}

bool ReadUncompressedVideoType(const AM_MEDIA_TYPE& mt, VideoTypeFacts* facts)
{
    if (!(mt.majortype == MEDIATYPE_Video)) return false;
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih) return false;
    AVPixelFormat format = PixelFormatFromSubtype(mt.subtype);
    if (format == AV_PIX_FMT_NONE) return false;
    const BITMAPINFOHEADER& bmi = vih->bmiHeader;
    // The lower bound on biHeight also makes the negation below free of overflow.
    if (bmi.biWidth <= 0 || bmi.biHeight == 0 || bmi.biWidth > 16384 || bmi.biHeight > 16384 || bmi.biHeight < -16384)
        return false;
    // Only RGB uses the sign of biHeight for row order. The YUV subtypes are FourCC GUIDs and the
    // RGB ones are not, which is how they are told apart here.
    bool rgb = VideoSubtypeBitCount(mt.subtype) != 0 && !IsFourccSubtype(mt.subtype);
    if (!rgb && bmi.biHeight < 0) return false;  // YUV pictures are always top-down
    // A bit count of 0 passes as not stated; otherwise it must match the subtype, such as 12 for
    // I420.
    if (bmi.biBitCount != 0 && bmi.biBitCount != VideoSubtypeBitCount(mt.subtype)) return false;
    if (facts) {
        facts->width = bmi.biWidth;
        facts->height = bmi.biHeight < 0 ? -bmi.biHeight : bmi.biHeight;
        facts->format = format;
        facts->avgTimePerFrame = vih->AvgTimePerFrame;
    }
    return true;
}

bool ReadPcm16Type(const AM_MEDIA_TYPE& mt, PcmTypeFacts* facts)
{
    if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.subtype == MEDIASUBTYPE_PCM)) return false;
    const WAVEFORMATEX* wfx = MediaTypeWaveFormat(mt);
    if (!wfx || wfx->wFormatTag != WAVE_FORMAT_PCM || wfx->wBitsPerSample != 16) return false;
    if (wfx->nChannels < 1 || wfx->nChannels > 8) return false;
    if (wfx->nSamplesPerSec < 1000 || wfx->nSamplesPerSec > 192000) return false;
    // Two bytes per channel with no padding: stereo must have a block of 4.
    if (wfx->nBlockAlign != wfx->nChannels * 2) return false;
    if (facts) {
        facts->samplesPerSec = static_cast<int>(wfx->nSamplesPerSec);
        facts->channels = wfx->nChannels;
    }
    return true;
}

AVRational VideoTypeSampleAspect(const AM_MEDIA_TYPE& mt)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih || vih->bmiHeader.biXPelsPerMeter <= 0 || vih->bmiHeader.biYPelsPerMeter <= 0) return AVRational{0, 1};
    AVRational sar;
    // Y over X, since denser pixels across are narrower: X 15 and Y 16 give 16/15, a pixel wider
    // than it is tall.
    av_reduce(&sar.num, &sar.den, vih->bmiHeader.biYPelsPerMeter, vih->bmiHeader.biXPelsPerMeter, 65535);
    return sar;
}

void SetVideoTypeSampleAspect(AM_MEDIA_TYPE* mt, AVRational sar)
{
    // MediaTypeVideoInfo also proves the block is large enough for the writes below.
    if (!mt || !MediaTypeVideoInfo(*mt)) return;
    AVRational reduced{0, 1};
    if (sar.num > 0 && sar.den > 0) av_reduce(&reduced.num, &reduced.den, sar.num, sar.den, 65535);
    // The bitmap header sits at the same place in every video block, extra bytes after it.
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat.data());
    // The denominator goes to X, mirroring VideoTypeSampleAspect: 16/15 is stored as X 15, Y 16.
    // Both fields are zeroed together when there is no shape.
    vih->bmiHeader.biXPelsPerMeter = reduced.num > 0 ? reduced.den : 0;
    vih->bmiHeader.biYPelsPerMeter = reduced.num > 0 ? reduced.num : 0;
}

AVRational SampleAspectKeepingDisplay(const AM_MEDIA_TYPE& source, int width, int height)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(source);
    if (!vih || width <= 0 || height <= 0) return AVRational{0, 1};
    int64_t sw = vih->bmiHeader.biWidth,
            sh = vih->bmiHeader.biHeight < 0 ? -int64_t(vih->bmiHeader.biHeight) : int64_t(vih->bmiHeader.biHeight);
    if (sw <= 0 || sh <= 0) return AVRational{0, 1};
    AVRational sar = VideoTypeSampleAspect(source);
    if (sar.num <= 0) sar = AVRational{1, 1};
    // display = sw × sar / sh; the output's pixel = display × height / width.
    AVRational out;
    // A 720×576 source with 16/15 pixels, stretched to 640×480, gives (720·16·480) / (576·15·640)
    // = 1/1. The size changed, so that is returned as an explicit 1/1. The 64-bit sizes keep these
    // products from overflowing an int.
    av_reduce(&out.num, &out.den, sw * sar.num * height, sh * sar.den * width, 65535);
    if (out.num == out.den && sw == width && sh == height) return AVRational{0, 1};
    return out;
}
