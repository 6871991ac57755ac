// Typed late-bound calls by DISPID, shared by the wrappers of the encoder controls and of
// their codec and profile objects: a member's parameter codes and result type follow from its
// C++ types, so each wrapper member is one line that names its DISPID and nothing else.
//
//   argument                      code           result                 vtRet
//   LONG (and BOOL, the same type) VTS_I4        void                   VT_EMPTY
//   bool                          VTS_BOOL       LONG                   VT_I4
//   double                        VTS_R8         double                 VT_R8
//   std::string                   VTS_BSTR       bool                   VT_BOOL (TRUE / FALSE)
//   IDispatch* (no reference)     VTS_DISPATCH   std::string            VT_BSTR
//   LONG* double* VARIANT_BOOL*   VTS_PI4 ...    ComPtr<IDispatch>      VT_DISPATCH (null: none)
//   std::string* (out)            VTS_PBSTR
//
// A BOOL that a member passes as VTS_BOOL is given as `value != FALSE`.
// Failures throw CDispatchException (ui/dispatch_call.h). Threads: the target's apartment.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "ui/dispatch_call.h"

namespace dispatch_call_detail {

template <class T>
constexpr const char* ParamCode()
{
    if constexpr (std::is_same_v<T, LONG>)
        return VTS_I4;
    else if constexpr (std::is_same_v<T, bool>)
        return VTS_BOOL;
    else if constexpr (std::is_same_v<T, double>)
        return VTS_R8;
    else if constexpr (std::is_same_v<T, std::string>)
        return VTS_BSTR;
    else if constexpr (std::is_same_v<T, IDispatch*>)
        return VTS_DISPATCH;
    else if constexpr (std::is_same_v<T, LONG*>)
        return VTS_PI4;
    else if constexpr (std::is_same_v<T, double*>)
        return VTS_PR8;
    else if constexpr (std::is_same_v<T, VARIANT_BOOL*>)
        return VTS_PBOOL;
    else if constexpr (std::is_same_v<T, std::string*>)
        return VTS_PBSTR;
    else
        static_assert(!sizeof(T), "no parameter code for this type");
}

}  // namespace dispatch_call_detail

// Invokes member `id` of `target` with `flags` (DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT;
// a put passes its value as the last argument) and returns its result as R.
template <class R = void, class... Args>
R DispatchCall(IDispatch* target, DISPID id, WORD flags, const Args&... args)
{
    const std::string params = (std::string() + ... + dispatch_call_detail::ParamCode<Args>());
    const std::vector<InvokeArg> values{InvokeArg(args)...};
    auto invoke = [&](VARTYPE vtRet, void* pvRet) {
        AfxInvokeHelper(target, id, flags, vtRet, pvRet, params.c_str(), values);
    };
    if constexpr (std::is_void_v<R>) {
        invoke(VT_EMPTY, nullptr);
    } else if constexpr (std::is_same_v<R, bool>) {
        BOOL result = FALSE;
        invoke(VT_BOOL, &result);
        return result != FALSE;
    } else if constexpr (std::is_same_v<R, ComPtr<IDispatch>>) {
        ComPtr<IDispatch> result;
        invoke(VT_DISPATCH, result.ReleaseAndGetAddressOf());
        return result;
    } else {
        R result{};
        if constexpr (std::is_same_v<R, LONG>)
            invoke(VT_I4, &result);
        else if constexpr (std::is_same_v<R, double>)
            invoke(VT_R8, &result);
        else if constexpr (std::is_same_v<R, std::string>)
            invoke(VT_BSTR, &result);
        else
            static_assert(!sizeof(R), "no result type for this type");
        return result;
    }
}
