// A filter of one input and one output that turns what it receives into what it hands on. The
// base does the plumbing every such filter shares: its two pins, their enumeration, connection
// (the output waits for the input unless told otherwise), state, flushes and the end of stream
// passed downstream, and the hand-off of samples, on the streaming thread or through a bounded
// queue with a thread of its own (output_queue.h). A subclass says which types it takes and
// offers and does its per-sample work; the hooks below are all it writes.
//
// Ownership: the filter owns both pins as members and, for a queued output, the queue (the pin
// holds it). Pins forward their reference counts to the filter (filter_base.h).
// Threads: connection, the type hooks and state changes on the apartment thread. Transform and
// EndOfInput on the upstream streaming thread, under the input's receive lock and never while
// stopped. Flushes come from the apartment thread; RestartStream runs under the receive lock. A
// queued output's own thread delivers downstream.
#pragma once

#include <optional>
#include <string>

#include "media/graph/filter_base.h"
#include "media/graph/output_queue.h"

class TransformFilter;

class TransformInputPin final : public BaseInputPin {
public:
    TransformInputPin(TransformFilter* filter, std::u16string name);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

protected:
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;
    void OnEndFlush() override;

private:
    TransformFilter* m_owner;
};

class TransformOutputPin final : public BaseOutputPin {
public:
    // `queued`: how many samples wait ahead of downstream on the queue's thread; 0 delivers
    // on the streaming thread.
    TransformOutputPin(TransformFilter* filter, std::u16string name, size_t queued);

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

    // Streaming thread: hands on directly, or queues (waiting while the queue is full).
    FlowResult Send(const MediaSample& sample) { return m_queue ? m_queue->Receive(sample) : Deliver(sample); }
    FlowResult SendEndOfStream() { return m_queue ? m_queue->EndOfStream() : DeliverEndOfStream(); }
    // Apartment thread.
    void SendBeginFlush();
    void SendEndFlush();
    void StartQueue(size_t capacity);
    void StopQueue();

protected:
    void* GetPinInterface(REFIID riid) override;

private:
    TransformFilter* m_owner;
    std::optional<OutputQueue> m_queue;
};

// How a transform's pins are named and whether its output is queued.
struct TransformPins {
    std::u16string input = u"Input";
    std::u16string output = u"Output";
    size_t queued = 0;  // see TransformOutputPin
    // The output's type follows the input's, so it connects only once the input is
    // (VFW_E_NOT_CONNECTED before); false for a filter told its output type directly.
    bool outputFollowsInput = true;
};

class TransformFilter : public BaseFilter {
public:
    int PinCount() final { return 2; }
    BasePin* PinAt(int index) final;
    TransformInputPin& Input() { return m_input; }
    TransformOutputPin& Output() { return m_output; }

protected:
    TransformFilter(const CLSID& clsid, std::u16string name, TransformPins pins);
    ~TransformFilter() = default;

    // ---- Types (apartment thread) ----
    // S_OK when the pin can work with this full type.
    virtual HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) = 0;
    virtual HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) = 0;
    // Preferred types at `position` (0-based); S_FALSE past the last.
    virtual HRESULT GetInputType(int position, AM_MEDIA_TYPE* mt) { return S_FALSE; }
    virtual HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) = 0;
    // When a Connect names no type: one to try before the usual proposals (false: none).
    virtual bool FirstOutputProposal(IPin* receivePin, AM_MEDIA_TYPE* mt) { return false; }
    // Further interfaces of the output pin, or null.
    virtual void* GetOutputPinInterface(REFIID riid) { return nullptr; }

    // ---- Streaming ----
    // Stopped -> Paused, before a queued output starts; a failure keeps the filter stopped.
    virtual HRESULT StartStreaming() { return S_OK; }
    // -> Stopped, after a queued output has stopped.
    virtual void StopStreaming() {}
    // How many samples a queued output holds this run; 0: as many as it was made for.
    virtual size_t QueuedThisRun() { return 0; }
    // Streaming thread: one sample in; hand results on with Output().Send.
    virtual FlowResult Transform(const MediaSample& sample) = 0;
    // Streaming thread: the input ended; by default the end is passed on.
    virtual FlowResult EndOfInput() { return m_output.SendEndOfStream(); }
    // A flush is ending: start the stream afresh before downstream hears the end of it.
    virtual void RestartStream() {}

private:
    friend class TransformInputPin;
    friend class TransformOutputPin;

    HRESULT OnActive() final;
    void OnInactive() final;

    const bool m_outputFollowsInput;
    TransformInputPin m_input;
    TransformOutputPin m_output;
};
