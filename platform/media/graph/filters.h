// Filters and pins: the DirectShow interfaces the system and the filter graph call on.
//
// Ownership: every interface handed out through an out-pointer carries one reference for the
// caller (PIN_INFO::pFilter and FILTER_INFO::pGraph included); AM_MEDIA_TYPE** results are
// heap copies the caller frees with DeleteMediaType. A filter owns its pins: a pin's
// reference count is its filter's, so holding a pin keeps the filter alive. A filter does
// not hold a reference to the graph it joined (the graph holds the filter).
// Threads: pin connection, enumeration and filter state changes happen on the apartment
// thread that owns the graph (or the test); streaming calls follow streaming.h.
#pragma once

#include "com/bstr.h"
#include "com/stream.h"
#include "media/core/mediatypes.h"

struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IEnumFilters;
struct IBaseFilter;
struct IFilterGraph;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

constexpr int MAX_PIN_NAME = 128;
constexpr int MAX_FILTER_NAME = 128;

struct PIN_INFO {
    IBaseFilter* pFilter = nullptr;  // one reference: the caller releases it
    PIN_DIRECTION dir = PINDIR_INPUT;
    char16_t achName[MAX_PIN_NAME] = {};
};

struct FILTER_INFO {
    char16_t achName[MAX_FILTER_NAME] = {};
    IFilterGraph* pGraph = nullptr;  // one reference when not null: the caller releases it
};

// A clock filters may synchronise to. The graph half provides clocks; compressors ignore them.
struct IReferenceClock : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A86897-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
};

struct IEnumMediaTypes : IUnknown {
    static constexpr GUID iid = MakeGuid("{89C31040-846B-11CE-97D3-00AA0055595A}");
    // Each type fetched is a heap copy (DeleteMediaType). S_FALSE when fewer than count were left.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** out) = 0;
};

struct IPin : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A86891-0AD4-11CE-B03A-0020AF0BA770}");
    // Output pins: connect to `receivePin`, proposing `mt` (may be partial or null) or, without
    // one that fits, each of the types this pin and then the receiving pin enumerate.
    // VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED, VFW_E_NO_ACCEPTABLE_TYPES; input pins answer
    // E_UNEXPECTED.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
    // Input pins: accept (S_OK) or refuse (VFW_E_TYPE_NOT_ACCEPTED) the connector's full type.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
    // Breaks this end only (the graph disconnects both ends); S_FALSE when not connected.
    virtual HRESULT Disconnect() = 0;
    // VFW_E_NOT_CONNECTED (and *pin null) when not connected.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    virtual HRESULT QueryId(BSTR* id) = 0;
    // S_OK when the pin would accept this full type now, else S_FALSE.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) = 0;
    // The types the pin prefers, in order of preference.
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** out) = 0;
};

struct IEnumPins : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A86892-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** out) = 0;
};

struct IMediaFilter : IPersist {
    static constexpr GUID iid = MakeGuid("{56A86899-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // `start`: stream time 0 in reference-clock time (ignored without a clock).
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    // *clock null (and S_OK) when none is set.
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

struct IBaseFilter : IMediaFilter {
    static constexpr GUID iid = MakeGuid("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT EnumPins(IEnumPins** out) = 0;
    // By the pin's id (QueryId); VFW_E_NOT_FOUND when there is none.
    virtual HRESULT FindPin(LPCOLESTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // The graph calls this when it adds (graph, name) or removes (null, null) the filter. The
    // filter keeps the graph pointer without a reference.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCOLESTR name) = 0;
};

struct IEnumFilters : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A86893-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** out) = 0;
};

// The graph as filters see it; implemented by the filter graph.
struct IFilterGraph : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A8689F-0AD4-11CE-B03A-0020AF0BA770}");
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCOLESTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** out) = 0;
    virtual HRESULT FindFilterByName(LPCOLESTR name, IBaseFilter** filter) = 0;
    // Connects two pins with exactly this type (or any when null), no filter inserted.
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

inline constexpr const GUID& IID_IPin = IPin::iid;
inline constexpr const GUID& IID_IEnumPins = IEnumPins::iid;
inline constexpr const GUID& IID_IEnumMediaTypes = IEnumMediaTypes::iid;
inline constexpr const GUID& IID_IMediaFilter = IMediaFilter::iid;
inline constexpr const GUID& IID_IBaseFilter = IBaseFilter::iid;
inline constexpr const GUID& IID_IEnumFilters = IEnumFilters::iid;
inline constexpr const GUID& IID_IFilterGraph = IFilterGraph::iid;
inline constexpr const GUID& IID_IReferenceClock = IReferenceClock::iid;
