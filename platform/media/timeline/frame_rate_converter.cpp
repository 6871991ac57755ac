/*
 * Turns source frames into numbered pictures on a fixed grid, settling a picture only when a later
 * frame or the end of input shows which frame belongs to it. Transform holds the newest frame in
 * m_current and fills the pictures it has passed; EndOfInput fills what remains. Both send through
 * Show, which advances m_next, the position in the grid, and sets m_done when the stream stops.
 * RestartStream derives the picture count and tolerance from m_timing, so the timing must be set
 * before streaming starts.
 */
#include "media/timeline/frame_rate_converter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "media/core/media_format.h"
#include "media/core/media_module.h"
#include "media/pipeline/transcode_rules.h"

FrameRateConverterFilter::FrameRateConverterFilter()
    : TransformFilter(GUID_NULL, u"Frame Rate Converter", {.queued = kQueuedPictures})
{
}

ComModule& FrameRateConverterFilter::Module()
{
    return MediaModule();
}

HRESULT FrameRateConverterFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Video && MediaTypeVideoInfo(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FrameRateConverterFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0 || !Input().IsConnected()) return S_FALSE;
    AM_MEDIA_TYPE t = Input().CurrentType();
    VIDEOINFOHEADER vih = *MediaTypeVideoInfo(t);
    vih.AvgTimePerFrame = GroupFrameTime(m_timing.rate);
    std::vector<uint8_t> block = t.pbFormat;
    // Only the VIDEOINFOHEADER at the front is overwritten; bytes that follow it in the input's
    // format block are carried over.
    std::memcpy(block.data(), &vih, sizeof vih);
    SetMediaTypeFormat(t, block.data(), block.size());
    *mt = std::move(t);
    return S_OK;
}

HRESULT FrameRateConverterFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    AM_MEDIA_TYPE ours;
    if (GetOutputType(0, &ours) != S_OK) return VFW_E_NOT_CONNECTED;
    return MediaTypesEqual(ours, mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void FrameRateConverterFilter::RestartStream()
{
    m_next = 0;
    m_count = PictureCount(m_timing.range.Length(), m_timing.rate);
    double tolerance = FrameMatchTolerance(m_timing.rate, m_timing.sourceRate);
    m_tolerance = REFERENCE_TIME(tolerance * UNITS);
    m_current.reset();
    m_sourceEnd = 0;
    m_done = false;
}

HRESULT FrameRateConverterFilter::StartStreaming()
{
    RestartStream();
    return S_OK;
}

void FrameRateConverterFilter::StopStreaming()
{
    m_current.reset();
    m_black.reset();
}

REFERENCE_TIME FrameRateConverterFilter::TimelineTimeOf(int64_t picture) const
{
    return m_timing.range.start + PictureTime(picture, m_timing.rate);
}

// Builds the black picture on first use and keeps it until StopStreaming. Its size comes from the
// input type (a negative height is made positive), else from the timing, else 16 for a side that
// is not positive. Null means the frame could not be made, which Show turns into an error.
const AVFrame* FrameRateConverterFilter::Black()
{
    if (m_black) return m_black.get();
    int width = m_timing.width, height = m_timing.height;
    if (const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(Input().CurrentType())) {
        if (vih->bmiHeader.biWidth > 0 && vih->bmiHeader.biHeight != 0) {
            width = vih->bmiHeader.biWidth;
            height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
        }
    }
    m_black = MakeFrame();
    if (!m_black) return nullptr;
    m_black->format = AV_PIX_FMT_BGR24;
    m_black->width = width > 0 ? width : 16;
    m_black->height = height > 0 ? height : 16;
    if (av_frame_get_buffer(m_black.get(), 0) < 0) {
        m_black.reset();
        return nullptr;
    }
    for (int y = 0; y < m_black->height; ++y)
        std::memset(m_black->data[0] + ptrdiff_t(y) * m_black->linesize[0], 0, size_t(m_black->width) * 3);
    return m_black.get();
}

bool FrameRateConverterFilter::Show(const AVFrame* frame, FlowResult* result)
{
    if (!frame) {
        SetLastError(E_OUTOFMEMORY);
        *result = FlowResult::Error;
        return false;
    }
    // The stop time is the next picture's start, so rounding leaves no gaps: at 15/1 picture 1
    // runs from 666667 to 1333333, where picture 2 begins.
    MediaSample sample =
        MediaSample::FromFrame(frame, PictureTime(m_next, m_timing.rate), PictureTime(m_next + 1, m_timing.rate));
    ++m_next;
    *result = Output().Send(sample);
    if (*result != FlowResult::Ok) {
        m_done = true;
        return false;
    }
    if (m_next >= m_count) {
        m_done = true;
        Output().SendEndOfStream();
        *result = FlowResult::EndOfStream;
        return false;
    }
    return true;
}

FlowResult FrameRateConverterFilter::Transform(const MediaSample& sample)
{
    if (m_done) return FlowResult::EndOfStream;
    if (!sample.Frame()) {
        SetLastError(VFW_E_INVALIDMEDIATYPE);
        return FlowResult::Error;
    }
    if (m_count == 0) return EndOfInput();
    FlowResult result = FlowResult::Ok;
    // Every picture this frame comes too late for is decided now.
    while (m_next < m_count) {
        REFERENCE_TIME t = TimelineTimeOf(m_next);
        if (!m_timing.hasClip || !m_timing.clip.Covers(t)) {
            if (!Show(Black(), &result)) return result;
            continue;
        }
        // A frame already due here is only held, as a later one may be due too. With 30 fps into
        // 15 and a tolerance of 16.7 ms, the frame at 66.7 ms waits at picture 1; the next, at 100
        // ms, is past 83.3 ms, so picture 1 shows the held frame. The frame at 33.3 ms was
        // replaced unseen.
        if (sample.Start() <= m_timing.clip.MediaTimeAt(t) + m_tolerance) break;
        if (!Show(m_current ? m_current.get() : sample.Frame(), &result)) return result;
    }
    AVFramePtr frame = MakeFrame();
    if (!frame || av_frame_ref(frame.get(), sample.Frame()) < 0) {
        SetLastError(E_OUTOFMEMORY);
        return FlowResult::Error;
    }
    m_current = std::move(frame);
    if (m_timing.hasClip) m_sourceEnd = std::max(m_sourceEnd, m_timing.clip.TimelineTimeAt(sample.Stop()));
    return FlowResult::Ok;
}

FlowResult FrameRateConverterFilter::EndOfInput()
{
    if (m_done) return FlowResult::EndOfStream;
    FlowResult result = FlowResult::Ok;
    // The source ended: the last frame holds to its own end, black outside the clip. A picture
    // that would start (within the tolerance) at or past the last frame's end is not shown.
    while (m_next < m_count) {
        REFERENCE_TIME t = TimelineTimeOf(m_next);
        bool inClip = m_timing.hasClip && m_timing.clip.Covers(t) && m_current;
        // At 25 fps with a 20 ms tolerance and a source ending at 2 s, picture 49 (1.96 s) is
        // shown and picture 50 (2 s) ends the loop, together with any black that would have
        // followed the clip.
        if (inClip && t + m_tolerance >= m_sourceEnd) break;
        // EndOfStream from Show is a normal finish here, so the caller gets Ok.
        if (!Show(inClip ? m_current.get() : Black(), &result))
            return result == FlowResult::EndOfStream ? FlowResult::Ok : result;
    }
    m_done = true;
    return Output().SendEndOfStream();
}
