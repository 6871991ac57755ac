/*
 * Walks the connected filters depth first in both directions: downstream through BaseFilter and
 * BasePin to find a recorded failure, upstream through COM interfaces to find a duration.
 * NotifyStreamingError feeds the result of the downstream walk to NotifyGraphEvent, which asks the
 * filter's graph for its event sink.
 */
#include "media/graph/graph_streaming.h"

#include <algorithm>

namespace {

// Our own filters are BaseFilters; a foreign one ends a walk.
BaseFilter* FilterOfPin(IPin* pin)
{
    auto* base = dynamic_cast<BasePin*>(pin);
    return base ? base->Filter() : nullptr;
}

HRESULT FailureBelow(BaseFilter* filter, int depth)
{
    // The depth limit ends the recursion even if connections form a loop. S_OK here means no
    // failure was found on this branch, so the caller goes on to its next output;
    // FindDownstreamFailure turns a final S_OK into E_FAIL.
    if (!filter || depth > 32) return S_OK;
    if (FAILED(filter->LastError())) return filter->LastError();
    for (int i = 0; i < filter->PinCount(); ++i) {
        BasePin* pin = filter->PinAt(i);
        if (!pin || pin->Direction() != PINDIR_OUTPUT || !pin->IsConnected()) continue;
        HRESULT hr = FailureBelow(FilterOfPin(pin->Peer()), depth + 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

LONGLONG DurationAbove(IPin* input, int depth)
{
    if (!input || depth > 32) return 0;
    ComPtr<IPin> peer;
    if (FAILED(input->ConnectedTo(peer.ReleaseAndGetAddressOf())) || !peer) return 0;
    PIN_INFO info;
    if (FAILED(peer->QueryPinInfo(&info)) || !info.pFilter) return 0;
    ComPtr<IBaseFilter> filter;
    // Attach takes over the reference QueryPinInfo handed out without adding another, so it is
    // released on every return below.
    filter.Attach(info.pFilter);
    if (auto seeking = filter.As<IMediaSeeking>()) {
        LONGLONG duration = 0;
        // A successful answer ends this branch, even when it is 0. Otherwise the inputs are
        // compared: branches of 50000000 and 80000000 give 80000000, or 8 seconds.
        if (SUCCEEDED(seeking->GetDuration(&duration))) return duration;
    }
    LONGLONG longest = 0;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return 0;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION dir;
        if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT)
            longest = std::max(longest, DurationAbove(pin.Get(), depth + 1));
    }
    return longest;
}

}  // namespace

void NotifyGraphEvent(BaseFilter* filter, LONG code, LONG_PTR param1, LONG_PTR param2)
{
    if (!filter || !filter->Graph()) return;
    ComPtr<IMediaEventSink> sink;
    if (SUCCEEDED(filter->Graph()->QueryInterface(IID_IMediaEventSink, sink.ReleaseAndGetVoidAddressOf())) && sink)
        sink->Notify(code, param1, param2);
}

HRESULT FindDownstreamFailure(BasePin* output)
{
    if (!output || !output->IsConnected()) return E_FAIL;
    HRESULT hr = FailureBelow(FilterOfPin(output->Peer()), 0);
    return FAILED(hr) ? hr : E_FAIL;
}

void NotifyStreamingError(BasePin* output)
{
    if (!output) return;
    NotifyGraphEvent(output->Filter(), EC_ERRORABORT, FindDownstreamFailure(output), 0);
}

LONGLONG UpstreamDuration(IPin* input)
{
    return DurationAbove(input, 0);
}
