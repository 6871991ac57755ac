// The AVI multiplexer filter (what hosts see: capture.h).
//
// Ownership: the filter owns its pins (inputs are added, never removed while it lives) and,
// between OnActive and OnInactive, the muxer, its queued packets and a reference to the file
// writer's stream. Threads: connection and state on the apartment thread; every input is fed
// on its own streaming thread; m_lock serialises the muxer, the queues and the streams' state.
// The position is an atomic read from any thread.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "media/avi/avi_streams.h"
#include "media/avi/file_writer.h"
#include "media/graph/filter_base.h"
#include "media/graph/graph.h"
#include "media/graph/stream_position.h"

class AviMuxFilter;

class AviMuxInputPin : public BaseInputPin {
public:
    AviMuxInputPin(AviMuxFilter* filter, std::u16string name);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;

protected:
    HRESULT CompleteConnect(IPin* peer) override;
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;

private:
    AviMuxFilter* m_owner;
};

class AviMuxOutputPin : public BaseOutputPin {
public:
    explicit AviMuxOutputPin(AviMuxFilter* filter);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;
    // The writer's stream interface; null when not connected.
    IFileSinkStream* Sink() const { return m_sink.Get(); }

protected:
    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;

private:
    ComPtr<IFileSinkStream> m_sink;
};

class AviMuxFilter : public BaseFilter, public StreamPosition, public IAMFilterMiscFlags, public IAviMuxWritten {
public:
    AviMuxFilter();
    ~AviMuxFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);
    int PinCount() override { return int(m_inputs.size()) + 1; }
    BasePin* PinAt(int index) override;

    // IAMFilterMiscFlags
    ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    // IMediaSeeking: the rest in StreamPosition.
    HRESULT GetDuration(LONGLONG* duration) override;

    // IAviMuxWritten
    HRESULT GetChunksWritten(REFGUID majortype, LONGLONG* count) override;

    // Apartment thread: an input got connected; keeps one free input at the end.
    void InputConnected();
    // Streaming threads.
    FlowResult WriteSample(AviMuxInputPin* pin, const MediaSample& sample);
    FlowResult EndOfInput(AviMuxInputPin* pin);
    void DropQueued(AviMuxInputPin* pin);

    // The muxer's I/O (under m_lock).
    int WriteBytes(const uint8_t* data, int size);
    int64_t SeekBytes(int64_t offset, int whence);

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    struct Queued {
        AVPacketPtr packet;
        REFERENCE_TIME order;  // dts as stream time: interleaving key
        REFERENCE_TIME stop;   // end of the sample: the position once written
    };
    struct Stream {
        AviMuxInputPin* pin = nullptr;
        int index = 0;
        AviStreamFormat format;
        AVRational timeBase{1, 1};
        std::deque<Queued> queue;
        REFERENCE_TIME written = 0;  // end of the last sample written
        bool ended = false;

        Stream() = default;
        // Moved, never copied (the queue owns its packets), also when the vector grows.
        Stream(Stream&&) = default;
        Stream& operator=(Stream&&) = default;
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
    };

    HRESULT StartMuxer();
    Stream* StreamOf(AviMuxInputPin* pin);
    HRESULT FillPacket(Stream& s, const MediaSample& sample, AVPacket* packet);
    // Writes queued packets in time order while every open stream has one waiting (or the
    // spread of what waits exceeds the interleave limit); all of them when `drain`.
    HRESULT WriteQueued(bool drain);
    // Trailer (index) and close; `writeTrailer` false after a write failure.
    HRESULT Finish(bool writeTrailer);
    void UpdatePosition();
    void FreeMuxer();
    FlowResult Fail(HRESULT hr);

    std::vector<std::unique_ptr<AviMuxInputPin>> m_inputs;
    AviMuxOutputPin m_output;

    std::mutex m_lock;
    std::vector<Stream> m_streams;
    AVFormatCustomOutputPtr m_format;
    ComPtr<IStream> m_file;
    HRESULT m_writeError = S_OK;
    bool m_headerWritten = false;
    bool m_finished = false;
    bool m_failed = false;
    std::atomic<LONGLONG> m_videoChunks{0};
    std::atomic<LONGLONG> m_audioChunks{0};
};
