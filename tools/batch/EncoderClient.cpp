/*
 * Drives a COM component through late-bound calls and turns its events into flags that the owner
 * can poll. Creation also connects a sink to the component's default event interface; after that,
 * properties and methods go through DispInvoke and failures come back as text. The component
 * writes to the sink through Invoke, while the owner reads the flags and clears them between jobs.
 */
#include "EncoderClient.h"

#include <cstdio>

#include "com/control.h"
#include "com/factory.h"

namespace batch {

std::string DescribeFailure(HRESULT hr, const EXCEPINFO& excep)
{
    // For DISP_E_EXCEPTION the component's own scode says more, but only if it is a failure code.
    // An scode of 0x80004005 is shown as such; with an scode of 0 the text shows 0x80020009.
    HRESULT code = hr == DISP_E_EXCEPTION && FAILED(excep.scode) ? excep.scode : hr;
    char text[32];
    std::snprintf(text, sizeof text, "HRESULT 0x%08X", static_cast<unsigned>(code));
    std::string message = text;
    if (!excep.bstrDescription.IsNull() && excep.bstrDescription.Length() > 0)
        message = excep.bstrDescription.ToUtf8() + " (" + message + ")";
    return message;
}

// --- the sink ---

void* EventCatcher::GetInterface(REFIID riid)
{
    // The event interface is a dispinterface, called through IDispatch::Invoke, so a request for
    // its id gets the same pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) return static_cast<IDispatch*>(this);
    return nullptr;
}

HRESULT EventCatcher::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT EventCatcher::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT EventCatcher::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return DISP_E_UNKNOWNNAME;
}

// Events with other ids are accepted and ignored. Complete and Error set separate flags, so both
// can be set for one job; only the first Error since Reset is recorded.
HRESULT EventCatcher::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*, UINT*)
{
    if (pResult) pResult->Clear();
    if (id == m_completeId) {
        completed = true;
    } else if (id == m_errorId && !failed) {
        failed = true;
        // Error(integer, text): arguments arrive in reverse order.
        if (pParams && pParams->cArgs >= 1) {
            // Element 0 is the last argument, the text, and element 1 the code. The code is used
            // only when the text is empty: -2147467259 becomes "HRESULT 0x80004005".
            VARIANT text;
            if (SUCCEEDED(VariantChangeType(&text, &pParams->rgvarg[0], 0, VT_BSTR))) errorText = text.bstrVal.ToUtf8();
            VARIANT code;
            if (pParams->cArgs >= 2 && SUCCEEDED(VariantChangeType(&code, &pParams->rgvarg[1], 0, VT_I4)) &&
                errorText.empty()) {
                char hex[32];
                std::snprintf(hex, sizeof hex, "HRESULT 0x%08X", static_cast<unsigned>(code.lVal));
                errorText = hex;
            }
        }
        if (errorText.empty()) errorText = "the encoder reported an error";
    }
    return S_OK;
}

// --- the client ---

EncoderClient::~EncoderClient()
{
    // Disconnects while the component still exists, so it drops the sink before the references go.
    // A zero cookie means there is no connection to undo.
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_point = nullptr;
    m_sink = nullptr;
    m_object = nullptr;
}

bool EncoderClient::Create(REFCLSID clsid, DISPID completeEvent, DISPID errorEvent, std::string* error)
{
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, m_object.ReleaseAndGetVoidAddressOf());
    // Success with a null pointer also counts as failure and is reported as E_NOINTERFACE.
    if (FAILED(hr) || !m_object) {
        char text[96];
        std::snprintf(text, sizeof text, "cannot create the encoder %s (HRESULT 0x%08X)", GuidToString(clsid).c_str(),
                      static_cast<unsigned>(FAILED(hr) ? hr : E_NOINTERFACE));
        *error = text;
        // Clearing the pointer keeps IsCreated false, which callers use to decide whether the
        // client is ready.
        m_object = nullptr;
        return false;
    }
    // The events go through the class's default source interface, as a control host connects.
    GUID events{};
    auto info = m_object.As<IProvideClassInfo2>();
    auto container = m_object.As<IConnectionPointContainer>();
    if (!info || FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)) || !container ||
        FAILED(container->FindConnectionPoint(events, m_point.ReleaseAndGetAddressOf())) || !m_point) {
        *error = "the encoder offers no events to connect to";
        m_object = nullptr;
        return false;
    }
    EventCatcher* sink = nullptr;
    hr = ComObject<EventCatcher>::Create(&sink, events, completeEvent, errorEvent);
    if (FAILED(hr)) {
        *error = "out of memory";
        return false;
    }
    m_sink.Attach(sink);
    if (FAILED(m_point->Advise(static_cast<IDispatch*>(sink), &m_cookie))) {
        *error = "cannot connect to the encoder's events";
        // Keeps the destructor from calling Unadvise for a connection that was never made.
        m_cookie = 0;
        m_object = nullptr;
        return false;
    }
    return true;
}

// The target may be the component or an object it handed out, such as a profile. A null `error`
// discards the failure text.
bool EncoderClient::PutOn(IDispatch* target, DISPID id, VARIANT value, std::string* error)
{
    EXCEPINFO excep;
    std::vector<VARIANT> args;
    args.push_back(std::move(value));
    HRESULT hr = DispInvoke(target, id, DISPATCH_PROPERTYPUT, std::move(args), nullptr, &excep);
    if (SUCCEEDED(hr)) return true;
    if (error) *error = DescribeFailure(hr, excep);
    return false;
}

bool EncoderClient::Put(DISPID id, VARIANT value, std::string* error)
{
    return PutOn(m_object.Get(), id, std::move(value), error);
}

bool EncoderClient::Call(DISPID id, std::vector<VARIANT> args, std::string* error, VARIANT* result)
{
    EXCEPINFO excep;
    VARIANT ignored;
    HRESULT hr = DispInvoke(m_object.Get(), id, DISPATCH_METHOD, std::move(args), result ? result : &ignored, &excep);
    if (SUCCEEDED(hr)) return true;
    if (error) *error = DescribeFailure(hr, excep);
    return false;
}

bool EncoderClient::Get(DISPID id, std::vector<VARIANT> args, VARIANT* result, std::string* error)
{
    EXCEPINFO excep;
    HRESULT hr = DispInvoke(m_object.Get(), id, DISPATCH_PROPERTYGET, std::move(args), result, &excep);
    if (SUCCEEDED(hr)) return true;
    if (error) *error = DescribeFailure(hr, excep);
    return false;
}

// A result of 0 may be a real zero or a failed read, so it suits polling, where a missed value
// does no harm.
double EncoderClient::GetReal(DISPID id)
{
    VARIANT value, real;
    if (!Get(id, {}, &value, nullptr) || FAILED(VariantChangeType(&real, &value, 0, VT_R8))) return 0;
    return real.dblVal;
}

}  // namespace batch
