// How data moves between the media layer's own filters.
//
// Negotiation (apartment thread, filters stopped):
//   1. The graph asks an output pin to Connect to an input pin, optionally with a partial or
//      full type.
//   2. The output pin proposes: each full type it enumerates that fits the requested pattern
//      (in its order of preference), then each type the input pin enumerates that fits. For
//      every proposal it first checks the type itself, then calls the input pin's
//      ReceiveConnection.
//   3. The input pin accepts (S_OK) or refuses (VFW_E_TYPE_NOT_ACCEPTED); it never changes the
//      proposal. The first accepted type is the connection's type, fixed on both ends.
//   4. The output pin then asks the input pin for ISampleInput; a pin without it cannot take
//      our samples and the connection is undone (VFW_E_NO_ACCEPTABLE_TYPES).
//   A transform's output pin offers types only once its input is connected, since what it
//   produces depends on what it receives. The colour converter is the only filter the graph
//   inserts by itself, when two pins share no type.
//
// Flow (streaming thread, one per source output; filters paused or running):
//   - Data flows only on a connected pin with its fixed type. An output pin hands each sample
//     to the connected input's Receive and returns what it answered.
//   - A sample is a reference-counted FFmpeg frame (uncompressed) or packet (compressed) with
//     start and stop times in 100 ns units. Passing one on adds a reference (av_frame_ref /
//     av_packet_ref); the data is never copied.
//   - EndOfStream travels the same path after the last sample; a filter that buffers (an
//     encoder) drains into its output first, then passes EndOfStream on.
//   - BeginFlush / EndFlush come from the apartment thread (stop, seek): between them every
//     Receive answers Flushing and buffered data is dropped.
//
// Failures, three tiers: a caller's programming error asserts; a streaming outcome is the
// FlowResult a pin returns; a failure the user must hear of (an encoder that fails) is posted
// by the filter to its graph as an event with its HRESULT (the graph half does that; a filter
// outside a graph answers FlowResult::Error and keeps the HRESULT, see LastError()).
#pragma once

#include <memory>

#include "media/core/mediatypes.h"

struct AVFrame;
struct AVPacket;

enum class FlowResult {
    Ok,            // taken; send more
    EndOfStream,   // downstream wants no more data (it already saw its end)
    NotConnected,  // the pin has no connection
    Flushing,      // between BeginFlush and EndFlush, or the filter is stopped
    Error,         // the receiver failed; it reports the HRESULT to its graph
};

// One unit of data. Copies share the FFmpeg buffers (new references, no data copies).
// A value type; one sample may be read from several threads, not written.
class MediaSample {
public:
    MediaSample() = default;
    // New references to `frame` / `packet`; the caller keeps its own.
    static MediaSample FromFrame(const AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop);
    static MediaSample FromPacket(const AVPacket* packet, REFERENCE_TIME start, REFERENCE_TIME stop);

    MediaSample(const MediaSample& other);
    MediaSample& operator=(const MediaSample& other);
    MediaSample(MediaSample&&) noexcept = default;
    MediaSample& operator=(MediaSample&&) noexcept = default;
    ~MediaSample() = default;

    // Borrowed: valid while the sample lives. Exactly one of them is set for a sample made by
    // the factories above; both null for an empty sample.
    const AVFrame* Frame() const { return m_frame.get(); }
    const AVPacket* Packet() const { return m_packet.get(); }
    bool IsEmpty() const { return !m_frame && !m_packet; }

    REFERENCE_TIME Start() const { return m_start; }
    REFERENCE_TIME Stop() const { return m_stop; }
    void SetTimes(REFERENCE_TIME start, REFERENCE_TIME stop)
    {
        m_start = start;
        m_stop = stop;
    }
    // A key frame (compressed) or any uncompressed frame.
    bool IsSyncPoint() const;
    // The first sample after a gap or a flush.
    bool IsDiscontinuity() const { return m_discontinuity; }
    void SetDiscontinuity(bool value) { m_discontinuity = value; }

private:
    struct FrameDeleter {
        void operator()(AVFrame* f) const;
    };
    struct PacketDeleter {
        void operator()(AVPacket* p) const;
    };
    std::unique_ptr<AVFrame, FrameDeleter> m_frame;
    std::unique_ptr<AVPacket, PacketDeleter> m_packet;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    bool m_discontinuity = false;
};

// What an input pin of our filters answers besides IPin: the receiving end of the flow.
// Receive and EndOfStream come on the upstream filter's streaming thread, one call at a time
// per pin; BeginFlush and EndFlush come from the apartment thread and may overlap a Receive
// (the pin's own lock orders them).
struct ISampleInput : IUnknown {
    static constexpr GUID iid = MakeGuid("{E5D3B1F7-FB11-47D1-B8D1-196F1F41E9AB}");
    virtual FlowResult Receive(const MediaSample& sample) = 0;
    virtual FlowResult EndOfStream() = 0;
    virtual void BeginFlush() = 0;
    virtual void EndFlush() = 0;
};
inline constexpr const GUID& IID_ISampleInput = ISampleInput::iid;
