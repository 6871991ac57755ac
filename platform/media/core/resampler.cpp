/*
 * Converts audio frames to one output format and cuts sample queues into frames of a fixed size. A
 * Resampler takes SetOutput first, then Prepare and Convert for each frame, and Convert with null
 * at the end to drain the context. A SampleFifo takes Open first, then writes and reads, with
 * `final` set once no more input will come. The two classes share no state, so the caller carries
 * samples between them. A channel layout may own heap memory, which is why layouts are released
 * before they are replaced.
 */
#include "media/core/resampler.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {

// The layout a frame's samples are read as.
void InputLayout(const AVFrame* frame, AVChannelLayout* layout)
{
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(layout, &frame->ch_layout);
    else
        av_channel_layout_default(layout, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 2);
}

// A frame for `samples` samples of this format, its buffers allocated.
AVFramePtr AudioFrame(AVSampleFormat format, const AVChannelLayout& layout, int rate, int samples)
{
    AVFramePtr frame = MakeFrame();
    if (!frame) return nullptr;
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    // av_frame_get_buffer works out the buffer sizes from the format, sample count and layout, so
    // all three are set before it.
    if (av_channel_layout_copy(&frame->ch_layout, &layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

}  // namespace

Resampler::~Resampler()
{
    av_channel_layout_uninit(&m_outLayout);
    av_channel_layout_uninit(&m_inLayout);
}

void Resampler::SetOutput(int rate, const AVChannelLayout& layout, AVSampleFormat format)
{
    Reset();
    m_outRate = rate;
    m_outFormat = format;
    av_channel_layout_uninit(&m_outLayout);
    av_channel_layout_copy(&m_outLayout, &layout);
}

void Resampler::Reset()
{
    m_context.reset();
    m_inRate = 0;
    m_inFormat = AV_SAMPLE_FMT_NONE;
    av_channel_layout_uninit(&m_inLayout);
}

bool Resampler::Differs(const AVFrame* frame) const
{
    if (!m_context || frame->sample_rate != m_inRate || frame->format != m_inFormat) return true;
    AVChannelLayout layout{};
    // Resolved the same way as in Prepare: an unspecified two-channel frame compares equal to the
    // default stereo layout stored there, so the context is not rebuilt for each such frame.
    InputLayout(frame, &layout);
    bool differs = av_channel_layout_compare(&layout, &m_inLayout) != 0;
    av_channel_layout_uninit(&layout);
    return differs;
}

HRESULT Resampler::Prepare(const AVFrame* frame)
{
    if (!frame) return E_POINTER;
    if (!Differs(frame)) return S_OK;
    Reset();
    AVChannelLayout layout{};
    InputLayout(frame, &layout);
    SwrContext* swr = nullptr;
    int err = swr_alloc_set_opts2(&swr, &m_outLayout, m_outFormat, m_outRate, &layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // Owned before the checks, so a context that was allocated but refused by swr_init is freed on
    // return.
    SwrContextPtr owned(swr);
    if (err < 0 || !swr || swr_init(swr) < 0) {
        av_channel_layout_uninit(&layout);
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_context = std::move(owned);
    m_inRate = frame->sample_rate;
    m_inFormat = static_cast<AVSampleFormat>(frame->format);
    m_inLayout = layout;  // takes over what InputLayout allocated
    return S_OK;
}

HRESULT Resampler::Convert(const AVFrame* frame, AVFramePtr* out)
{
    if (!out) return E_POINTER;
    out->reset();
    // Draining with no context is a success with no output, while a frame without a successful
    // Prepare before it is an error.
    if (!m_context) return frame ? E_FAIL : S_OK;
    int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that counts samples still buffered in the context as well as the new input.
    int capacity = swr_get_out_samples(m_context.get(), inSamples);
    if (capacity < 0) return E_FAIL;
    if (capacity == 0 && !frame) return S_OK;  // nothing held
    // At least one sample, because av_frame_get_buffer rejects an audio frame of zero samples.
    AVFramePtr converted = AudioFrame(m_outFormat, m_outLayout, m_outRate, std::max(capacity, 1));
    if (!converted) return E_OUTOFMEMORY;
    int got = swr_convert(m_context.get(), converted->extended_data, converted->nb_samples,
                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (got < 0) return E_FAIL;
    // Not a failure: the context can keep input back until later samples arrive, and *out stays
    // null.
    if (got == 0) return S_OK;
    converted->nb_samples = got;
    *out = std::move(converted);
    return S_OK;
}

SampleFifo::~SampleFifo()
{
    av_channel_layout_uninit(&m_layout);
}

HRESULT SampleFifo::Open(AVSampleFormat format, const AVChannelLayout& layout, int rate, int frameSize)
{
    m_format = format;
    m_rate = rate;
    // A size of zero or less becomes 1, so Read makes progress whenever a sample is queued.
    m_frameSize = frameSize > 0 ? frameSize : 1;
    av_channel_layout_uninit(&m_layout);
    if (av_channel_layout_copy(&m_layout, &layout) < 0) return E_OUTOFMEMORY;
    // Room for two frames is just the start; av_audio_fifo_write enlarges the FIFO when more is
    // queued.
    m_fifo.reset(av_audio_fifo_alloc(format, layout.nb_channels, m_frameSize * 2));
    return m_fifo ? S_OK : E_OUTOFMEMORY;
}

int SampleFifo::Size() const
{
    return m_fifo ? av_audio_fifo_size(m_fifo.get()) : 0;
}

HRESULT SampleFifo::Write(const uint8_t* const* data, int count, int offset)
{
    if (!m_fifo) return E_UNEXPECTED;
    if (count <= 0) return S_OK;
    bool planar = av_sample_fmt_is_planar(m_format);
    int planes = planar ? m_layout.nb_channels : 1;
    // Bytes from one sample to the next within a plane. 16-bit stereo has one plane and stride 4
    // when interleaved, two planes and stride 2 when planar, so offset 100 begins at byte 400 or
    // 200.
    int stride = av_get_bytes_per_sample(m_format) * (planar ? 1 : m_layout.nb_channels);
    std::vector<void*> planesAt(static_cast<size_t>(planes));
    for (int p = 0; p < planes; ++p) planesAt[p] = const_cast<uint8_t*>(data[p]) + ptrdiff_t(offset) * stride;
    return av_audio_fifo_write(m_fifo.get(), planesAt.data(), count) < count ? E_OUTOFMEMORY : S_OK;
}

HRESULT SampleFifo::WriteSilence(int count)
{
    if (count <= 0) return S_OK;
    bool planar = av_sample_fmt_is_planar(m_format);
    int planes = planar ? m_layout.nb_channels : 1;
    size_t planeBytes = size_t(count) * size_t(av_get_bytes_per_sample(m_format)) * (planar ? 1 : m_layout.nb_channels);
    if (m_silence.size() < planeBytes) {
        // Silence is not always zero (unsigned 8-bit samples): libavutil fills it.
        m_silence.assign(planeBytes, 0);
        uint8_t* one[1] = {m_silence.data()};
        // Filled as a single channel, so one pointer is enough for planar formats too. Interleaved
        // data then counts each channel's samples: 480 samples of stereo are 960 here.
        av_samples_set_silence(one, 0, planar ? count : count * m_layout.nb_channels, 1, m_format);
    }
    // Each plane points at the same silent bytes, which works because Write only reads from them.
    std::vector<const uint8_t*> data(size_t(planes), m_silence.data());
    return Write(data.data(), count);
}

HRESULT SampleFifo::Read(bool final, bool shortLast, AVFramePtr* frame, int* taken)
{
    if (!frame || !taken) return E_POINTER;
    frame->reset();
    *taken = 0;
    int queued = Size();
    if (queued <= 0 || (queued < m_frameSize && !final)) return S_OK;
    int take = std::min(queued, m_frameSize);
    // With a frame size of 1152 and 500 samples queued at the end, `shortLast` gives a frame of
    // 500. Otherwise the frame has 1152 samples, the last 652 silent, and *taken is still 500.
    int samples = take < m_frameSize && !shortLast ? m_frameSize : take;
    AVFramePtr out = AudioFrame(m_format, m_layout, m_rate, samples);
    if (!out) return E_OUTOFMEMORY;
    if (samples > take)
        av_samples_set_silence(out->extended_data, take, samples - take, m_layout.nb_channels, m_format);
    if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(out->extended_data), take) < take) return E_FAIL;
    *frame = std::move(out);
    *taken = take;
    return S_OK;
}
