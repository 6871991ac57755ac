// Test pins around one filter: a source whose output offers one type and pushes samples,
// and a sink whose input takes what a predicate allows and keeps what it receives.
#pragma once

#include <functional>
#include <vector>

#include "media/graph/filter_base.h"

class TestSource;
class TestSink;

class TestSourcePin : public BaseOutputPin {
public:
    TestSourcePin(BaseFilter* filter, AM_MEDIA_TYPE type) : BaseOutputPin(filter, u"Out"), m_type(std::move(type)) {}
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override { return MediaTypesEqual(mt, m_type) ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override
    {
        if (position != 0) return S_FALSE;
        *mt = m_type;
        return S_OK;
    }
    AM_MEDIA_TYPE m_type;
};

class TestSource : public BaseFilter {
public:
    explicit TestSource(AM_MEDIA_TYPE type) : BaseFilter(GUID_NULL, u"Test Source"), m_pin(this, std::move(type)) {}
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 1; }
    BasePin* PinAt(int i) override { return i == 0 ? &m_pin : nullptr; }
    TestSourcePin m_pin;
};

class TestSinkPin : public BaseInputPin {
public:
    explicit TestSinkPin(BaseFilter* filter) : BaseInputPin(filter, u"In") {}
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override
    {
        return (!m_accept || m_accept(mt)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    FlowResult OnReceive(const MediaSample& sample) override
    {
        m_samples.push_back(sample);
        return FlowResult::Ok;
    }
    FlowResult OnEndOfStream() override
    {
        ++m_endOfStreams;
        return FlowResult::Ok;
    }
    std::function<bool(const AM_MEDIA_TYPE&)> m_accept;
    std::vector<MediaSample> m_samples;
    int m_endOfStreams = 0;
};

class TestSink : public BaseFilter {
public:
    TestSink() : BaseFilter(GUID_NULL, u"Test Sink"), m_pin(this) {}
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 1; }
    BasePin* PinAt(int i) override { return i == 0 ? &m_pin : nullptr; }
    TestSinkPin m_pin;
};

// Owning handles of the test filters (one reference each).
template <class T, class... Args>
ComPtr<T> MakeTestFilter(Args&&... args)
{
    T* raw = nullptr;
    ComObject<T>::Create(&raw, std::forward<Args>(args)...);
    ComPtr<T> p;
    p.Attach(raw);
    return p;
}

// The filter's pin with this direction (first one), with a reference.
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
