// Base classes for the media layer's filters and pins: filter state, graph membership, pin
// connection by the negotiation rules of streaming.h, delivery to the connected input.
//
// Ownership: a filter owns its pins as members; a pin forwards AddRef/Release to its filter's
// controlling unknown, so a reference to a pin keeps the filter alive. A connected pin holds
// one reference to its peer pin (and so to the peer filter) until Disconnect; the graph
// breaks connections before it releases filters.
// Threads: connection, enumeration and state changes on the apartment thread only (no lock:
// the apartment serialises them). Receive/EndOfStream on the streaming thread under the input pin's receive
// lock; Stop waits for a Receive in progress to return before it releases resources.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "media/graph/filters.h"
#include "media/graph/streaming.h"

class BaseFilter;

class BasePin : public IPin {
public:
    BasePin(BaseFilter* filter, std::u16string name, PIN_DIRECTION dir);
    virtual ~BasePin() = default;
    BasePin(const BasePin&) = delete;
    BasePin& operator=(const BasePin&) = delete;

    // IUnknown: the pin's own identity, its filter's reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IPin (the parts common to both directions)
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(BSTR* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** out) override;
    HRESULT Disconnect() override;

    const std::u16string& Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_dir; }
    bool IsConnected() const { return m_connected != nullptr; }
    // The peer (borrowed) and the fixed type; meaningful while connected.
    IPin* Peer() const { return m_connected.Get(); }
    const AM_MEDIA_TYPE& CurrentType() const { return m_mt; }
    BaseFilter* Filter() const { return m_filter; }

    // S_OK when the pin can work with this full type.
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) = 0;
    // The pin's preferred type at `position` (0-based); S_FALSE past the last.
    virtual HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) { return S_FALSE; }

protected:
    // Further interfaces of the pin (IAMStreamConfig, ISampleInput), or null.
    virtual void* GetPinInterface(REFIID riid) { return nullptr; }
    // Called once a type is agreed (the peer is set); a failure undoes the connection.
    virtual HRESULT CompleteConnect(IPin* peer) { return S_OK; }
    // Called when the connection goes.
    virtual void BreakConnect() {}

    void SetConnection(IPin* peer, const AM_MEDIA_TYPE& mt);
    void ClearConnection();

private:
    BaseFilter* m_filter;  // owns this pin
    std::u16string m_name;
    PIN_DIRECTION m_dir;
    ComPtr<IPin> m_connected;
    AM_MEDIA_TYPE m_mt;
};

class BaseOutputPin : public BasePin {
public:
    BaseOutputPin(BaseFilter* filter, std::u16string name) : BasePin(filter, std::move(name), PINDIR_OUTPUT) {}

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override { return E_UNEXPECTED; }

    // Streaming thread: hands a sample to the connected input.
    FlowResult Deliver(const MediaSample& sample);
    FlowResult DeliverEndOfStream();
    // Apartment thread.
    void DeliverBeginFlush();
    void DeliverEndFlush();

protected:
    // Asks the peer for ISampleInput; override to also check the peer further.
    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;
    // Tries one proposal: own check, then the peer's ReceiveConnection.
    HRESULT AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE& mt);

private:
    ComPtr<ISampleInput> m_input;
};

class BaseInputPin : public BasePin, public ISampleInput {
public:
    BaseInputPin(BaseFilter* filter, std::u16string name) : BasePin(filter, std::move(name), PINDIR_INPUT) {}

    // IUnknown, shared by both bases.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return BasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return BasePin::AddRef(); }
    ULONG Release() override { return BasePin::Release(); }

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override { return E_UNEXPECTED; }
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;

    // ISampleInput: the base answers NotConnected / Flushing and otherwise calls the On*
    // hooks under the receive lock.
    FlowResult Receive(const MediaSample& sample) override;
    FlowResult EndOfStream() override;
    void BeginFlush() override;
    void EndFlush() override;

    bool IsFlushing() const { return m_flushing.load(); }
    // Held during Receive/EndOfStream; the filter takes it to wait for streaming to stop.
    std::mutex& ReceiveLock() { return m_receiveLock; }

protected:
    void* GetPinInterface(REFIID riid) override;
    virtual FlowResult OnReceive(const MediaSample& sample) = 0;
    virtual FlowResult OnEndOfStream() = 0;
    // Apartment thread, with the receive lock held: drop what is buffered.
    virtual void OnBeginFlush() {}
    virtual void OnEndFlush() {}

private:
    std::mutex m_receiveLock;
    std::atomic<bool> m_flushing{false};
};

class BaseFilter : public ComObjectRoot, public IBaseFilter {
public:
    // IPersist
    HRESULT GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT EnumPins(IEnumPins** out) override;
    HRESULT FindPin(LPCOLESTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCOLESTR name) override;

    FILTER_STATE State() const { return m_state.load(); }
    IFilterGraph* Graph() const { return m_graph; }  // borrowed
    const std::u16string& FilterName() const { return m_name; }
    // The last failure met while streaming (S_OK when none since the last Pause from Stopped).
    HRESULT LastError() const { return m_lastError.load(); }
    void SetLastError(HRESULT hr) { m_lastError.store(hr); }

    virtual int PinCount() = 0;
    virtual BasePin* PinAt(int index) = 0;

protected:
    BaseFilter(const CLSID& clsid, std::u16string name);
    ~BaseFilter() = default;

    // IUnknown, IPersist, IMediaFilter and IBaseFilter for the subclass's GetInterface.
    void* GetFilterInterface(REFIID riid);
    // Stopped -> Paused: take resources (open encoders). Failure keeps the filter stopped.
    virtual HRESULT OnActive() { return S_OK; }
    // -> Stopped: release them. Input pins' receive locks are held while this runs.
    virtual void OnInactive() {}

private:
    CLSID m_clsid;
    std::u16string m_name;
    std::atomic<FILTER_STATE> m_state{State_Stopped};
    std::atomic<HRESULT> m_lastError{S_OK};
    IFilterGraph* m_graph = nullptr;  // not owned: the graph holds us
    ComPtr<IReferenceClock> m_clock;
};

// Copies a UTF-16 name into a fixed array, cut to fit and terminated.
void CopyName(char16_t* dest, size_t capacity, const std::u16string& name);
