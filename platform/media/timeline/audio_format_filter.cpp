/*
 * Fits one clip's decoded sound into a time range as 16-bit PCM, filling gaps with silence.
 * Positions are sample numbers from the start of the range: m_next is where the next converted
 * sample belongs, m_written how many have gone out. Transform resamples a frame and passes it to
 * Place, which trims it to the clip's window and sends it; EndOfInput drains the resampler and
 * ends the stream. RestartStream must run before either, since it sets these counters and the
 * resampler's output.
 */
#include "media/timeline/audio_format_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/core/media_module.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace {
constexpr size_t kQueuedFrames = 16;
constexpr int kFrameSamples = 4096;  // silence comes in pieces of this size
}  // namespace

AudioFormatFilter::AudioFormatFilter()
    : TransformFilter(GUID_NULL, u"Audio Format", {.queued = kQueuedFrames, .outputFollowsInput = false})
{
}

HRESULT AudioFormatFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Audio && MediaTypeWaveFormat(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioFormatFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    return MediaTypesEqual(mt, OutputType()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioFormatFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0) return S_FALSE;
    *mt = OutputType();
    return S_OK;
}

ComModule& AudioFormatFilter::Module()
{
    return MediaModule();
}

void* AudioFormatFilter::GetInterface(REFIID riid)
{
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
    return nullptr;
}

AM_MEDIA_TYPE AudioFormatFilter::OutputType() const
{
    // The 16 bits must match AV_SAMPLE_FMT_S16 in RestartStream, NewFrame and the copying code.
    return MakePcmType(DWORD(m_timing.sampleRate), WORD(m_timing.channels), 16);
}

void AudioFormatFilter::RestartStream()
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, m_timing.channels);
    m_resampler.SetOutput(m_timing.sampleRate, layout, AV_SAMPLE_FMT_S16);
    av_channel_layout_uninit(&layout);
    m_total = SampleCount(m_timing.range.Length(), m_timing.sampleRate);
    m_written = 0;
    // -1 means no frame has been placed yet, so the first one sets the position from its own time.
    m_next = -1;
    m_done = false;
    SetPosition(0);
}

HRESULT AudioFormatFilter::StartStreaming()
{
    RestartStream();
    return S_OK;
}

void AudioFormatFilter::StopStreaming()
{
    m_resampler.Reset();
}

// First sample of the clip within the range, clamped to 0 .. m_total. At 48000 Hz, a range from 1
// s and a clip from 3 s give 96000; a clip from 0.5 s begins before the range and gives 0. Without
// a clip both window ends are m_total, an empty window.
int64_t AudioFormatFilter::WindowStart() const
{
    if (!m_timing.hasClip) return m_total;
    return std::clamp<int64_t>(SampleAt(m_timing.clip.timelineStart - m_timing.range.start, m_timing.sampleRate), 0,
                               m_total);
}

int64_t AudioFormatFilter::WindowEnd() const
{
    if (!m_timing.hasClip) return m_total;
    return std::clamp<int64_t>(SampleAt(m_timing.clip.timelineStop - m_timing.range.start, m_timing.sampleRate), 0,
                               m_total);
}

AVFramePtr AudioFormatFilter::NewFrame(int samples)
{
    AVFramePtr f = MakeFrame();
    if (!f) return nullptr;
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = m_timing.sampleRate;
    av_channel_layout_default(&f->ch_layout, m_timing.channels);
    // av_frame_get_buffer refuses an audio frame of 0 samples.
    f->nb_samples = std::max(samples, 1);
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    return f;
}

FlowResult AudioFormatFilter::Send(AVFramePtr frame)
{
    // Both times come from the running count, not from added durations, so rounding does not build
    // up and each stop is the next start.
    REFERENCE_TIME start = SampleTime(m_written, m_timing.sampleRate);
    m_written += frame->nb_samples;
    REFERENCE_TIME stop = SampleTime(m_written, m_timing.sampleRate);
    FlowResult result = Output().Send(MediaSample::FromFrame(frame.get(), start, stop));
    if (result == FlowResult::Ok) SetPosition(stop);
    return result;
}

// A count of 0 or less sends nothing. 10000 samples go out as 4096, 4096 and 1808.
FlowResult AudioFormatFilter::Silence(int64_t count)
{
    while (count > 0) {
        int n = int(std::min<int64_t>(count, kFrameSamples));
        AVFramePtr f = NewFrame(n);
        if (!f) {
            SetLastError(E_OUTOFMEMORY);
            return FlowResult::Error;
        }
        f->nb_samples = n;
        av_samples_set_silence(f->data, 0, n, m_timing.channels, AV_SAMPLE_FMT_S16);
        FlowResult result = Send(std::move(f));
        if (result != FlowResult::Ok) return result;
        count -= n;
    }
    return FlowResult::Ok;
}

FlowResult AudioFormatFilter::Finish(bool pad)
{
    // Set before anything is sent, so later input is turned away even when the padding fails.
    m_done = true;
    FlowResult result = pad ? Silence(m_total - m_written) : FlowResult::Ok;
    if (result != FlowResult::Ok) return result;
    return Output().SendEndOfStream();
}

// Example: position 1000, 1024 samples, window from 1200 to beyond 2024, nothing written. Then
// from is 1200 and to is 2024, so 1200 samples of silence go out, followed by 824 samples copied
// from offset 200. Reaching the window's end also ends the stream, and EndOfStream tells the
// caller so.
FlowResult AudioFormatFilter::Place(AVFramePtr converted, int64_t position)
{
    int64_t count = converted->nb_samples;
    int64_t windowEnd = WindowEnd();
    int64_t from = std::max({position, WindowStart(), m_written});
    int64_t to = std::min(position + count, windowEnd);
    if (from < to) {
        FlowResult result = Silence(from - m_written);  // a gap before these samples
        if (result != FlowResult::Ok) return result;
        if (from == position && to == position + count) {
            result = Send(std::move(converted));
        } else {
            // Part of the frame lies outside the clip or was already covered.
            AVFramePtr part = NewFrame(int(to - from));
            if (!part) {
                SetLastError(E_OUTOFMEMORY);
                return FlowResult::Error;
            }
            part->nb_samples = int(to - from);
            av_samples_copy(part->data, converted->data, 0, int(from - position), part->nb_samples, m_timing.channels,
                            AV_SAMPLE_FMT_S16);
            result = Send(std::move(part));
        }
        if (result != FlowResult::Ok) return result;
    }
    if (m_written >= windowEnd || position >= windowEnd) {
        FlowResult result = Finish();
        return result == FlowResult::Ok ? FlowResult::EndOfStream : result;
    }
    return FlowResult::Ok;
}

FlowResult AudioFormatFilter::Transform(const MediaSample& sample)
{
    if (m_done) return FlowResult::EndOfStream;
    const AVFrame* frame = sample.Frame();
    if (!frame || frame->nb_samples <= 0 || frame->sample_rate <= 0) {
        SetLastError(VFW_E_INVALIDMEDIATYPE);
        return FlowResult::Error;
    }
    if (!m_timing.hasClip) return FlowResult::Ok;  // the group is silence
    HRESULT hr = m_resampler.Prepare(frame);
    if (FAILED(hr)) {
        SetLastError(hr);
        return FlowResult::Error;
    }
    REFERENCE_TIME t = m_timing.clip.TimelineTimeAt(sample.Start()) - m_timing.range.start;
    // At 48000 Hz the limit below is 2400 samples: a frame at 50000 with m_next at 49000 stays at
    // 49000; with m_next at 47000 it moves to 50000.
    int64_t position = av_rescale(t, m_timing.sampleRate, UNITS);
    // Follow the source's times, but not their jitter: only a jump of more than 50 ms moves
    // the sound (leaving silence, or dropping what overlaps).
    if (m_next < 0 || std::llabs(position - m_next) > m_timing.sampleRate / 20) m_next = position;
    AVFramePtr out;
    hr = m_resampler.Convert(frame, &out);
    if (FAILED(hr)) {
        SetLastError(hr == E_OUTOFMEMORY ? hr : VFW_E_TYPE_NOT_ACCEPTED);
        return FlowResult::Error;
    }
    // The resampler may keep the samples for later; m_next then stays where it is.
    if (!out) return FlowResult::Ok;
    int64_t at = m_next;
    // Moving on by the converted length joins the next frame without a gap.
    m_next += out->nb_samples;
    return Place(std::move(out), at);
}

FlowResult AudioFormatFilter::EndOfInput()
{
    if (m_done) return FlowResult::EndOfStream;
    AVFramePtr out;
    // A null frame asks for the samples still held in the resampler. A negative m_next means no
    // frame got that far, so there is no position to place them at.
    if (m_resampler.Active() && m_next >= 0 && SUCCEEDED(m_resampler.Convert(nullptr, &out)) && out) {
        int64_t at = m_next;
        m_next += out->nb_samples;
        FlowResult result = Place(std::move(out), at);
        if (result == FlowResult::EndOfStream) return FlowResult::Ok;  // that finished the group
        if (result != FlowResult::Ok) return result;
    }
    // The source's last sample ends the group; only a source that gave nothing is silence.
    return Finish(m_next < 0 || m_written == 0);
}

HRESULT AudioFormatFilter::GetDuration(LONGLONG* duration)
{
    if (!duration) return E_POINTER;
    *duration = m_timing.range.Length();
    return S_OK;
}
