// The filter graph: membership, connection and rendering.
#include "media/graph/filter_graph.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "com/factory.h"
#include "media/core/enumerators.h"
#include "media/core/media_module.h"
#include "media/graph/samplegrabber.h"

namespace {

// Empty for a null pin or a failed query. QueryPinInfo returns pFilter with a reference that the
// caller owes; Attach adopts it without adding another, so the returned pointer releases it
// exactly once.
ComPtr<IBaseFilter> FilterOf(IPin* pin)
{
    PIN_INFO info;
    ComPtr<IBaseFilter> filter;
    if (pin && SUCCEEDED(pin->QueryPinInfo(&info))) filter.Attach(info.pFilter);
    return filter;
}

// Collects the pins into a list with a reference to each, so that callers can connect or
// disconnect while they walk it. A null filter or a failed enumeration gives an empty list, which
// callers treat as "no pins".
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> result;
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return result;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) result.push_back(pin);
    return result;
}

bool IsDirection(IPin* pin, PIN_DIRECTION wanted)
{
    PIN_DIRECTION dir;
    return pin && SUCCEEDED(pin->QueryDirection(&dir)) && dir == wanted;
}

// Asks the pin itself rather than keeping a record in the graph, so connections made or broken
// directly between pins are seen too.
bool IsConnected(IPin* pin)
{
    ComPtr<IPin> peer;
    return pin && SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer;
}

// Failures that mean "no type in common" (the colour converter may help), as opposed to pins
// that cannot connect at all.
bool IsTypeFailure(HRESULT hr)
{
    return hr == VFW_E_NO_ACCEPTABLE_TYPES || hr == VFW_E_TYPE_NOT_ACCEPTED || hr == VFW_E_INVALIDMEDIATYPE ||
           hr == VFW_E_CANNOT_CONNECT || hr == VFW_E_NO_TYPES;
}

}  // namespace

bool IsRendererFilter(IBaseFilter* filter)
{
    if (!filter) return false;
    ComPtr<IAMFilterMiscFlags> flags;
    // Where the interface exists its flag is final, even if the pins suggest otherwise; the pin
    // test below is only for filters without it.
    if (SUCCEEDED(filter->QueryInterface(IID_IAMFilterMiscFlags, flags.ReleaseAndGetVoidAddressOf())) && flags)
        return (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
    bool inputs = false;
    // One output pin rules the filter out, and a filter with no pins at all is no renderer either.
    // Two inputs and no output give true; one input and one output give false.
    for (const auto& pin : PinsOf(filter)) {
        if (IsDirection(pin.Get(), PINDIR_OUTPUT)) return false;
        inputs = true;
    }
    return inputs;
}

ComModule& FilterGraph::Module()
{
    return MediaModule();
}

FilterGraph::~FilterGraph()
{
    // The order matters: stop the filters, break connections, then drop references. Connected pins
    // hold references to each other's filters, so clearing the list first would leave a connected
    // pair keeping itself alive.
    Stop();
    for (auto& e : m_filters) {
        DisconnectAll(e.filter.Get());
        // The filter keeps only a borrowed graph pointer. Someone outside may still hold the
        // filter, so the pointer has to be cleared before the graph is gone.
        e.filter->JoinFilterGraph(nullptr, nullptr);
    }
    m_filters.clear();
}

void* FilterGraph::GetInterface(REFIID riid)
{
    // IUnknown is reachable through several bases. It has to be answered through the same one each
    // time, because COM compares IUnknown pointers to decide whether two interfaces belong to one
    // object.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
        return static_cast<IGraphBuilder*>(this);
    if (riid == IID_IMediaControl) return static_cast<IMediaControl*>(this);
    if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx) return static_cast<IMediaEventEx*>(this);
    if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
    if (riid == IID_IMediaFilter || riid == IPersist::iid) return static_cast<IMediaFilter*>(this);
    if (riid == IID_IMediaEventSink) return static_cast<IMediaEventSink*>(this);
    return nullptr;
}

bool FilterGraph::Holds(IBaseFilter* filter) const
{
    return std::any_of(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
}

bool FilterGraph::PinInGraph(IPin* pin) const
{
    ComPtr<IBaseFilter> filter = FilterOf(pin);
    return filter && Holds(filter.Get());
}

// Gives a name that no entry of m_filters has yet, comparing exactly, case included. With "Mux"
// present, a second "Mux" becomes "Mux 0001" and a third "Mux 0002". A null or empty request
// starts from "Filter".
std::u16string FilterGraph::UniqueName(LPCOLESTR wanted) const
{
    std::u16string base = wanted && *wanted ? std::u16string(wanted) : std::u16string(u"Filter");
    // Leaves room for the suffix, a space and four digits, plus the terminator: 5 + 1 = 6. The
    // numbered name then still fits the fixed name array of FILTER_INFO.
    base = base.substr(0, MAX_FILTER_NAME - 6);
    auto taken = [&](const std::u16string& n) {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.name == n; });
    };
    if (!taken(base)) return base;
    for (int i = 1;; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %04d", i);
        std::u16string candidate = base + Utf8ToUtf16(suffix);
        if (!taken(candidate)) return candidate;
    }
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCOLESTR name)
{
    if (!filter) return E_POINTER;
    if (Holds(filter)) return E_INVALIDARG;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    std::u16string unique = UniqueName(name);
    // The entry is added only after the filter has accepted the graph, so a refusal leaves the
    // list as it was.
    HRESULT hr = filter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), unique.c_str());
    if (FAILED(hr)) return hr;
    // The clock may still be null here. If none is chosen by the first pause, PauseFromStopped
    // picks one and SetSyncSource passes it to the filters already listed.
    filter->SetSyncSource(m_clock.Get());
    m_filters.push_back({ComPtr<IBaseFilter>(filter), unique});
    // The success code VFW_S_DUPLICATE_NAME reports any difference from the requested name, so a
    // shortened name gives it as well. Test the result with SUCCEEDED, not against S_OK.
    return (name && unique != name) ? VFW_S_DUPLICATE_NAME : S_OK;
}

void FilterGraph::DisconnectAll(IBaseFilter* filter)
{
    for (const auto& pin : PinsOf(filter)) {
        ComPtr<IPin> peer;
        // Both ends are told, as each pin keeps its own reference to the other. The local peer
        // pointer keeps the far pin alive after this pin has let go of it.
        if (SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer) {
            peer->Disconnect();
            pin->Disconnect();
        }
    }
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter)
{
    if (!filter) return E_POINTER;
    auto it =
        std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Erasing the entry drops the graph's reference, which may be the last one; this copy keeps
    // the filter alive through the calls below.
    ComPtr<IBaseFilter> keep = it->filter;
    m_filters.erase(it);
    DisconnectAll(keep.Get());
    keep->JoinFilterGraph(nullptr, nullptr);
    keep->SetSyncSource(nullptr);
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** out)
{
    if (!out) return E_POINTER;
    std::vector<ComPtr<IBaseFilter>> filters;
    for (const auto& e : m_filters) filters.push_back(e.filter);
    return CreateFilterEnumerator(std::move(filters), out);
}

HRESULT FilterGraph::FindFilterByName(LPCOLESTR name, IBaseFilter** filter)
{
    if (!name || !filter) return E_POINTER;
    *filter = nullptr;
    for (const auto& e : m_filters)
        if (e.name == name) return e.filter.CopyTo(filter);
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt)
{
    if (!output || !input) return E_POINTER;
    if (!PinInGraph(output) || !PinInGraph(input)) return VFW_E_NOT_IN_GRAPH;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!IsDirection(output, PINDIR_OUTPUT) || !IsDirection(input, PINDIR_INPUT)) return VFW_E_INVALID_DIRECTION;
    // The pin's own result goes back unchanged, because Connect uses it to decide whether a
    // converter is worth trying.
    return output->Connect(input, mt);
}

HRESULT FilterGraph::Reconnect(IPin* pin)
{
    if (!pin) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) || !peer) return VFW_E_NOT_CONNECTED;
    // The caller may pass either end. Connect has to be called on the output pin, so sort the two
    // by direction first.
    IPin* output = IsDirection(pin, PINDIR_OUTPUT) ? pin : peer.Get();
    IPin* input = output == pin ? peer.Get() : pin;
    // Read the type before disconnecting, as it is meaningful only while connected. The same type
    // is then proposed again; if that fails, both pins stay disconnected.
    AM_MEDIA_TYPE mt;
    output->ConnectionMediaType(&mt);
    input->Disconnect();
    output->Disconnect();
    HRESULT hr = output->Connect(input, &mt);
    return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT FilterGraph::Disconnect(IPin* pin)
{
    if (!pin) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    return pin->Disconnect();
}

// Puts a colour converter between the two pins and leaves it in the graph on success. On failure
// the converter is removed, which also frees `output` if the first half had been connected.
HRESULT FilterGraph::ConnectThroughConverter(IPin* output, IPin* input)
{
    ComPtr<IBaseFilter> converter;
    HRESULT hr = CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  converter.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr)) return hr;
    hr = AddFilter(converter.Get(), u"Color Space Converter");
    if (FAILED(hr)) return hr;
    ComPtr<IPin> in, out;
    // The conditional picks which variable to assign: an input pin goes to `in`, anything else to
    // `out`. If either stays empty, the next step gives E_UNEXPECTED.
    for (const auto& pin : PinsOf(converter.Get())) (IsDirection(pin.Get(), PINDIR_INPUT) ? in : out) = pin;
    hr = in && out ? output->Connect(in.Get(), nullptr) : E_UNEXPECTED;
    if (SUCCEEDED(hr)) hr = out->Connect(input, nullptr);
    if (FAILED(hr)) {
        RemoveFilter(converter.Get());  // breaks whatever was made
        return hr;
    }
    return S_OK;
}

HRESULT FilterGraph::Connect(IPin* output, IPin* input)
{
    HRESULT hr = ConnectDirect(output, input, nullptr);
    if (SUCCEEDED(hr)) return S_OK;
    if (!IsTypeFailure(hr)) return hr;
    // If the converter does not help either, the caller gets the failure of the direct attempt,
    // which tells why the two pins did not match.
    return SUCCEEDED(ConnectThroughConverter(output, input)) ? S_OK : hr;
}

HRESULT FilterGraph::Render(IPin* output)
{
    if (!output) return E_POINTER;
    if (!PinInGraph(output)) return VFW_E_NOT_IN_GRAPH;
    if (!IsDirection(output, PINDIR_OUTPUT)) return VFW_E_INVALID_DIRECTION;
    if (IsConnected(output)) return VFW_E_ALREADY_CONNECTED;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // A snapshot: Connect may add a converter while we walk.
    std::vector<ComPtr<IBaseFilter>> filters;
    for (const auto& e : m_filters) filters.push_back(e.filter);
    for (const auto& filter : filters) {
        ComPtr<IAMFilterMiscFlags> flags;
        // Only the flag counts here, not the pin test of IsRendererFilter: a filter that merely
        // lacks outputs is not picked as a target. Candidates are tried in the order they were
        // added.
        if (FAILED(filter->QueryInterface(IID_IAMFilterMiscFlags, flags.ReleaseAndGetVoidAddressOf())) || !flags ||
            !(flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER))
            continue;
        for (const auto& pin : PinsOf(filter.Get())) {
            if (!IsDirection(pin.Get(), PINDIR_INPUT) || IsConnected(pin.Get())) continue;
            if (SUCCEEDED(Connect(output, pin.Get()))) return S_OK;
            break;  // the first free input of each multiplexer
        }
    }
    return VFW_E_CANNOT_RENDER;
}

// Depth-first walk that appends a filter after everything it feeds. For A -> B -> C, added in that
// order, visiting A descends to C first, and the result is C, B, A. The pointers are borrowed from
// m_filters.
std::vector<IBaseFilter*> FilterGraph::DownstreamFirst() const
{
    std::vector<IBaseFilter*> order;
    std::set<IBaseFilter*> seen;
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* f) {
        // Marked on entry, before descending, so a filter reached by two branches is listed once
        // and a loop of connections cannot recurse forever.
        if (!seen.insert(f).second) return;
        for (const auto& pin : PinsOf(f)) {
            if (!IsDirection(pin.Get(), PINDIR_OUTPUT)) continue;
            ComPtr<IPin> peer;
            if (FAILED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) || !peer) continue;
            ComPtr<IBaseFilter> next = FilterOf(peer.Get());
            if (next && Holds(next.Get())) visit(next.Get());
        }
        order.push_back(f);
    };
    for (const auto& e : m_filters) visit(e.filter.Get());
    return order;
}

// Renderers with at least one connected input, as borrowed pointers. PauseFromStopped gives this
// set to the event queue, and the seeking methods ask its members for their times.
std::vector<IBaseFilter*> FilterGraph::Renderers() const
{
    std::vector<IBaseFilter*> result;
    for (const auto& e : m_filters) {
        if (!IsRendererFilter(e.filter.Get())) continue;
        // A renderer nothing feeds never ends a stream.
        bool fed = false;
        for (const auto& pin : PinsOf(e.filter.Get()))
            fed = fed || (IsDirection(pin.Get(), PINDIR_INPUT) && IsConnected(pin.Get()));
        if (fed) result.push_back(e.filter.Get());
    }
    return result;
}
