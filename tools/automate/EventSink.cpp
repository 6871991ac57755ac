/*
 * Receives the object's events through IDispatch::Invoke, prints each one and keeps its name in a
 * set until TakeReceived removes it.
 */
#include "EventSink.h"

#include <cstdio>

#include "AutomateValues.h"

namespace automate {

void* EventSink::GetInterface(REFIID riid)
{
    // The event interface's own IID is answered with the same IDispatch pointer, since its events
    // are delivered through Invoke.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events->iid) return static_cast<IDispatch*>(this);
    return nullptr;
}

bool EventSink::TakeReceived(const std::string& name)
{
    return m_received.erase(name) > 0;
}

HRESULT EventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return GetIDsOfNamesFromTable(*m_events, names, count, ids);
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*, UINT*)
{
    const DispMember* event = nullptr;
    for (const DispMember& m : m_events->members)
        if (m.id == id) {
            event = &m;
            break;
        }
    std::string line = FormatEvent(event, id, pParams);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Several arrivals before a wait collapse into one mark. An id the table lacks is printed but
    // not recorded, so no wait can be met by it.
    if (event) m_received.insert(event->name);
    if (pResult) pResult->Clear();
    return S_OK;
}

}  // namespace automate
