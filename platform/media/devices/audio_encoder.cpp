#include "media/devices/audio_encoder.h"

#include <map>
#include <mutex>

#include "media/devices/video_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

AVSampleFormat ChooseSampleFormat(const AVCodec* codec)
{
    const AVSampleFormat* list = codec->sample_fmts;
    if (!list) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    return list[0];
}

bool RateSupported(const AVCodec* codec, int rate)
{
    if (!codec->supported_samplerates) return true;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

// A PCM-family frame's layout; an unspecified one is read as the default for its count.
void LayoutOf(const AVFrame* frame, AVChannelLayout* layout)
{
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(layout, &frame->ch_layout);
    else
        av_channel_layout_default(layout, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 2);
}

}  // namespace

AudioEncoder::~AudioEncoder()
{
    av_channel_layout_uninit(&m_inLayout);
}

HRESULT AudioEncoder::Open(const CompressorDescriptor& descriptor, const std::vector<int32_t>& settings,
                           const AudioCapability& capability, std::unique_ptr<AudioEncoder>* out)
{
    if (!out) return E_POINTER;
    out->reset();
    if (descriptor.kind != CompressorKind::Audio) return E_INVALIDARG;
    const AVCodec* codec = avcodec_find_encoder_by_name(descriptor.encoderName);
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    if (capability.channels < 1 || !RateSupported(codec, int(capability.samplesPerSec))) return VFW_E_TYPE_NOT_ACCEPTED;

    std::unique_ptr<AudioEncoder> enc(new AudioEncoder());
    enc->m_descriptor = &descriptor;
    enc->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = enc->m_context.get();
    if (!c) return E_OUTOFMEMORY;
    c->sample_rate = int(capability.samplesPerSec);
    av_channel_layout_default(&c->ch_layout, capability.channels);
    c->sample_fmt = ChooseSampleFormat(codec);
    c->time_base = AVRational{1, c->sample_rate};
    if (capability.bitRate) c->bit_rate = capability.bitRate;
    c->codec_tag = descriptor.formatTag;
    for (size_t i = 0; i < descriptor.settings.size() && i < settings.size(); ++i)
        ApplyCompressorSetting(c, descriptor.settings[i], settings[i]);

    int err = avcodec_open2(c, codec, nullptr);
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_TYPE_NOT_ACCEPTED;
    enc->m_frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    enc->m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, enc->m_frameSize * 2));
    if (!enc->m_fifo) return E_OUTOFMEMORY;
    *out = std::move(enc);
    return S_OK;
}

void AudioEncoder::OutputFormat(WAVEFORMATEX* wfx, std::vector<uint8_t>* extra) const
{
    const AVCodecContext* c = m_context.get();
    WAVEFORMATEX w;
    w.wFormatTag = m_descriptor->formatTag;
    w.nChannels = static_cast<WORD>(c->ch_layout.nb_channels);
    w.nSamplesPerSec = static_cast<DWORD>(c->sample_rate);
    w.nBlockAlign = static_cast<WORD>(c->block_align > 0 ? c->block_align : 1);
    int bits = c->bits_per_coded_sample > 0 ? c->bits_per_coded_sample : av_get_bits_per_sample(c->codec_id);
    w.wBitsPerSample = static_cast<WORD>(bits);
    if (c->bit_rate > 0 && c->frame_size > 0 && av_get_bits_per_sample(c->codec_id) == 0) {
        // Bitrate codecs (MPEG audio, AC-3): the rate they were opened with.
        w.nAvgBytesPerSec = static_cast<DWORD>(c->bit_rate / 8);
    } else if (c->frame_size > 0 && c->block_align > 0) {
        // Block codecs (ADPCM, GSM): one block per frame of samples.
        w.nAvgBytesPerSec =
            static_cast<DWORD>((int64_t(c->sample_rate) * c->block_align + c->frame_size / 2) / c->frame_size);
    } else {
        // Sample codecs (PCM, A-law, u-law).
        w.nAvgBytesPerSec = static_cast<DWORD>(c->sample_rate) * w.nBlockAlign;
    }
    if (wfx) *wfx = w;
    if (extra) {
        extra->clear();
        if (c->extradata && c->extradata_size > 0) {
            extra->assign(c->extradata, c->extradata + c->extradata_size);
        } else if ((c->codec_id == AV_CODEC_ID_ADPCM_IMA_WAV || c->codec_id == AV_CODEC_ID_GSM_MS) &&
                   c->frame_size > 0) {
            // These formats' wave headers carry the samples per block (wSamplesPerBlock).
            extra->push_back(static_cast<uint8_t>(c->frame_size & 0xFF));
            extra->push_back(static_cast<uint8_t>((c->frame_size >> 8) & 0xFF));
        }
    }
}

HRESULT AudioEncoder::EnsureResampler(const AVFrame* pcm)
{
    AVChannelLayout layout{};
    LayoutOf(pcm, &layout);
    bool same = m_resampler && m_inRate == pcm->sample_rate && m_inFormat == pcm->format &&
                av_channel_layout_compare(&layout, &m_inLayout) == 0;
    if (same) {
        av_channel_layout_uninit(&layout);
        return S_OK;
    }
    SwrContext* swr = nullptr;
    AVCodecContext* c = m_context.get();
    int err = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &layout,
                                  static_cast<AVSampleFormat>(pcm->format), pcm->sample_rate, 0, nullptr);
    SwrContextPtr owned(swr);
    if (err < 0 || !swr || swr_init(swr) < 0) {
        av_channel_layout_uninit(&layout);
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_resampler = std::move(owned);
    m_inRate = pcm->sample_rate;
    m_inFormat = static_cast<AVSampleFormat>(pcm->format);
    av_channel_layout_uninit(&m_inLayout);
    m_inLayout = layout;  // takes over what LayoutOf allocated
    return S_OK;
}

HRESULT AudioEncoder::Encode(const AVFrame* pcm, std::vector<AVPacketPtr>* packets)
{
    if (!pcm || !packets) return E_POINTER;
    if (m_flushed) return VFW_E_WRONG_STATE;
    if (pcm->nb_samples <= 0) return S_OK;
    m_started = true;
    if (pcm->sample_rate <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = EnsureResampler(pcm);
    if (FAILED(hr)) return hr;
    AVCodecContext* c = m_context.get();
    int capacity = swr_get_out_samples(m_resampler.get(), pcm->nb_samples);
    if (capacity < 0) return E_FAIL;
    AVFramePtr converted = MakeFrame();
    if (!converted) return E_OUTOFMEMORY;
    converted->format = c->sample_fmt;
    converted->sample_rate = c->sample_rate;
    converted->nb_samples = capacity > 0 ? capacity : 1;
    if (av_channel_layout_copy(&converted->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(converted.get(), 0) < 0)
        return E_OUTOFMEMORY;
    int got = swr_convert(m_resampler.get(), converted->extended_data, converted->nb_samples,
                          const_cast<const uint8_t**>(pcm->extended_data), pcm->nb_samples);
    if (got < 0) return E_FAIL;
    if (got > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted->extended_data), got) < got)
        return E_OUTOFMEMORY;
    return EncodeQueued(false, packets);
}

HRESULT AudioEncoder::EncodeQueued(bool final, std::vector<AVPacketPtr>* packets)
{
    AVCodecContext* c = m_context.get();
    bool variable = (c->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME)) ||
                    c->frame_size == 0;
    for (;;) {
        int queued = av_audio_fifo_size(m_fifo.get());
        if (queued <= 0) return S_OK;
        if (queued < m_frameSize && !final) return S_OK;
        int take = queued < m_frameSize ? queued : m_frameSize;
        int frameSamples = (take < m_frameSize && !variable) ? m_frameSize : take;
        AVFramePtr frame = MakeFrame();
        if (!frame) return E_OUTOFMEMORY;
        frame->format = c->sample_fmt;
        frame->sample_rate = c->sample_rate;
        frame->nb_samples = frameSamples;
        if (av_channel_layout_copy(&frame->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
            return E_OUTOFMEMORY;
        if (frameSamples > take)
            av_samples_set_silence(frame->extended_data, take, frameSamples - take, c->ch_layout.nb_channels,
                                   c->sample_fmt);
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), take) < take)
            return E_FAIL;
        frame->pts = m_nextPts;
        m_nextPts += take;
        int err = avcodec_send_frame(c, frame.get());
        if (err < 0) return HresultFromAVError(err, E_FAIL);
        HRESULT hr = Drain(packets);
        if (FAILED(hr)) return hr;
    }
}

HRESULT AudioEncoder::Flush(std::vector<AVPacketPtr>* packets)
{
    if (!packets) return E_POINTER;
    if (m_flushed) return S_OK;
    m_flushed = true;
    AVCodecContext* c = m_context.get();
    if (m_resampler) {
        int64_t delay = swr_get_delay(m_resampler.get(), c->sample_rate) + 16;
        AVFramePtr tail = MakeFrame();
        if (!tail) return E_OUTOFMEMORY;
        tail->format = c->sample_fmt;
        tail->sample_rate = c->sample_rate;
        tail->nb_samples = static_cast<int>(delay);
        if (av_channel_layout_copy(&tail->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(tail.get(), 0) < 0)
            return E_OUTOFMEMORY;
        int got = swr_convert(m_resampler.get(), tail->extended_data, tail->nb_samples, nullptr, 0);
        if (got > 0) av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(tail->extended_data), got);
    }
    HRESULT hr = EncodeQueued(true, packets);
    if (FAILED(hr)) return hr;
    int err = avcodec_send_frame(c, nullptr);
    if (err < 0 && err != AVERROR_EOF) return HresultFromAVError(err, E_FAIL);
    return Drain(packets);
}

HRESULT AudioEncoder::Drain(std::vector<AVPacketPtr>* packets)
{
    for (;;) {
        AVPacketPtr packet = MakePacket();
        if (!packet) return E_OUTOFMEMORY;
        int err = avcodec_receive_packet(m_context.get(), packet.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return S_OK;
        if (err < 0) return HresultFromAVError(err, E_FAIL);
        packets->push_back(std::move(packet));
    }
}

HRESULT DescribeAudioCapability(const CompressorDescriptor& descriptor, size_t index, AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    if (descriptor.kind != CompressorKind::Audio || index >= descriptor.capabilities.size()) return E_INVALIDARG;
    struct Entry {
        HRESULT hr = E_FAIL;
        AM_MEDIA_TYPE type;
    };
    static std::mutex lock;
    static std::map<std::pair<const CompressorDescriptor*, size_t>, Entry> cache;
    std::lock_guard guard(lock);
    auto key = std::make_pair(&descriptor, index);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Entry entry;
        std::unique_ptr<AudioEncoder> enc;
        entry.hr = AudioEncoder::Open(descriptor, descriptor.DefaultSettings(), descriptor.capabilities[index], &enc);
        if (SUCCEEDED(entry.hr)) {
            WAVEFORMATEX wfx;
            std::vector<uint8_t> extra;
            enc->OutputFormat(&wfx, &extra);
            entry.type = MakeAudioType(wfx, extra);
        }
        it = cache.emplace(key, std::move(entry)).first;
    }
    if (FAILED(it->second.hr)) return it->second.hr;
    *mt = it->second.type;
    return S_OK;
}
