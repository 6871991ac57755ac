// Late-bound calls by DISPID as a host makes them (InvokeHelper), and the framework's
// exceptions.
//
// A failed call (the target's Invoke returns a failure, or there is no target) throws
// CDispatchException. The handler boundary (wnd.h) catches every CException around each call
// into program code and reports it: a dispatch failure as the message box
// "Dispatch call failed (0x80020003)." (the HRESULT in hex; with the target's exception
// description on a second line when it gave one), so the handler that made the call is
// abandoned at that point and the program carries on.
// Threads: the apartment thread of the target.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "com/dispatch.h"
#include "ui/afxdefs.h"

class CException : public std::exception {
public:
    ~CException() override = default;
    // Shows the standard message for the failure.
    virtual void ReportError() const;
    virtual std::string GetErrorMessage() const { return "An unknown error occurred."; }
    const char* what() const noexcept override { return "CException"; }
};

// A failure already reported to the user (data validation); ReportError shows nothing.
class CUserException : public CException {
public:
    void ReportError() const override {}
    const char* what() const noexcept override { return "CUserException"; }
};

class CDispatchException : public CException {
public:
    CDispatchException(HRESULT hr, DISPID id, std::string description = {});
    HRESULT m_scError;
    DISPID m_dispid;
    std::string m_strDescription;
    std::string GetErrorMessage() const override;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

// Throws CDispatchException.
[[noreturn]] void AfxThrowDispatchException(HRESULT hr, DISPID id, std::string description = {});

// Runs `fn` inside the handler boundary: a CException is reported and swallowed. Returns
// false when one was. (The framework wraps its own calls; the kit and the help viewer use it
// for theirs.)
bool AfxCallHandler(const std::function<void()>& fn);

// Parameter type strings: concatenate them, e.g. `static const BYTE parms[] = VTS_I4 VTS_BSTR;`.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"

// One C++ argument of an InvokeHelper call; converted to the type its VTS_ code names.
// Numbers: any integer or real; VTS_BOOL: nonzero is true. VTS_BSTR: const char* (null gives a
// null string), std::string, BSTR. VTS_DISPATCH: IDispatch* or nullptr (no reference taken).
// Out-parameters (VTS_PI4, VTS_PR8, VTS_PBOOL, VTS_PBSTR, VTS_PDISPATCH): pointers to
// LONG/int32_t (or long), double, BOOL (or VARIANT_BOOL), std::string (or BSTR), IDispatch*
// (receives a reference the caller releases).
class InvokeArg {
public:
    InvokeArg(int v) : m_v(int64_t(v)) {}
    InvokeArg(long v) : m_v(int64_t(v)) {}
    InvokeArg(long long v) : m_v(int64_t(v)) {}
    InvokeArg(unsigned v) : m_v(int64_t(v)) {}
    InvokeArg(unsigned long v) : m_v(int64_t(v)) {}
    InvokeArg(short v) : m_v(int64_t(v)) {}
    InvokeArg(bool v) : m_v(int64_t(v ? 1 : 0)) {}
    InvokeArg(double v) : m_v(v) {}
    InvokeArg(float v) : m_v(double(v)) {}
    InvokeArg(const char* v) : m_v(v ? Str{std::string(v), false} : Str{std::string(), true}) {}
    InvokeArg(const std::string& v) : m_v(Str{v, false}) {}
    InvokeArg(const BSTR& v) : m_v(Str{v.ToUtf8(), v.IsNull()}) {}
    InvokeArg(IDispatch* v) : m_v(v) {}
    InvokeArg(std::nullptr_t) : m_v(static_cast<IDispatch*>(nullptr)) {}
    InvokeArg(const VARIANT& v) : m_v(v) {}
    InvokeArg(int32_t* p) : m_v(p) {}
    InvokeArg(long* p) : m_v(p) {}
    InvokeArg(double* p) : m_v(p) {}
    InvokeArg(VARIANT_BOOL* p) : m_v(p) {}
    InvokeArg(std::string* p) : m_v(p) {}
    InvokeArg(CString* p) : m_v(static_cast<std::string*>(p)) {}
    InvokeArg(BSTR* p) : m_v(p) {}
    InvokeArg(IDispatch** p) : m_v(p) {}

    struct Str {
        std::string text;
        bool null;
    };
    using Value = std::variant<int64_t, double, Str, IDispatch*, VARIANT, int32_t*, long*, double*, VARIANT_BOOL*,
                               std::string*, BSTR*, IDispatch**>;
    const Value& Get() const { return m_v; }

private:
    Value m_v;
};

// The call itself. vtRet and pvRet: VT_EMPTY (pvRet ignored), VT_I4 → LONG* (int32_t),
// VT_R8 → double*, VT_BOOL → BOOL*, VT_BSTR → std::string* (CString*), VT_DISPATCH →
// IDispatch** (a reference the caller releases; null when the member returned none),
// VT_UNKNOWN → IUnknown**, VT_VARIANT → VARIANT*. paramInfo: VTS_ codes, one per argument
// (null or "" for none). A property put passes its value as the last argument. Throws
// CDispatchException on any failure (including a null target and an argument count that
// does not match paramInfo: DISP_E_BADPARAMCOUNT).
void AfxInvokeHelper(IDispatch* target, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo,
                     const std::vector<InvokeArg>& args);
inline void AfxInvokeHelper(IDispatch* target, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo,
                            const std::vector<InvokeArg>& args)
{
    AfxInvokeHelper(target, id, flags, vtRet, pvRet, reinterpret_cast<const BYTE*>(paramInfo), args);
}
