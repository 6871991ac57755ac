// The automation host's event sink: an IDispatch that answers for the object's event
// interface, prints every event as it arrives ("event NAME(ARG, ...)") and remembers which
// events arrived and were not yet waited for.
//
// Ownership: made with ComObject<EventSink>; the host holds one reference and the object's
// connection point another while connected. The event table is the object's module's static
// data, valid while that module is loaded (the host keeps the object, hence the module).
// Threads: apartment thread of the host (events are raised there).
#pragma once

#include <set>
#include <string>

#include "com/dispatch.h"
#include "com/unknown.h"

namespace automate {

class EventSink : public ComObjectRoot, public IDispatch {
public:
    explicit EventSink(const InterfaceInfo* events) : m_events(events) {}

    void* GetInterface(REFIID riid);

    // True when `name` (as the event table spells it) arrived since it was last taken;
    // taking it clears that mark, so the next wait for it needs a new arrival.
    bool TakeReceived(const std::string& name);

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* pParams, VARIANT* pResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

protected:
    ~EventSink() = default;

private:
    const InterfaceInfo* m_events;  // not owned
    std::set<std::string> m_received;
};

}  // namespace automate
