// Sample rate, format and channel layout conversion with libswresample, and the queue of
// converted samples that an encoder takes in frames of its own size.
//
// Resampler: one libswresample context from what a frame is to one output format, made again
// when the frames' rate, format or layout change (an unspecified layout is read as the default
// for its channel count, no count as stereo). SampleFifo: an AVAudioFifo of one format giving
// frames of a fixed size, the last one shorter or padded with silence.
//
// Ownership: each owns its context, FIFO and layouts; frames handed out belong to the caller.
// Threads: one thread at a time.
#pragma once

#include <vector>

#include "media/core/ffmpeg_util.h"

class Resampler {
public:
    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // What every result is; forgets the context.
    void SetOutput(int rate, const AVChannelLayout& layout, AVSampleFormat format);
    // True when there is no context, or `frame` is of another rate, format or layout than it reads.
    bool Differs(const AVFrame* frame) const;
    // Makes the context for `frame` unless it already reads frames like it; the samples the
    // previous one still held are dropped. VFW_E_TYPE_NOT_ACCEPTED for a conversion
    // libswresample refuses.
    HRESULT Prepare(const AVFrame* frame);
    // Converts `frame` (after Prepare), or with null what the context still holds. *out: the
    // samples made, in the output format, or null when none came. E_OUTOFMEMORY, or E_FAIL when
    // libswresample fails.
    HRESULT Convert(const AVFrame* frame, AVFramePtr* out);
    bool Active() const { return m_context != nullptr; }
    // The context goes (the next Prepare makes one).
    void Reset();

private:
    SwrContextPtr m_context;
    int m_outRate = 0;
    AVSampleFormat m_outFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_outLayout{};
    int m_inRate = 0;
    AVSampleFormat m_inFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_inLayout{};
};

class SampleFifo {
public:
    SampleFifo() = default;
    ~SampleFifo();
    SampleFifo(const SampleFifo&) = delete;
    SampleFifo& operator=(const SampleFifo&) = delete;

    // Samples of `format` and `layout`; frames of `frameSize` samples at `rate`. E_OUTOFMEMORY.
    HRESULT Open(AVSampleFormat format, const AVChannelLayout& layout, int rate, int frameSize);

    int Size() const;
    int FrameSize() const { return m_frameSize; }
    // Appends `count` samples of `data` (planes as the format lays them out), from sample
    // `offset` on. E_OUTOFMEMORY.
    HRESULT Write(const uint8_t* const* data, int count, int offset = 0);
    HRESULT WriteSilence(int count);
    // The next frame of FrameSize samples, or with `final` also what is left when fewer are
    // queued: then padded with silence to FrameSize unless `shortLast`. Null when there is not
    // enough. *taken: how many of its samples came from the queue.
    HRESULT Read(bool final, bool shortLast, AVFramePtr* frame, int* taken);

private:
    AVAudioFifoPtr m_fifo;
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_layout{};
    int m_rate = 0;
    int m_frameSize = 0;
    std::vector<uint8_t> m_silence;  // WriteSilence's source, grown as asked
};
