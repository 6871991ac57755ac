// Test pins around one filter under test: a source the test thread pushes from, and a sink
// that keeps what arrives (from whatever thread delivers it), takes only what a predicate
// allows, can fail on purpose, and acts as a renderer that reports EC_COMPLETE to its graph.
// The filters are the test's; their samples may arrive on the graph's streaming threads, so the
// sink locks what it keeps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "media/core/ffmpeg_util.h"
#include "media/graph/filter_base.h"
#include "media/graph/graph.h"
#include "media/graph/graph_streaming.h"

class PushSource;

class PushSourcePin : public BaseOutputPin {
public:
    PushSourcePin(BaseFilter* filter, AM_MEDIA_TYPE type) : BaseOutputPin(filter, u"Out"), m_type(std::move(type)) {}
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override { return MediaTypesEqual(mt, m_type) ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override
    {
        if (position != 0) return S_FALSE;
        *mt = m_type;
        return S_OK;
    }

private:
    AM_MEDIA_TYPE m_type;
};

// The test thread is its streaming thread.
class PushSource : public BaseFilter {
public:
    explicit PushSource(AM_MEDIA_TYPE type) : BaseFilter(GUID_NULL, u"Push Source"), m_pin(this, std::move(type)) {}
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 1; }
    BasePin* PinAt(int i) override { return i == 0 ? &m_pin : nullptr; }
    FlowResult Push(const AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop)
    {
        return m_pin.Deliver(MediaSample::FromFrame(frame, start, stop));
    }
    FlowResult End() { return m_pin.DeliverEndOfStream(); }
    PushSourcePin m_pin;
};

class CollectSink;

class CollectPin : public BaseInputPin {
public:
    explicit CollectPin(CollectSink* sink);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override
    {
        return (!accept || accept(mt)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Partial video types of these subtypes, in this order, as a compressor lists what it takes.
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override
    {
        if (position < 0 || size_t(position) >= preferred.size()) return S_FALSE;
        AM_MEDIA_TYPE t;
        t.majortype = MEDIATYPE_Video;
        t.subtype = preferred[size_t(position)];
        *mt = std::move(t);
        return S_OK;
    }
    std::function<bool(const AM_MEDIA_TYPE&)> accept;
    std::vector<GUID> preferred;

protected:
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;

private:
    CollectSink* m_owner;
};

class CollectSink : public BaseFilter {
public:
    CollectSink() : BaseFilter(GUID_NULL, u"Collect Sink"), m_pin(this) {}
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 1; }
    BasePin* PinAt(int i) override { return i == 0 ? &m_pin : nullptr; }

    // Fail the `n`-th sample (1-based) with `hr`; 0: never.
    void FailAt(int n, HRESULT hr)
    {
        m_failAt = n;
        m_failure = hr;
    }
    // Waits (pumping nothing) until end of stream arrived or `ms` passed.
    bool WaitForEnd(int ms = 20000)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_ends > 0; });
    }
    std::vector<MediaSample> Samples()
    {
        std::lock_guard lock(m_lock);
        return m_samples;
    }
    int Ends()
    {
        std::lock_guard lock(m_lock);
        return m_ends;
    }
    int Flushes()
    {
        std::lock_guard lock(m_lock);
        return m_flushes;
    }

    FlowResult Take(const MediaSample& sample)
    {
        std::lock_guard lock(m_lock);
        if (m_failAt > 0 && int(m_samples.size()) + 1 == m_failAt) {
            SetLastError(m_failure);
            return FlowResult::Error;
        }
        m_samples.push_back(sample);
        return FlowResult::Ok;
    }
    FlowResult End()
    {
        {
            std::lock_guard lock(m_lock);
            ++m_ends;
        }
        m_changed.notify_all();
        // As a renderer does: the graph hears that this stream is complete.
        NotifyGraphEvent(this, EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
        return FlowResult::Ok;
    }
    void Flushed()
    {
        std::lock_guard lock(m_lock);
        ++m_flushes;
        m_samples.clear();
    }

    CollectPin m_pin;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<MediaSample> m_samples;
    int m_ends = 0;
    int m_flushes = 0;
    int m_failAt = 0;
    HRESULT m_failure = S_OK;
};

inline CollectPin::CollectPin(CollectSink* sink) : BaseInputPin(sink, u"In"), m_owner(sink) {}
inline FlowResult CollectPin::OnReceive(const MediaSample& sample)
{
    return m_owner->Take(sample);
}
inline FlowResult CollectPin::OnEndOfStream()
{
    return m_owner->End();
}
inline void CollectPin::OnBeginFlush()
{
    m_owner->Flushed();
}

// One reference to a new object of a test or layer class.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args)
{
    T* raw = nullptr;
    ComObject<T>::Create(&raw, std::forward<Args>(args)...);
    ComPtr<T> p;
    p.Attach(raw);
    return p;
}

// The filter's first pin of this direction, with a reference.
inline ComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION dir)
{
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf()))) return nullptr;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK) {
        PIN_DIRECTION d;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == dir) return pin;
    }
    return nullptr;
}

// Breaks both ends of a pin's connection (what the graph does before releasing filters).
inline void DisconnectBoth(IPin* pin)
{
    ComPtr<IPin> peer;
    if (pin && SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer) {
        peer->Disconnect();
        pin->Disconnect();
    }
}
