// VARIANT: the typed value automation passes around, and DISPPARAMS.
// A VARIANT owns what it holds (a string copy, one reference to an object); copying copies
// the string and adds a reference; by-reference forms point at the caller's storage and own
// nothing. Value type: not shared between threads.
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/types.h"
#include "com/unknown.h"

struct IDispatch;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_HRESULT = 25,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        int64_t llVal;
        int32_t lVal;
        uint32_t ulVal;
        int16_t iVal;
        uint8_t bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        // by-reference forms (VT_BYREF | type): the caller's storage
        int32_t* plVal;
        double* pdblVal;
        float* pfltVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        IUnknown** ppunkVal;
        VARIANT* pvarVal;
        void* byref;
    };
    // Kept beside the union because the string is a class; meaningful when vt == VT_BSTR.
    BSTR bstrVal;

    VARIANT() : llVal(0) {}
    VARIANT(const VARIANT& o);
    VARIANT(VARIANT&& o) noexcept;
    VARIANT& operator=(const VARIANT& o);
    VARIANT& operator=(VARIANT&& o) noexcept;
    ~VARIANT() { Clear(); }

    // Typed constructors: VT_I4, VT_R8, VT_BOOL (-1/0), VT_BSTR, VT_DISPATCH (adds a
    // reference), VT_UNKNOWN (adds a reference).
    static VARIANT I4(int32_t v);
    static VARIANT R8(double v);
    static VARIANT Bool(bool v);
    static VARIANT Str(BSTR v);
    static VARIANT Str(std::string_view utf8) { return Str(BSTR::FromUtf8(utf8)); }
    static VARIANT Dispatch(IDispatch* p);
    static VARIANT Unknown(IUnknown* p);
    // By-reference forms for out-parameters.
    static VARIANT ByRef(int32_t* p);
    static VARIANT ByRef(double* p);
    static VARIANT ByRef(VARIANT_BOOL* p);
    static VARIANT ByRef(BSTR* p);
    static VARIANT ByRef(IDispatch** p);

    // Releases what is held; vt becomes VT_EMPTY.
    void Clear();
};

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Coerces src to vtNew (by-reference sources are read through). Numbers, booleans and
// strings convert among each other as automation does (a string is parsed in the C locale;
// "True"/"False" or a number for booleans); objects convert to VT_DISPATCH/VT_UNKNOWN by
// QueryInterface. DISP_E_TYPEMISMATCH when no conversion exists, DISP_E_OVERFLOW when a
// value does not fit.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vtNew);

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

// Arguments of an Invoke: rgvarg holds them in reverse order, as COM passes them.
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

struct EXCEPINFO {
    WORD wCode = 0;
    BSTR bstrSource;
    BSTR bstrDescription;
    HRESULT scode = S_OK;
};
