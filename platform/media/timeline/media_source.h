// The render engine's source filter: one file opened with the source reader and demultiplexed
// once, with one output per kind ("Video", "Audio") that delivers decoded frames.
//
// Outputs carry the media layer's decoded types (below): frames in the decoder's own pixel or
// sample format, which only the front end's filters take. An output whose file has no stream
// of its kind (or a source made without a file: a gap) delivers end of stream at once.
//
// Threads, between Pause and Stop: a reading thread demultiplexes into one bounded packet
// queue per connected output; each connected output's streaming thread decodes (thread_count
// 0) and delivers. Delivery waits while the filter is paused; with a reference clock each
// output delivers in step with it, without one as fast as downstream takes. Frame times are
// the file's own (100 ns from the container's start). A read failure, or a decoder that
// fails other than on a damaged packet (which is skipped), notifies EC_ERRORABORT.
//
// Ownership: the filter owns the reader, the decoders, the queues and the threads. Threads:
// apartment thread for creation, connection and state changes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "media/core/bounded_queue.h"
#include "media/graph/filter_base.h"
#include "media/source/source_reader.h"

// Decoded pictures (any AVPixelFormat, as the frame says): VIDEOINFOHEADER with the size and
// frame time, biBitCount 0. Decoded sound (any AVSampleFormat): WAVEFORMATEX with rate and
// channels, wFormatTag 0.
inline constexpr GUID MEDIASUBTYPE_DecodedVideo = MakeGuid("{4A1C7E2B-7D53-4F0E-9A4E-3C5B8D21F601}");
inline constexpr GUID MEDIASUBTYPE_DecodedAudio = MakeGuid("{4A1C7E2B-7D53-4F0E-9A4E-3C5B8D21F602}");
inline constexpr CLSID CLSID_MediaSource = MakeGuid("{4A1C7E2B-7D53-4F0E-9A4E-3C5B8D21F600}");

class MediaSourceFilter;

class SourceOutputPin : public BaseOutputPin {
public:
    SourceOutputPin(MediaSourceFilter* filter, std::u16string name, AM_MEDIA_TYPE type);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override { return MediaTypesEqual(mt, m_type) ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;
    const AM_MEDIA_TYPE& Type() const { return m_type; }
    void SetType(AM_MEDIA_TYPE type) { m_type = std::move(type); }

private:
    AM_MEDIA_TYPE m_type;
};

class MediaSourceFilter : public BaseFilter {
public:
    MediaSourceFilter();
    ~MediaSourceFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    // Opens `path` (UTF-8; empty: a gap source with no file). The source reader's HRESULT;
    // VFW_E_UNSUPPORTED_STREAM when a stream has no decoder here. Before any connection.
    HRESULT Open(const std::string& path);
    SourceOutputPin& Video() { return *m_outputs[0].pin; }
    SourceOutputPin& Audio() { return *m_outputs[1].pin; }
    bool HasStream(int output) const { return m_outputs[output].stream != nullptr; }
    // Reading may begin at this file time: the demuxer seeks to the key frame before it.
    void SetStartPosition(REFERENCE_TIME mediaTime) { m_startPosition = mediaTime; }

    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    struct Output {
        std::unique_ptr<SourceOutputPin> pin;
        const SourceStream* stream = nullptr;  // null: nothing of this kind
        AVRational timeBase{1, 1};
        AVCodecContextPtr decoder;
        std::unique_ptr<BoundedQueue<AVPacketPtr>> packets;
        std::thread thread;
        REFERENCE_TIME frameTime = 0;  // video: one frame, 100 ns
        REFERENCE_TIME nextTime = 0;   // where a frame without a time goes
        std::optional<REFERENCE_TIME> firstTime;
        bool active = false;  // connected for this run
    };
    HRESULT OpenDecoder(Output& o);
    void ReadLoop();
    void DecodeLoop(Output& o);
    // False when the output should end (stop, downstream done or failed).
    bool Emit(Output& o, const AVFrame* frame);
    bool WaitToDeliver(Output& o, REFERENCE_TIME time);
    void Fail(HRESULT hr);
    void WakeThreads();

    std::unique_ptr<SourceReader> m_reader;
    std::string m_path;
    Output m_outputs[2];          // video, audio
    REFERENCE_TIME m_origin = 0;  // the container's start, 100 ns
    REFERENCE_TIME m_startPosition = 0;
    bool m_readFromStart = true;      // the demuxer has not read yet
    ComPtr<IReferenceClock> m_clock;  // for this run

    std::mutex m_runLock;  // guards the fields below, with m_runChanged
    std::condition_variable m_runChanged;
    bool m_stopping = false;
    REFERENCE_TIME m_runStart = 0;
    std::thread m_readThread;
};
