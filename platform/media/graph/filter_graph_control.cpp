// The filter graph: state changes, the clock, events and seeking.
#include <algorithm>
#include <chrono>

#include "com/factory.h"
#include "media/core/media_module.h"
#include "media/graph/filter_graph.h"

namespace {

// Runs on steady_clock, which does not jump when the system time is changed. Its starting point is
// arbitrary, so only differences between two readings mean anything.
class SystemClock : public ComObjectRoot, public IReferenceClock {
public:
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IReferenceClock) return static_cast<IReferenceClock*>(this);
        return nullptr;
    }
    HRESULT GetTime(REFERENCE_TIME* time) override
    {
        if (!time) return E_POINTER;
        // REFERENCE_TIME counts units of 100 ns, hence the division: one second is 1,000,000,000
        // ns, or 10,000,000 units.
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
        return S_OK;
    }
};

}  // namespace

IClassFactory* SystemClockFactory()
{
    static ClassFactory<SystemClock> factory;
    return &factory;
}

HRESULT CreateSystemClock(IReferenceClock** out)
{
    if (!out) return E_POINTER;
    return ComObject<SystemClock>::CreateInstance(nullptr, IID_IReferenceClock, reinterpret_cast<void**>(out));
}

// ---- State ----

HRESULT FilterGraph::PauseFromStopped()
{
    // A clock set by the caller is kept, even a null one. This has to run while m_state is still
    // Stopped, since SetSyncSource refuses any other state.
    if (!m_clockChosen) SetDefaultSyncSource();
    std::vector<LONG_PTR> renderers;
    for (IBaseFilter* r : Renderers()) renderers.push_back(reinterpret_cast<LONG_PTR>(r));
    // The queue gets the renderers before any filter is paused, because filters may start to
    // notify from their own threads as soon as they become active.
    m_events.BeginRun(renderers);
    // Receivers become active before the filters that feed them, so a source's first sample finds
    // its downstream ready.
    std::vector<IBaseFilter*> order = DownstreamFirst();
    for (size_t i = 0; i < order.size(); ++i) {
        HRESULT hr = order[i]->Pause();
        if (FAILED(hr)) {
            // Undoes the filters paused so far and the one that failed. If the second of three
            // fails, i is 1 and filters 0 and 1 are stopped; filter 2 was not touched. The graph's
            // own Stop would do nothing here, as m_state is still Stopped.
            for (size_t j = 0; j <= i; ++j) order[j]->Stop();
            return hr;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Pause()
{
    if (m_state == State_Paused) return S_OK;
    if (m_state == State_Stopped) return PauseFromStopped();
    for (IBaseFilter* f : DownstreamFirst()) f->Pause();
    m_state = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::RunAt(REFERENCE_TIME start)
{
    if (m_state == State_Running) return S_OK;
    // A stopped graph passes through Paused first, so filters take their resources there and
    // PauseFromStopped has already cleaned up if one of them fails.
    if (m_state == State_Stopped) {
        HRESULT hr = PauseFromStopped();
        if (FAILED(hr)) return hr;
    }
    for (IBaseFilter* f : DownstreamFirst()) {
        HRESULT hr = f->Run(start);
        if (FAILED(hr)) {
            // m_state is Paused at this point, so Stop does its full work and reaches the filters
            // that are already running as well as the rest.
            Stop();
            return hr;
        }
    }
    m_state = State_Running;
    return S_OK;
}

HRESULT FilterGraph::Run()
{
    REFERENCE_TIME start = 0;
    // Stream time 0 a little after now, so that the first samples are not already late.
    if (m_clock && SUCCEEDED(m_clock->GetTime(&start))) start += UNITS / 100;
    return RunAt(start);
}

HRESULT FilterGraph::Run(REFERENCE_TIME start)
{
    return RunAt(start);
}

HRESULT FilterGraph::Stop()
{
    // Makes repeated calls harmless; the destructor relies on this and calls Stop whatever the
    // state.
    if (m_state == State_Stopped) return S_OK;
    // Downstream first: a stopped filter refuses samples at once, so every thread upstream
    // of it finishes what it is doing and can be joined.
    for (IBaseFilter* f : DownstreamFirst()) f->Stop();
    m_state = State_Stopped;
    return S_OK;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* state)
{
    // Reports the graph's own state at once. The timeout is ignored and the filters are not asked.
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT FilterGraph::GetState(DWORD, FILTER_STATE* state)
{
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT FilterGraph::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

// ---- Clock ----

HRESULT FilterGraph::SetSyncSource(IReferenceClock* clock)
{
    // The clock cannot change while filters are active, so they all work from the same one for a
    // whole run.
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    m_clock = clock;
    // Recorded even when `clock` is null: running without a clock is a valid choice, which
    // PauseFromStopped must not replace with the default.
    m_clockChosen = true;
    for (const auto& e : m_filters) e.filter->SetSyncSource(clock);
    return S_OK;
}

HRESULT FilterGraph::GetSyncSource(IReferenceClock** clock)
{
    if (!clock) return E_POINTER;
    return m_clock.CopyTo(clock);
}

HRESULT FilterGraph::SetDefaultSyncSource()
{
    ComPtr<IReferenceClock> clock;
    HRESULT hr = CreateSystemClock(clock.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // Going through SetSyncSource also passes the clock to the filters and marks it as chosen, so
    // later pauses keep it instead of creating another.
    return SetSyncSource(clock.Get());
}

// ---- Events ----

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
{
    return m_events.GetEvent(code, param1, param2, msTimeout);
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR)
{
    return S_OK;
}

HRESULT FilterGraph::SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instanceData)
{
    m_events.SetNotifyWindow(reinterpret_cast<HWND>(hwnd), static_cast<UINT>(message), instanceData);
    return S_OK;
}

HRESULT FilterGraph::SetNotifyFlags(LONG flags)
{
    return m_events.SetNotifyFlags(flags);
}

HRESULT FilterGraph::GetNotifyFlags(LONG* flags)
{
    if (!flags) return E_POINTER;
    *flags = m_events.NotifyFlags();
    return S_OK;
}

HRESULT FilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    m_events.Notify(code, param1, param2);
    return S_OK;
}

// ---- Seeking: from the renderers ----

HRESULT FilterGraph::GetCapabilities(DWORD* capabilities)
{
    // Announces only the three readings answered below, and no ability to set a position.
    if (!capabilities) return E_POINTER;
    *capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

HRESULT FilterGraph::GetDuration(LONGLONG* duration)
{
    if (!duration) return E_POINTER;
    *duration = 0;
    bool answered = false;
    // The longest answer wins, as the graph is done only when its longest stream is. Answers of
    // 90,000,000 and 100,000,000 give 100,000,000, or 10 s. Renderers without IMediaSeeking are
    // passed over; if none answers, the result is 0 with E_NOTIMPL.
    for (IBaseFilter* r : Renderers()) {
        ComPtr<IMediaSeeking> seeking;
        LONGLONG d = 0;
        if (SUCCEEDED(r->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf())) && seeking &&
            SUCCEEDED(seeking->GetDuration(&d))) {
            *duration = std::max(*duration, d);
            answered = true;
        }
    }
    return answered ? S_OK : E_NOTIMPL;
}

HRESULT FilterGraph::GetStopPosition(LONGLONG* stop)
{
    // The stop position is the end of the longest stream, so it fails in the same cases as
    // GetDuration.
    return GetDuration(stop);
}

HRESULT FilterGraph::GetCurrentPosition(LONGLONG* current)
{
    if (!current) return E_POINTER;
    *current = 0;
    bool answered = false;
    // Takes the position of the renderer that is furthest behind: 30,000,000 and 20,000,000 give
    // 20,000,000. The first answer is stored as it is, because a minimum against the initial 0
    // would stay 0.
    for (IBaseFilter* r : Renderers()) {
        ComPtr<IMediaSeeking> seeking;
        LONGLONG p = 0;
        if (SUCCEEDED(r->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf())) && seeking &&
            SUCCEEDED(seeking->GetCurrentPosition(&p))) {
            *current = answered ? std::min(*current, p) : p;
            answered = true;
        }
    }
    return answered ? S_OK : E_NOTIMPL;
}

HRESULT FilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    // Either pointer may be null to skip that value. A failure of the first does not prevent the
    // second from being read; if both fail, the code of the stop position is returned.
    HRESULT hr = S_OK;
    if (current) hr = GetCurrentPosition(current);
    if (stop) {
        HRESULT h2 = GetStopPosition(stop);
        if (FAILED(h2)) hr = h2;
    }
    return hr;
}
