// The tests' sink for a component's events: a dispinterface object for one events interface
// that records every event as it arrives (its id, its arguments in declaration order, the thread
// it came on, whether the test was inside a call into the component) and can act inside it.
//
// Reference-counted like any object a connection point holds: MakeEventSink gives the test
// its reference. Events reach it on the component's apartment, the test's thread; it is read
// there too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/factory.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "win/messages.h"

namespace testkit {

struct Event {
    DISPID id = 0;
    std::vector<VARIANT> args;  // in declaration order
    bool duringCall = false;
    DWORD thread = 0;

    int32_t Int(size_t i) const { return i < args.size() ? args[i].lVal : 0; }
    // The argument as text; empty when it is no string.
    std::string Text(size_t i) const
    {
        return i < args.size() && args[i].vt == VT_BSTR ? args[i].bstrVal.ToUtf8() : std::string();
    }
};

class EventSink : public ComObjectRoot, public IDispatch {
public:
    explicit EventSink(IID events) : m_events(events) {}

    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) return static_cast<IDispatch*>(this);
        return nullptr;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Event e{id, {}, inCall, GetCurrentThreadId()};
        // The caller passes the arguments last first.
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) e.args.push_back(params->rgvarg[i - 1]);
        events.push_back(std::move(e));
        if (onEvent) onEvent(events.back());
        return S_OK;
    }

    std::vector<DISPID> Ids() const
    {
        std::vector<DISPID> ids;
        for (const Event& e : events) ids.push_back(e.id);
        return ids;
    }
    size_t Count(DISPID id) const
    {
        size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
    bool Has(DISPID id) const { return Count(id) > 0; }

    std::vector<Event> events;
    bool inCall = false;                        // set by the test around its calls
    std::function<void(const Event&)> onEvent;  // runs inside the event, after it is recorded

private:
    IID m_events;
};

inline ComPtr<EventSink> MakeEventSink(IID events)
{
    EventSink* raw = nullptr;
    ComObject<EventSink>::Create(&raw, events);
    ComPtr<EventSink> sink;
    sink.Attach(raw);
    return sink;
}

}  // namespace testkit
