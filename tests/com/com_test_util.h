// Helpers shared by the component-model tests.
#pragma once

#include <charconv>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"

// A short text for a VARIANT, so that a table can state expected values: "I4:5", "BSTR:null",
// "BSTR:\"x\"", "BOOL:-1", "R8:2.5", "DISPATCH:null".
inline std::string Describe(const VARIANT& v)
{
    auto real = [](auto d) {  // shortest text that reads back as the same float or double
        char b[32];
        auto [end, ec] = std::to_chars(b, b + sizeof b, d);
        return std::string(b, end);
    };
    switch (v.vt) {
        case VT_EMPTY:
            return "EMPTY";
        case VT_NULL:
            return "NULL";
        case VT_I2:
            return "I2:" + std::to_string(v.iVal);
        case VT_I4:
            return "I4:" + std::to_string(v.lVal);
        case VT_UI4:
            return "UI4:" + std::to_string(v.ulVal);
        case VT_I8:
            return "I8:" + std::to_string(v.llVal);
        case VT_R4:
            return "R4:" + real(v.fltVal);
        case VT_R8:
            return "R8:" + real(v.dblVal);
        case VT_BOOL:
            return "BOOL:" + std::to_string(v.boolVal);
        case VT_BSTR:
            return v.bstrVal.IsNull() ? "BSTR:null" : "BSTR:\"" + v.bstrVal.ToUtf8() + "\"";
        case VT_DISPATCH:
            return v.pdispVal ? "DISPATCH:obj" : "DISPATCH:null";
        case VT_UNKNOWN:
            return v.punkVal ? "UNKNOWN:obj" : "UNKNOWN:null";
        default:
            return "vt:" + std::to_string(v.vt);
    }
}

// An IDispatch owned by the test (on its stack) that only counts references, so a test can
// see every AddRef and Release others make. Refs() == 0: nobody else holds it.
class CountedDispatch final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    ULONG Refs() const { return m_refs; }

private:
    ULONG m_refs = 0;
};
