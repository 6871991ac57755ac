// A dispatch object owned by the test (on its stack or in a static) that only counts its
// references, so a test can see every AddRef and Release others make: References() == 0 when
// nobody else holds it. It answers IUnknown, IDispatch and, when given one, a further
// interface id (an events interface, to stand for a sink); every call fails. Used on the
// test's thread.
#pragma once

#include "com/dispatch.h"

class CountedDispatch : public IDispatch {
public:
    explicit CountedDispatch(GUID extraIid = GUID_NULL) : m_extraIid(extraIid) {}
    virtual ~CountedDispatch() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IID_IUnknown || riid == IID_IDispatch || (riid == m_extraIid && !(riid == GUID_NULL))))
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    ULONG References() const { return m_refs; }

private:
    GUID m_extraIid;
    ULONG m_refs = 0;
};
