// The filter graph object (see graph.h for what it does and on which threads).
//
// Ownership: the graph holds its filters (one reference each) and its clock; it breaks every
// connection of a filter it lets go of and tells the filter it left (JoinFilterGraph(null)).
// Threads: the filter list and the state are the apartment thread's (no lock); the event queue
// has its own lock; Notify and the seeking reads may come from any thread.
#pragma once

#include <string>
#include <vector>

#include "media/graph/graph.h"
#include "media/graph/graph_events.h"

class FilterGraph : public ComObjectRoot,
                    public IGraphBuilder,
                    public IMediaControl,
                    public IMediaEventEx,
                    public IMediaSeeking,
                    public IMediaFilter,
                    public IMediaEventSink {
public:
    FilterGraph() = default;
    ~FilterGraph();
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter* filter, LPCOLESTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** out) override;
    HRESULT FindFilterByName(LPCOLESTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override;
    // IGraphBuilder
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;

    // IMediaControl (Stop and Pause also serve IMediaFilter)
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
    // IMediaFilter
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    // IMediaEvent / IMediaEventEx
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instanceData) override;
    HRESULT SetNotifyFlags(LONG flags) override;
    HRESULT GetNotifyFlags(LONG* flags) override;
    // IMediaEventSink
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;

private:
    struct Entry {
        ComPtr<IBaseFilter> filter;
        std::u16string name;
    };
    bool Holds(IBaseFilter* filter) const;
    bool PinInGraph(IPin* pin) const;
    std::u16string UniqueName(LPCOLESTR wanted) const;
    void DisconnectAll(IBaseFilter* filter);
    HRESULT ConnectThroughConverter(IPin* output, IPin* input);
    // Every filter after all those it delivers to.
    std::vector<IBaseFilter*> DownstreamFirst() const;
    std::vector<IBaseFilter*> Renderers() const;
    HRESULT PauseFromStopped();
    HRESULT RunAt(REFERENCE_TIME start);

    std::vector<Entry> m_filters;  // in the order added
    FILTER_STATE m_state = State_Stopped;
    ComPtr<IReferenceClock> m_clock;
    bool m_clockChosen = false;  // SetSyncSource was called (a null clock included)
    GraphEventQueue m_events;
};

// Whether the graph counts `filter` as a renderer: IAMFilterMiscFlags says so, or (without
// that interface) it has input pins and no output pins.
bool IsRendererFilter(IBaseFilter* filter);

// A new system clock (CLSID_SystemClock). (transfer full)
HRESULT CreateSystemClock(IReferenceClock** out);
