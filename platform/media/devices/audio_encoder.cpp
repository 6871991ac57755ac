/*
 * Turns PCM frames into compressed audio packets and describes the resulting wave format. Samples
 * pass from the resampler into the sample queue, and EncodeQueued cuts them into frames, stamps
 * their times and sends them to the codec. Open must succeed before anything else, and Flush ends
 * the stream by emptying those stages in the same order. DescribeAudioCapability opens a temporary
 * encoder just to read its format, and caches the answer.
 */
#include "media/devices/audio_encoder.h"

#include <map>
#include <mutex>

#include "media/devices/video_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// Packed 16-bit is taken when listed, or when the codec lists nothing; otherwise the codec's first
// format is used. A list of S16P and FLTP gives S16P, since planar 16-bit is a different format.
AVSampleFormat ChooseSampleFormat(const AVCodec* codec)
{
    const AVSampleFormat* list = codec->sample_fmts;
    if (!list) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    return list[0];
}

// The list ends with a 0 rate; a codec without a list is taken to accept any rate.
bool RateSupported(const AVCodec* codec, int rate)
{
    if (!codec->supported_samplerates) return true;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

}  // namespace

HRESULT AudioEncoder::Open(const CompressorDescriptor& descriptor, const std::vector<int32_t>& settings,
                           const AudioCapability& capability, std::unique_ptr<AudioEncoder>* out)
{
    if (!out) return E_POINTER;
    // Cleared first, so the caller holds no encoder after any later failure.
    out->reset();
    if (descriptor.kind != CompressorKind::Audio) return E_INVALIDARG;
    const AVCodec* codec = avcodec_find_encoder_by_name(descriptor.encoderName);
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    if (capability.channels < 1 || !RateSupported(codec, int(capability.samplesPerSec))) return VFW_E_TYPE_NOT_ACCEPTED;

    std::unique_ptr<AudioEncoder> enc(new AudioEncoder());
    // Only the address is kept and OutputFormat reads through it, so the descriptor must outlive
    // the encoder.
    enc->m_descriptor = &descriptor;
    enc->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = enc->m_context.get();
    if (!c) return E_OUTOFMEMORY;
    c->sample_rate = int(capability.samplesPerSec);
    av_channel_layout_default(&c->ch_layout, capability.channels);
    c->sample_fmt = ChooseSampleFormat(codec);
    // One tick per sample, which lets EncodeQueued add sample counts directly to the pts.
    c->time_base = AVRational{1, c->sample_rate};
    // A bitRate of 0 leaves the codec's own default in place.
    if (capability.bitRate) c->bit_rate = capability.bitRate;
    c->codec_tag = descriptor.formatTag;
    // Values pair with declarations by position; when `settings` is shorter, the remaining
    // declarations are not applied.
    for (size_t i = 0; i < descriptor.settings.size() && i < settings.size(); ++i)
        ApplyCompressorSetting(c, descriptor.settings[i], settings[i]);

    int err = avcodec_open2(c, codec, nullptr);
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_TYPE_NOT_ACCEPTED;
    enc->m_resampler.SetOutput(c->sample_rate, c->ch_layout, c->sample_fmt);
    // frame_size is known only after avcodec_open2, so the queue is opened here. Codecs that
    // report 0 get chunks of 1024 samples.
    HRESULT hr =
        enc->m_fifo.Open(c->sample_fmt, c->ch_layout, c->sample_rate, c->frame_size > 0 ? c->frame_size : 1024);
    if (FAILED(hr)) return hr;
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
    // ADPCM has a nonzero bits-per-sample value, so it skips this branch even with a bit rate set.
    // In the block branch, adding half of frame_size rounds to nearest: 1024-byte blocks of 2041
    // samples at 22050 Hz give 11063 bytes per second, where plain division gives 11062.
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
            // Low byte first: 2041 is 0x07F9 and is stored as F9 07.
            extra->push_back(static_cast<uint8_t>((c->frame_size >> 8) & 0xFF));
        }
    }
}

HRESULT AudioEncoder::Encode(const AVFrame* pcm, std::vector<AVPacketPtr>* packets)
{
    if (!pcm || !packets) return E_POINTER;
    if (m_flushed) return VFW_E_WRONG_STATE;
    // An empty frame returns before m_started is set, so StartAt still works after it.
    if (pcm->nb_samples <= 0) return S_OK;
    m_started = true;
    if (pcm->sample_rate <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = m_resampler.Prepare(pcm);
    if (FAILED(hr)) return hr;
    AVFramePtr converted;
    hr = m_resampler.Convert(pcm, &converted);
    if (FAILED(hr)) return hr;
    // The resampler may succeed without giving a frame; then nothing is queued.
    if (converted && FAILED(hr = m_fifo.Write(converted->extended_data, converted->nb_samples))) return hr;
    return EncodeQueued(false, packets);
}

HRESULT AudioEncoder::EncodeQueued(bool final, std::vector<AVPacketPtr>* packets)
{
    AVCodecContext* c = m_context.get();
    // True when the encoder accepts a short frame at the end or has no fixed frame size.
    bool variable = (c->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME)) ||
                    c->frame_size == 0;
    for (;;) {
        AVFramePtr frame;
        int taken = 0;
        HRESULT hr = m_fifo.Read(final, variable, &frame, &taken);
        // Success without a frame means the queue has no more to give for now, which is the normal
        // way out of the loop.
        if (FAILED(hr) || !frame) return hr;
        frame->pts = m_nextPts;
        // With 1152 samples taken each time, the frames get pts 0, 1152, 2304.
        m_nextPts += taken;
        int err = avcodec_send_frame(c, frame.get());
        if (err < 0) return HresultFromAVError(err, E_FAIL);
        // Packets are collected after every frame, because a codec whose output is not read may
        // refuse further input.
        hr = ReceivePackets(m_context.get(), packets);
        if (FAILED(hr)) return hr;
    }
}

HRESULT AudioEncoder::Flush(std::vector<AVPacketPtr>* packets)
{
    if (!packets) return E_POINTER;
    if (m_flushed) return S_OK;
    // Set before the work starts, so even after a failure Encode is refused and a second Flush
    // returns S_OK without adding packets.
    m_flushed = true;
    // What the resampler still holds.
    AVFramePtr tail;
    // A null input asks for the resampler's delayed samples. They must reach the queue before the
    // final EncodeQueued, and the codec is drained last because that call still feeds it.
    HRESULT hr = m_resampler.Convert(nullptr, &tail);
    if (FAILED(hr)) return hr;
    if (tail && FAILED(hr = m_fifo.Write(tail->extended_data, tail->nb_samples))) return hr;
    hr = EncodeQueued(true, packets);
    if (FAILED(hr)) return hr;
    return FlushPackets(m_context.get(), packets);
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
    // Held while the encoder opens, so two threads asking for the same capability do not both open
    // it.
    std::lock_guard guard(lock);
    // The key uses the descriptor's address, not its contents, so it suits descriptors that live
    // as long as the process, such as the entries of AllCompressors.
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
        // Failures are stored too: a refused capability returns the same error later without
        // another attempt.
        it = cache.emplace(key, std::move(entry)).first;
    }
    if (FAILED(it->second.hr)) return it->second.hr;
    *mt = it->second.type;
    return S_OK;
}
