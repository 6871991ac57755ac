// Class factories and object creation by class id.
// Threads: CoCreateInstance may be called from any thread; the object it makes belongs to
// the calling thread's apartment.
#pragma once

#include <functional>

#include "com/unknown.h"

struct IClassFactory : IUnknown {
    static constexpr GUID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
inline constexpr const GUID& IID_IClassFactory = IClassFactory::iid;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_ALL = 0x17;

// A class factory that makes ComObject<T> instances and counts LockServer calls in
// T::Module(). Factories are kept for the module's life by the module that owns them.
template <class T>
class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IClassFactory::iid) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static of its module: its count only tracks references.
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override { return --m_ref; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        return ComObject<T>::CreateInstance(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            T::Module().Lock();
        else
            T::Module().Unlock();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_ref{1};
};

// Creates an object by class id: classes registered in-process by CoRegisterClassObject
// first, then HKCR\CLSID\{clsid}\InprocServer32 through the module table (each module loaded
// once and kept). REGDB_E_CLASSNOTREG when the class is nowhere; CO_E_DLLNOTFOUND when its
// module cannot be loaded; CO_E_ERRORINDLL when it exports no DllGetClassObject.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* reserved, REFIID riid, void** ppv);

// Process-wide in-process classes (the media layer's filters, test doubles). The table holds
// a reference to the factory until CoRevokeClassObject. Of several registrations of one class
// the latest is used.
HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// HKCR\<progid>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out);
HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out);

// Apartment set-up: kept for the system's call sites; the model needs no per-thread state.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, void**);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNREGISTER = HRESULT (*)();

// Marks a component file's exported entry points (components build with hidden visibility).
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))
