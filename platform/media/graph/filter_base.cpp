/*
 * Implements the common part of filters and pins: connecting two pins, passing samples between
 * them and changing a filter's state. An output pin leads the connection: it proposes types, has
 * the input pin accept one, then fetches that pin's ISampleInput, through which samples, end of
 * stream and flushes are pushed by direct calls. Each input pin has a receive lock that serialises
 * this traffic with flushing and stopping. Connections can be made and cut only while the filter
 * is stopped.
 */
#include "media/graph/filter_base.h"

#include <algorithm>

#include "media/core/enumerators.h"

void CopyName(char16_t* dest, size_t capacity, const std::u16string& name)
{
    if (!dest || capacity == 0) return;
    // One place is kept for the terminator: with a capacity of 8, a name of 10 characters is cut
    // to 7 and the zero goes to dest[7].
    size_t n = std::min(name.size(), capacity - 1);
    std::copy_n(name.data(), n, dest);
    dest[n] = 0;
}

// ---------------------------------------------------------------------------------------
// BasePin

BasePin::BasePin(BaseFilter* filter, std::u16string name, PIN_DIRECTION dir)
    : m_filter(filter), m_name(std::move(name)), m_dir(dir)
{
}

HRESULT BasePin::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IPin)
        *ppv = static_cast<IPin*>(this);
    else
        *ppv = GetPinInterface(riid);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// A pin has no count of its own. References go to the filter's controlling unknown, so holding a
// pin keeps the whole filter alive.
ULONG BasePin::AddRef()
{
    return m_filter->ControllingUnknown()->AddRef();
}

ULONG BasePin::Release()
{
    return m_filter->ControllingUnknown()->Release();
}

HRESULT BasePin::ConnectedTo(IPin** pin)
{
    if (!pin) return E_POINTER;
    *pin = nullptr;
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected.CopyTo(pin);
}

HRESULT BasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    if (!m_connected) {
        *mt = AM_MEDIA_TYPE();
        return VFW_E_NOT_CONNECTED;
    }
    *mt = m_mt;
    return S_OK;
}

HRESULT BasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info) return E_POINTER;
    info->pFilter = m_filter;
    // The caller receives a counted filter pointer and must release it.
    m_filter->AddRef();
    info->dir = m_dir;
    CopyName(info->achName, MAX_PIN_NAME, m_name);
    return S_OK;
}

HRESULT BasePin::QueryDirection(PIN_DIRECTION* dir)
{
    if (!dir) return E_POINTER;
    *dir = m_dir;
    return S_OK;
}

HRESULT BasePin::QueryId(BSTR* id)
{
    if (!id) return E_POINTER;
    *id = BSTR(m_name);
    return S_OK;
}

HRESULT BasePin::QueryAccept(const AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    // Any answer other than S_OK, failures included, is reported as S_FALSE.
    return CheckMediaType(*mt) == S_OK ? S_OK : S_FALSE;
}

HRESULT BasePin::EnumMediaTypes(IEnumMediaTypes** out)
{
    if (!out) return E_POINTER;
    std::vector<AM_MEDIA_TYPE> types;
    for (int i = 0;; ++i) {
        AM_MEDIA_TYPE mt;
        // Positions are asked from 0 until the first answer other than S_OK. A GetMediaType
        // override must therefore end its list that way and leave no gaps, or later types are
        // never seen.
        if (GetMediaType(i, &mt) != S_OK) break;
        types.push_back(std::move(mt));
    }
    return CreateMediaTypeEnumerator(std::move(types), out);
}

// Cuts this side only; the peer has to be disconnected by its own call.
HRESULT BasePin::Disconnect()
{
    if (m_filter->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!m_connected) return S_FALSE;
    // Runs before the connection is cleared, so an override of BreakConnect can still see the peer
    // and the type.
    BreakConnect();
    ClearConnection();
    return S_OK;
}

void BasePin::SetConnection(IPin* peer, const AM_MEDIA_TYPE& mt)
{
    m_connected = peer;
    m_mt = mt;
}

void BasePin::ClearConnection()
{
    m_connected = nullptr;
    m_mt = AM_MEDIA_TYPE();
}

// ---------------------------------------------------------------------------------------
// BaseOutputPin

namespace {
// Tells a type that can be connected with as it stands from a pattern with open fields.
bool IsFullType(const AM_MEDIA_TYPE& mt)
{
    return !(mt.majortype == GUID_NULL) && !(mt.subtype == GUID_NULL) && !(mt.formattype == GUID_NULL);
}
}  // namespace

// Tries one concrete type. The receiver records the connection first, inside ReceiveConnection,
// and this side follows, so a failure after that point has to be undone on both.
HRESULT BaseOutputPin::AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE& mt)
{
    if (CheckMediaType(mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = receivePin->ReceiveConnection(this, &mt);
    if (FAILED(hr)) return hr;
    SetConnection(receivePin, mt);
    hr = CompleteConnect(receivePin);
    if (FAILED(hr)) {
        // The receiver already counts itself connected; without this call it would answer later
        // attempts with VFW_E_ALREADY_CONNECTED.
        receivePin->Disconnect();
        BreakConnect();
        ClearConnection();
        return hr;
    }
    return S_OK;
}

HRESULT BaseOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (!receivePin) return E_POINTER;
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    if (Filter()->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    // Starts as the wrong direction, so a peer that reports success without writing a value is
    // refused.
    PIN_DIRECTION peerDir = PINDIR_OUTPUT;
    if (FAILED(receivePin->QueryDirection(&peerDir)) || peerDir != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;

    // A full type gets a single attempt with no fallback to other types, and the caller sees the
    // exact error.
    if (mt && IsFullType(*mt)) {
        HRESULT hr = AttemptConnection(receivePin, *mt);
        return SUCCEEDED(hr) ? S_OK : hr;
    }
    // A null type becomes an empty pattern, while a partial one narrows the candidates from both
    // sides.
    AM_MEDIA_TYPE pattern = mt ? *mt : AM_MEDIA_TYPE();
    // A receiver that cannot connect at all (running, taken) says so rather than "no type".
    HRESULT refusal = VFW_E_NO_ACCEPTABLE_TYPES;
    // Most failures just move on to the next candidate. The two remembered here concern the pins'
    // state rather than the type: if the receiver is running, Connect returns VFW_E_NOT_STOPPED in
    // the end.
    auto attempt = [&](const AM_MEDIA_TYPE& candidate) {
        HRESULT hr = AttemptConnection(receivePin, candidate);
        if (hr == VFW_E_NOT_STOPPED || hr == VFW_E_ALREADY_CONNECTED) refusal = hr;
        return SUCCEEDED(hr);
    };

    // Own proposals first, then the receiver's.
    for (int i = 0;; ++i) {
        AM_MEDIA_TYPE candidate;
        if (GetMediaType(i, &candidate) != S_OK) break;
        if (!MediaTypeMatchesPartial(pattern, candidate)) continue;
        if (attempt(candidate)) return S_OK;
    }
    ComPtr<IEnumMediaTypes> theirs;
    if (SUCCEEDED(receivePin->EnumMediaTypes(theirs.ReleaseAndGetAddressOf())) && theirs) {
        AM_MEDIA_TYPE* raw = nullptr;
        ULONG fetched = 0;
        while (theirs->Next(1, &raw, &fetched) == S_OK && fetched == 1) {
            // Copied and freed at once, so the continue and return below cannot leak the
            // enumerator's allocation.
            AM_MEDIA_TYPE candidate = *raw;
            DeleteMediaType(raw);
            // Receivers may list partial types as hints, as a compressor's input pin does; those
            // cannot be connected with directly.
            if (!IsFullType(candidate) || !MediaTypeMatchesPartial(pattern, candidate)) continue;
            if (attempt(candidate)) return S_OK;
        }
    }
    return refusal;
}

HRESULT BaseOutputPin::CompleteConnect(IPin* peer)
{
    ComPtr<ISampleInput> input;
    // Samples travel through this interface, so a pin without it cannot be connected even if it
    // accepted the type.
    if (FAILED(peer->QueryInterface(IID_ISampleInput, input.ReleaseAndGetVoidAddressOf())) || !input)
        return VFW_E_NO_ACCEPTABLE_TYPES;
    m_input = input;
    return S_OK;
}

void BaseOutputPin::BreakConnect()
{
    m_input = nullptr;
}

FlowResult BaseOutputPin::Deliver(const MediaSample& sample)
{
    // Data for an unconnected output is reported to the caller, whereas the flush calls below do
    // nothing in that case.
    if (!m_input) return FlowResult::NotConnected;
    return m_input->Receive(sample);
}

FlowResult BaseOutputPin::DeliverEndOfStream()
{
    if (!m_input) return FlowResult::NotConnected;
    return m_input->EndOfStream();
}

void BaseOutputPin::DeliverBeginFlush()
{
    if (m_input) m_input->BeginFlush();
}

void BaseOutputPin::DeliverEndFlush()
{
    if (m_input) m_input->EndFlush();
}

// ---------------------------------------------------------------------------------------
// BaseInputPin

HRESULT BaseInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt)
{
    if (!connector || !mt) return E_POINTER;
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    if (Filter()->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION peerDir = PINDIR_INPUT;
    if (FAILED(connector->QueryDirection(&peerDir)) || peerDir != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (CheckMediaType(*mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    // Recorded before CompleteConnect so that an override can already use the peer and type; the
    // failure path takes it back.
    SetConnection(connector, *mt);
    HRESULT hr = CompleteConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        ClearConnection();
        return hr;
    }
    return S_OK;
}

void* BaseInputPin::GetPinInterface(REFIID riid)
{
    if (riid == IID_ISampleInput) return static_cast<ISampleInput*>(this);
    return nullptr;
}

FlowResult BaseInputPin::Receive(const MediaSample& sample)
{
    // Held for the whole of OnReceive, so samples are handled one at a time and Stop can wait for
    // the current one. The mutex is not recursive: OnReceive must not stop its own filter.
    std::lock_guard lock(m_receiveLock);
    if (!IsConnected()) return FlowResult::NotConnected;
    // Tested under the lock, so a caller that was waiting while a flush or stop began is turned
    // away before it reaches OnReceive.
    if (m_flushing.load() || Filter()->State() == State_Stopped) return FlowResult::Flushing;
    return OnReceive(sample);
}

FlowResult BaseInputPin::EndOfStream()
{
    std::lock_guard lock(m_receiveLock);
    if (!IsConnected()) return FlowResult::NotConnected;
    if (m_flushing.load() || Filter()->State() == State_Stopped) return FlowResult::Flushing;
    return OnEndOfStream();
}

void BaseInputPin::BeginFlush()
{
    // Set before taking the lock, so waiting samples are refused as they get in, and OnBeginFlush
    // waits for no more than the calls already being handled.
    m_flushing.store(true);
    std::lock_guard lock(m_receiveLock);
    OnBeginFlush();
}

void BaseInputPin::EndFlush()
{
    std::lock_guard lock(m_receiveLock);
    OnEndFlush();
    // Cleared last, still under the lock, so no new sample can enter before OnEndFlush has
    // finished.
    m_flushing.store(false);
}

// ---------------------------------------------------------------------------------------
// BaseFilter

BaseFilter::BaseFilter(const CLSID& clsid, std::u16string name) : m_clsid(clsid), m_name(std::move(name)) {}

void* BaseFilter::GetFilterInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IBaseFilter) return static_cast<IBaseFilter*>(this);
    if (riid == IID_IMediaFilter) return static_cast<IMediaFilter*>(this);
    if (riid == IPersist::iid) return static_cast<IPersist*>(this);
    return nullptr;
}

HRESULT BaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT BaseFilter::Stop()
{
    if (m_state.load() == State_Stopped) return S_OK;
    // Set before the locks are taken: a Receive that gets its lock from here on sees the stopped
    // state and leaves.
    m_state.store(State_Stopped);
    // Wait for every Receive in progress to leave before resources go.
    std::vector<std::unique_lock<std::mutex>> held;
    // The locks of all input pins stay held until the function returns, so OnInactive can free
    // resources that OnReceive uses.
    for (int i = 0; i < PinCount(); ++i)
        if (auto* in = dynamic_cast<BaseInputPin*>(PinAt(i))) held.emplace_back(in->ReceiveLock());
    OnInactive();
    return S_OK;
}

HRESULT BaseFilter::Pause()
{
    // Resources are set up only when leaving the stopped state; going from running to paused just
    // changes the state.
    if (m_state.load() == State_Stopped) {
        // Reset before OnActive, so an error recorded during start-up is not wiped.
        m_lastError.store(S_OK);
        // The state is still stopped during this call, so input pins refuse samples until the
        // set-up is done. On failure the filter simply stays stopped.
        HRESULT hr = OnActive();
        if (FAILED(hr)) return hr;
    }
    m_state.store(State_Paused);
    return S_OK;
}

HRESULT BaseFilter::Run(REFERENCE_TIME)
{
    if (m_state.load() == State_Stopped) {
        // A stopped filter goes through Pause, so OnActive runs on this path too.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    m_state.store(State_Running);
    return S_OK;
}

HRESULT BaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state) return E_POINTER;
    *state = m_state.load();
    return S_OK;
}

HRESULT BaseFilter::SetSyncSource(IReferenceClock* clock)
{
    m_clock = clock;
    return S_OK;
}

HRESULT BaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock) return E_POINTER;
    return m_clock.CopyTo(clock);
}

HRESULT BaseFilter::EnumPins(IEnumPins** out)
{
    if (!out) return E_POINTER;
    std::vector<ComPtr<IPin>> pins;
    for (int i = 0; i < PinCount(); ++i) pins.emplace_back(PinAt(i));
    return CreatePinEnumerator(std::move(pins), out);
}

HRESULT BaseFilter::FindPin(LPCOLESTR id, IPin** pin)
{
    if (!id || !pin) return E_POINTER;
    *pin = nullptr;
    for (int i = 0; i < PinCount(); ++i) {
        BasePin* p = PinAt(i);
        // Compares the text, not the pointers. A pin's id is its name, as QueryId returns it, so
        // names should differ within a filter: the first match wins.
        if (p->Name() == id) {
            *pin = p;
            p->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT BaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info) return E_POINTER;
    CopyName(info->achName, MAX_FILTER_NAME, m_name);
    info->pGraph = m_graph;
    // The caller must release this reference; outside a graph the pointer is null.
    if (m_graph) m_graph->AddRef();
    return S_OK;
}

HRESULT BaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCOLESTR name)
{
    m_graph = graph;
    // A null name keeps the current one.
    if (name) m_name = name;
    return S_OK;
}
