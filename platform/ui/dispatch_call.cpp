// InvokeHelper, the framework's exceptions and the handler boundary, dispatch drivers and
// event-argument conversion.
#include <cstdio>
#include <cstring>

#include "com/factory.h"
#include "ui/detail/ui_internal.h"

// Carries typed C++ calls to an IDispatch object and turns failures into exceptions. Both CWnd and
// COleDispatchDriver send their property calls through AfxInvokeHelper, which packs the arguments
// with ByValue or ByReference, makes the call, then writes out-parameters and the result back. A
// failing HRESULT becomes a CDispatchException; AfxCallHandler, put around a handler, catches it
// and shows its text. Events travel the other way: EventSinkMap finds the handler for a control
// and event id, and EventArg converts the arguments it receives.
void CException::ReportError() const
{
    AfxMessageBox(GetErrorMessage(), MB_OK);
}

// m_what is built by GetErrorMessage, which reads the code and the description. Members are
// initialised in the order of their declaration, so m_what has to be declared after both.
CDispatchException::CDispatchException(HRESULT hr, DISPID id, std::string description)
    : m_scError(hr), m_dispid(id), m_strDescription(std::move(description)), m_what(GetErrorMessage())
{
}

std::string CDispatchException::GetErrorMessage() const
{
    char code[32];
    // The code is shown as eight hex digits, so DISP_E_TYPEMISMATCH reads 0x80020005. The cast is
    // there because %X takes an unsigned value.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(m_scError));
    std::string text = std::string("Dispatch call failed (") + code + ").";
    if (!m_strDescription.empty()) text += "\n" + m_strDescription;
    return text;
}

void AfxThrowDispatchException(HRESULT hr, DISPID id, std::string description)
{
    throw CDispatchException(hr, id, std::move(description));
}

// Returns false when the handler threw a CException, after the user has seen the message.
// Exceptions of other types are not caught here.
bool AfxCallHandler(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const CException& e) {
        e.ReportError();
        return false;
    }
}

namespace {
// Storage for an out-parameter whose C++ type differs from the VARIANT's.
struct OutSlot {
    int32_t i4 = 0;
    VARIANT_BOOL b = 0;
    BSTR s;
    // Stays null for by-value parameters, which is how AfxInvokeHelper knows that there is nothing
    // to copy back.
    const InvokeArg* arg = nullptr;
    VARTYPE vt = VT_EMPTY;
};

[[noreturn]] void Mismatch(DISPID id)
{
    AfxThrowDispatchException(DISP_E_TYPEMISMATCH, id);
}

// The VARIANT's type comes from the call's parameter code, not from the C++ type of the argument.
// Numbers convert among each other; a string or pointer where a number is expected, or the
// reverse, throws DISP_E_TYPEMISMATCH.
VARIANT ByValue(const InvokeArg& arg, VARTYPE vt, DISPID id)
{
    const auto& v = arg.Get();
    // Fills both forms so that each case can take the one it needs: 2.7 gives d = 2.7 and i = 2.
    // Returns false if the argument is not a number.
    auto number = [&](double* d, int64_t* i) {
        if (auto* p = std::get_if<int64_t>(&v)) {
            *i = *p;
            *d = static_cast<double>(*p);
            return true;
        }
        if (auto* p = std::get_if<double>(&v)) {
            *d = *p;
            *i = static_cast<int64_t>(*p);
            return true;
        }
        return false;
    };
    double d = 0;
    int64_t i = 0;
    VARIANT out;
    switch (vt) {
        case VT_I2:
            if (!number(&d, &i)) Mismatch(id);
            out.vt = VT_I2;
            out.iVal = static_cast<int16_t>(i);
            return out;
        case VT_I4:
            if (!number(&d, &i)) Mismatch(id);
            return VARIANT::I4(static_cast<int32_t>(i));
        case VT_R4:
            if (!number(&d, &i)) Mismatch(id);
            out.vt = VT_R4;
            out.fltVal = static_cast<float>(d);
            return out;
        case VT_R8:
            if (!number(&d, &i)) Mismatch(id);
            return VARIANT::R8(d);
        case VT_BOOL:
            if (!number(&d, &i)) Mismatch(id);
            // Both are tested because 0.5 is cut to i = 0 but still counts as true.
            return VARIANT::Bool(i != 0 || d != 0);
        case VT_BSTR:
            // A null string is passed as a default BSTR, not as converted text.
            if (auto* s = std::get_if<InvokeArg::Str>(&v))
                return VARIANT::Str(s->null ? BSTR() : BSTR::FromUtf8(s->text));
            Mismatch(id);
        case VT_DISPATCH:
            if (auto* p = std::get_if<IDispatch*>(&v)) return VARIANT::Dispatch(*p);
            Mismatch(id);
        case VT_UNKNOWN:
            // IDispatch derives from IUnknown, so the same stored pointer serves here.
            if (auto* p = std::get_if<IDispatch*>(&v)) return VARIANT::Unknown(*p);
            Mismatch(id);
        // The parameter accepts any type, so the argument decides: a whole number goes out as
        // VT_I4, a double as VT_R8, and a VARIANT as it is.
        case VT_VARIANT:
            if (auto* p = std::get_if<VARIANT>(&v)) return *p;
            if (auto* p = std::get_if<int64_t>(&v)) return VARIANT::I4(static_cast<int32_t>(*p));
            if (auto* p = std::get_if<double>(&v)) return VARIANT::R8(*p);
            if (auto* p = std::get_if<InvokeArg::Str>(&v))
                return VARIANT::Str(p->null ? BSTR() : BSTR::FromUtf8(p->text));
            if (auto* p = std::get_if<IDispatch*>(&v)) return VARIANT::Dispatch(*p);
            Mismatch(id);
        default:
            AfxThrowDispatchException(DISP_E_BADVARTYPE, id);
    }
}

// When the caller's variable has the type the callee writes, its address is passed on directly.
// Otherwise the callee writes into the slot and CopyBack converts after the call, so the slot must
// stay in place until then.
VARIANT ByReference(const InvokeArg& arg, VARTYPE vt, OutSlot& slot, DISPID id)
{
    const auto& v = arg.Get();
    slot.arg = &arg;
    slot.vt = vt;
    switch (vt) {
        case VT_I4:
            if (auto* p = std::get_if<int32_t*>(&v)) return VARIANT::ByRef(*p);
            // long can be wider than the 32 bits of VT_I4, so it is filled through the slot.
            if (std::get_if<long*>(&v)) return VARIANT::ByRef(&slot.i4);
            Mismatch(id);
        case VT_R8:
            if (auto* p = std::get_if<double*>(&v)) return VARIANT::ByRef(*p);
            Mismatch(id);
        case VT_BOOL:
            if (auto* p = std::get_if<VARIANT_BOOL*>(&v)) return VARIANT::ByRef(*p);
            // The caller's flag has 32 bits and VARIANT_BOOL has 16; passing the address directly
            // would set only half of it.
            if (std::get_if<int32_t*>(&v)) return VARIANT::ByRef(&slot.b);
            Mismatch(id);
        case VT_BSTR:
            if (auto* p = std::get_if<BSTR*>(&v)) return VARIANT::ByRef(*p);
            if (std::get_if<std::string*>(&v)) return VARIANT::ByRef(&slot.s);
            Mismatch(id);
        case VT_DISPATCH:
            if (auto* p = std::get_if<IDispatch**>(&v)) return VARIANT::ByRef(*p);
            Mismatch(id);
        default:
            AfxThrowDispatchException(DISP_E_BADVARTYPE, id);
    }
}

// Handles just the pairs that went through a slot. A variable the callee wrote directly matches
// none of these tests and is left alone.
void CopyBack(const OutSlot& slot)
{
    const auto& v = slot.arg->Get();
    switch (slot.vt) {
        case VT_I4:
            if (auto* p = std::get_if<long*>(&v)) **p = slot.i4;
            break;
        case VT_BOOL:
            // VARIANT_BOOL's true is -1; the caller gets TRUE, which is 1.
            if (auto* p = std::get_if<int32_t*>(&v)) **p = slot.b ? TRUE : FALSE;
            break;
        case VT_BSTR:
            if (auto* p = std::get_if<std::string*>(&v)) **p = slot.s.ToUtf8();
            break;
        default:
            break;
    }
}

// pvRet is untyped, so vtRet alone decides what is written there: a 32-bit BOOL for VT_BOOL, a
// std::string for VT_BSTR. The caller's variable must be of exactly that type.
void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet, DISPID id)
{
    // The caller wants no result, as in a property put.
    if (vtRet == VT_EMPTY || !pvRet) return;
    if (vtRet == VT_VARIANT) {
        *static_cast<VARIANT*>(pvRet) = result;
        return;
    }
    VARIANT value;
    if (result.vt == vtRet) {
        value = result;
    } else if (vtRet == VT_DISPATCH && (result.vt == VT_EMPTY || result.vt == VT_NULL)) {
        *static_cast<IDispatch**>(pvRet) = nullptr;
        return;
    } else if (FAILED(VariantChangeType(&value, &result, 0, vtRet))) {
        Mismatch(id);
    }
    switch (vtRet) {
        case VT_I2:
            *static_cast<int16_t*>(pvRet) = value.iVal;
            break;
        case VT_I4:
            *static_cast<int32_t*>(pvRet) = value.lVal;
            break;
        case VT_R4:
            *static_cast<float*>(pvRet) = value.fltVal;
            break;
        case VT_R8:
            *static_cast<double*>(pvRet) = value.dblVal;
            break;
        case VT_BOOL:
            *static_cast<BOOL*>(pvRet) = value.boolVal ? TRUE : FALSE;
            break;
        case VT_BSTR:
            *static_cast<std::string*>(pvRet) = value.bstrVal.ToUtf8();
            break;
        case VT_DISPATCH:
            *static_cast<IDispatch**>(pvRet) = value.pdispVal;
            // The local VARIANT gives up its reference at the end of this function, so the caller
            // gets one of its own and has to release it.
            if (value.pdispVal) value.pdispVal->AddRef();
            break;
        case VT_UNKNOWN:
            *static_cast<IUnknown**>(pvRet) = value.punkVal;
            if (value.punkVal) value.punkVal->AddRef();
            break;
        default:
            AfxThrowDispatchException(DISP_E_BADVARTYPE, id);
    }
}
}  // namespace

void AfxInvokeHelper(IDispatch* target, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo,
                     const std::vector<InvokeArg>& args)
{
    // Also covers property calls on a driver with nothing attached: they throw instead of using a
    // null pointer.
    if (!target) AfxThrowDispatchException(E_NOINTERFACE, id);
    // The parameter list is a zero-terminated string of type codes, one byte each, so strlen
    // counts the parameters. A null list means none.
    size_t count = paramInfo ? std::strlen(reinterpret_cast<const char*>(paramInfo)) : 0;
    if (count != args.size()) AfxThrowDispatchException(DISP_E_BADPARAMCOUNT, id);
    std::vector<VARIANT> variants;
    // Created at full size before the loop because the VARIANTs hold addresses inside these
    // elements; growing the vector later would leave them dangling.
    std::vector<OutSlot> outSlots(count);
    variants.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        BYTE code = paramInfo[i];
        // The low six bits are the type and 0x40 marks a by-reference parameter: 0x43 splits into
        // type 3, VT_I4, passed by reference.
        VARTYPE vt = code & 0x3F;
        if (code & 0x40)
            variants.push_back(ByReference(args[i], vt, outSlots[i], id));
        else
            variants.push_back(ByValue(args[i], vt, id));
    }
    VARIANT result;
    EXCEPINFO excep;
    HRESULT hr = DispInvoke(target, id, flags, std::move(variants), &result, &excep);
    // The description is taken only with DISP_E_EXCEPTION, the code that says the exception record
    // was filled in. Because this throws before the copying below, variables served through a slot
    // keep their old values when the call fails.
    if (FAILED(hr)) AfxThrowDispatchException(hr, id, hr == DISP_E_EXCEPTION ? excep.bstrDescription.ToUtf8() : "");
    // Done before the result is converted, so the out-parameters arrive even if StoreResult
    // throws.
    for (const OutSlot& slot : outSlots)
        if (slot.arg) CopyBack(slot);
    StoreResult(result, vtRet, pvRet, id);
}

// --- CWnd's calls on its hosted component ---------------------------------------------------

void CWnd::GetProperty(DISPID id, VARTYPE vtProp, void* value)
{
    AfxInvokeHelper(GetControlDispatch(), id, DISPATCH_PROPERTYGET, vtProp, value, VTS_NONE, {});
}

void CWnd::SetProperty(DISPID id, VARTYPE vtProp, const InvokeArg& value)
{
    // A parameter list for one value: its type code and the terminating zero.
    const BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
    AfxInvokeHelper(GetControlDispatch(), id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, {value});
}

// --- COleDispatchDriver --------------------------------------------------------------------

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease)
{
    AttachDispatch(dispatch, autoRelease);
}

// With autoRelease the driver takes over the caller's reference; otherwise it takes one of its own
// and the caller keeps his.
void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease)
{
    if (autoRelease)
        m_lpDispatch.Attach(dispatch);
    else
        m_lpDispatch = dispatch;
}

// Hands the reference to the caller, who must release it; the driver is empty afterwards.
IDispatch* COleDispatchDriver::DetachDispatch()
{
    return m_lpDispatch.Detach();
}

void COleDispatchDriver::ReleaseDispatch()
{
    m_lpDispatch.Reset();
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid)
{
    // An object held before is released first, so after a failed creation the driver is empty and
    // not left with the old one.
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  m_lpDispatch.ReleaseAndGetVoidAddressOf());
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vtProp, void* value) const
{
    AfxInvokeHelper(m_lpDispatch.Get(), id, DISPATCH_PROPERTYGET, vtProp, value, VTS_NONE, {});
}

void COleDispatchDriver::SetProperty(DISPID id, VARTYPE vtProp, const InvokeArg& value)
{
    const BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
    AfxInvokeHelper(m_lpDispatch.Get(), id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, {value});
}

// --- event arguments and the sink map ------------------------------------------------------

namespace {
// A value that already has the wanted type is returned without conversion. The exception carries
// DISPID_UNKNOWN because no member id is known at this point.
VARIANT Coerced(const VARIANT& v, VARTYPE vt)
{
    VARIANT out;
    if (v.vt == vt) return v;
    if (FAILED(VariantChangeType(&out, &v, 0, vt))) AfxThrowDispatchException(DISP_E_TYPEMISMATCH, DISPID_UNKNOWN);
    return out;
}
}  // namespace

template <>
LONG EventArg<LONG>(const VARIANT& v)
{
    return Coerced(v, VT_I4).lVal;
}
template <>
long EventArg<long>(const VARIANT& v)
{
    return Coerced(v, VT_I4).lVal;
}
template <>
double EventArg<double>(const VARIANT& v)
{
    return Coerced(v, VT_R8).dblVal;
}
template <>
bool EventArg<bool>(const VARIANT& v)
{
    // VARIANT_BOOL's true is -1, so the test is against 0 and not against TRUE.
    return Coerced(v, VT_BOOL).boolVal != 0;
}
template <>
std::string EventArg<std::string>(const VARIANT& v)
{
    return Coerced(v, VT_BSTR).bstrVal.ToUtf8();
}
template <>
BSTR EventArg<BSTR>(const VARIANT& v)
{
    return Coerced(v, VT_BSTR).bstrVal;
}

// Searches this map first and then its bases, so an entry in a derived class hides one for the
// same control and event further up. Within one map the first match wins. The pointer leads into
// the map's own entry, so it is good only while that entry stays in place; null means nobody
// handles the event.
const EventSinkMap::Handler* EventSinkMap::Find(UINT controlId, DISPID id) const
{
    for (const EventSinkMap* m = this; m; m = m->m_base)
        for (const auto& e : m->m_entries)
            if (e.controlId == controlId && e.id == id) return &e.fn;
    return nullptr;
}
