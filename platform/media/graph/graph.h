// The filter graph: the object that holds filters, connects their pins, runs them and reports
// what happened while they ran.
//
//   CoCreateInstance(CLSID_FilterGraph, ..., IGraphBuilder) -> AddFilter -> Connect / Render
//   -> QueryInterface IMediaControl, IMediaEventEx, IMediaSeeking, IMediaFilter -> Run ...
//
// Connecting: Connect(output, input) lets the output pin propose and the input pin accept
// (streaming.h); when the two share no type it puts the colour converter (CLSID_Colour) between
// them, the only filter the graph inserts by itself. Render(output) connects the output to the
// first free input pin of a multiplexer in the graph (a filter whose IAMFilterMiscFlags says
// AM_FILTER_MISC_FLAGS_IS_RENDERER), through the colour converter where needed.
//
// Running: push model, no thread of the graph's own: each source output has its streaming thread,
// transforms may hand samples on through bounded queues. Pause and Run reach the filters from the
// most downstream upstream, Stop likewise, and Stop returns once every streaming thread has been
// joined. With a reference clock (the default one, CLSID_SystemClock, is picked at the first Run
// unless SetSyncSource was called) sources deliver in step with the clock; after
// IMediaFilter::SetSyncSource(nullptr) there is no clock and the graph runs as fast as its
// filters work.
//
// Events: filters notify the graph through IMediaEventSink from their streaming threads. The
// graph passes on EC_COMPLETE once, when every renderer (a multiplexer, or a filter with inputs
// and no outputs) connected at Run has reported it; EC_ERRORABORT (param 1: the failing HRESULT)
// once per run, for the first failure. Each event queued posts the message given to
// SetNotifyWindow to that window (wParam 0, lParam the instance data), unless notification is
// switched off with SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY). Events stay queued until GetEvent
// takes them; Stop does not clear them.
//
// Seeking: the graph's IMediaSeeking answers from its renderers' (the longest duration, the
// smallest position); positions are stream times in 100 ns units, 0 at the start of the run.
//
// Ownership: the graph holds one reference to each filter it holds and none to the window;
// removing a filter (or releasing the graph) breaks the filter's connections first. Interfaces
// handed out follow filters.h (transfer full).
// Threads: everything on the apartment thread that owns the graph, except IMediaEventSink::Notify
// (any thread), GetEvent and the IMediaSeeking reads (any thread, while streaming). Stop may be
// called at any moment from the apartment thread, also from the handler of a notification.
#pragma once

#include "media/graph/filters.h"

using LONG_PTR = intptr_t;
// A window handle as the automation-style media interfaces carry it (an HWND cast to an integer).
using OAHWND = LONG_PTR;
using OAFilterState = LONG;

// ---- Event codes and flags ----
constexpr LONG EC_COMPLETE = 0x01;  // param 1: S_OK; param 2: 0 (from a renderer: the filter)
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;  // param 1: the HRESULT of the failure
constexpr LONG AM_MEDIAEVENT_NONOTIFY = 0x01;
constexpr LONG INFINITE_TIMEOUT = -1;  // GetEvent: wait for ever

constexpr ULONG AM_FILTER_MISC_FLAGS_IS_RENDERER = 0x01;
constexpr ULONG AM_FILTER_MISC_FLAGS_IS_SOURCE = 0x02;

constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x08;
constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x100;

constexpr HRESULT VFW_S_DUPLICATE_NAME = static_cast<HRESULT>(0x0004022D);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025F);

// What filters tell the graph (answered by the graph). Any thread.
struct IMediaEventSink : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A868A2-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Answered by filters that need the graph to know what they are (multiplexers: IS_RENDERER;
// the file writer: 0, it takes a byte stream and ends nothing).
struct IAMFilterMiscFlags : IUnknown {
    static constexpr GUID iid = MakeGuid("{2DD74950-A890-11D1-ABE8-00A0C905F375}");
    virtual ULONG GetMiscFlags() = 0;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr GUID iid = MakeGuid("{56A868A9-0AD4-11CE-B03A-0020AF0BA770}");
    // Both pins' filters must be in the graph (VFW_E_NOT_IN_GRAPH); null pins: E_POINTER.
    // Without a common type, retried through the colour converter; the first failure is
    // returned when that does not help either.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // VFW_E_CANNOT_RENDER when no multiplexer input takes the pin's stream.
    virtual HRESULT Render(IPin* output) = 0;
};

struct IMediaControl : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A868B1-0AD4-11CE-B03A-0020AF0BA770}");
    // A filter that cannot start (a file that cannot be opened, an encoder that refuses its
    // settings) fails Run or Pause with its HRESULT; the graph is then stopped again.
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // *state: State_Stopped, State_Paused or State_Running (filters.h).
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
};

struct IMediaEvent : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A868B6-0AD4-11CE-B03A-0020AF0BA770}");
    // The next queued event; waits up to msTimeout ms (0: never waits; INFINITE_TIMEOUT).
    // E_ABORT when none came in time.
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
    // Our events carry plain numbers: nothing to free, S_OK.
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
    static constexpr GUID iid = MakeGuid("{56A868C0-0AD4-11CE-B03A-0020AF0BA770}");
    // `hwnd` (an HWND of win/messages.h as OAHWND) receives `message` once per event queued from
    // now on, and once at once when events are already waiting; hwnd 0 detaches.
    virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instanceData) = 0;
    // 0 or AM_MEDIAEVENT_NONOTIFY; E_INVALIDARG for any other value.
    virtual HRESULT SetNotifyFlags(LONG flags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};

// Positions and durations in 100 ns units (the media-time format).
struct IMediaSeeking : IUnknown {
    static constexpr GUID iid = MakeGuid("{36B73880-C2C8-11CF-8B46-00805F6CEF60}");
    virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    // Either pointer may be null.
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
};

inline constexpr CLSID CLSID_FilterGraph = MakeGuid("{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
// The clock a graph picks by default: the monotonic system time in 100 ns units.
inline constexpr CLSID CLSID_SystemClock = MakeGuid("{E436EBB1-524F-11CE-9F53-0020AF0BA770}");

inline constexpr const GUID& IID_IMediaEventSink = IMediaEventSink::iid;
inline constexpr const GUID& IID_IAMFilterMiscFlags = IAMFilterMiscFlags::iid;
inline constexpr const GUID& IID_IGraphBuilder = IGraphBuilder::iid;
inline constexpr const GUID& IID_IMediaControl = IMediaControl::iid;
inline constexpr const GUID& IID_IMediaEvent = IMediaEvent::iid;
inline constexpr const GUID& IID_IMediaEventEx = IMediaEventEx::iid;
inline constexpr const GUID& IID_IMediaSeeking = IMediaSeeking::iid;
