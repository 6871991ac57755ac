// A compressor's audio encoder: the libavcodec encoder of a catalogue entry opened for one of
// its capabilities (rate, channels, bitrate), fed with PCM frames of any rate and layout
// (resampled with libswresample) and giving packets of the encoder's frame size.
//
// Ownership: the encoder owns its codec, resampler and sample queue; packets it gives belong
// to the caller. Threads: one thread at a time (the compressor's streaming thread).
#pragma once

#include <memory>
#include <vector>

#include "media/core/ffmpeg_util.h"
#include "media/core/resampler.h"
#include "media/devices/compressor_catalog.h"

class AudioEncoder {
public:
    // Opens the entry's encoder for `capability`. VFW_E_TYPE_NOT_ACCEPTED when the encoder
    // refuses it or this FFmpeg lacks the encoder.
    static HRESULT Open(const CompressorDescriptor& descriptor, const std::vector<int32_t>& settings,
                        const AudioCapability& capability, std::unique_ptr<AudioEncoder>* out);
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // The wave format the opened encoder writes: tag, channels, rate, average bytes per
    // second, block alignment, bits per sample, and its extra bytes (ADPCM coefficients...).
    void OutputFormat(WAVEFORMATEX* wfx, std::vector<uint8_t>* extra) const;

    // The presentation time of the first sample (TimeBase() units); 0 unless set before the
    // first Encode.
    void StartAt(int64_t pts)
    {
        if (!m_started) m_nextPts = pts;
    }

    // Queues the samples of `pcm` (any sample format, rate and layout) and encodes every
    // whole frame; packets carry pts in TimeBase() units (1 / output rate).
    HRESULT Encode(const AVFrame* pcm, std::vector<AVPacketPtr>* packets);
    // Encodes what is left (the last frame padded with silence where the encoder needs whole
    // frames) and drains the encoder; it takes no samples afterwards.
    HRESULT Flush(std::vector<AVPacketPtr>* packets);

    AVRational TimeBase() const { return m_context->time_base; }
    const AVCodecContext* Context() const { return m_context.get(); }

private:
    AudioEncoder() = default;
    HRESULT EncodeQueued(bool final, std::vector<AVPacketPtr>* packets);

    const CompressorDescriptor* m_descriptor = nullptr;
    AVCodecContextPtr m_context;
    Resampler m_resampler;
    SampleFifo m_fifo;  // frames of the encoder's size
    int64_t m_nextPts = 0;
    bool m_started = false;
    bool m_flushed = false;
};

// The media type of capability `index` of an audio entry, as the opened encoder describes
// it; computed once per entry and capability. E_INVALIDARG for an index out of range,
// VFW_E_TYPE_NOT_ACCEPTED when the encoder refuses the capability.
HRESULT DescribeAudioCapability(const CompressorDescriptor& descriptor, size_t index, AM_MEDIA_TYPE* mt);
