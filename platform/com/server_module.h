// One in-process server module: what a component file's four entry points do, written once.
// A component declares its classes, its registration scripts and its type library in one
// ServerModule (a function-local static) and exports it with MORVANE_SERVER_EXPORTS:
//   DllGetClassObject    the class factory of a listed class, made on first request and kept
//                        while the module is loaded; CLASS_E_CLASSNOTAVAILABLE for any other
//   DllCanUnloadNow      S_OK when the module's lock count (live objects and server locks) is 0
//   DllRegisterServer    every script in install mode, in order (%MODULE% is the file's full
//                        path, plus the replacements given), then the type library; the first
//                        failure; E_UNEXPECTED when the module's path is unknown, since an empty
//                        server path would make every later creation fail obscurely
//   DllUnregisterServer  every script in removal mode, then the type library's keys; the first
//                        failure
// Threads: any thread (the factories are thread-safe statics, the count is atomic, the
// registry and the registrar lock themselves).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "com/factory.h"
#include "com/registrar.h"
#include "com/typelib.h"
#include "com/unknown.h"

struct ServerClass {
    CLSID clsid;
    IClassFactory& (*factory)();  // the class's factory, kept by the module (not a new reference)
};

// The factory of ComObject<T> objects, made once per module.
template <class T>
IClassFactory& ServerFactoryOf()
{
    static ClassFactory<T> factory;
    return factory;
}

struct ServerRegistration {
    std::vector<std::string_view> scripts;            // .rgs texts, applied in this order
    std::map<std::string, std::string> replacements;  // besides %MODULE%
    const TypeLibInfo* typeLib = nullptr;             // null: the module registers none
};

class ServerModule {
public:
    // `anchor`: any address inside the component file, by which its path is found.
    ServerModule(std::vector<ServerClass> classes, ServerRegistration registration, const void* anchor);

    // Live objects and server locks; the classes' Module() answers this.
    ComModule& Lock() { return m_lock; }
    // The component file's full path; "" when the module table does not know it.
    std::string Path() const;

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const;
    HRESULT CanUnloadNow() const;
    HRESULT Register() const;
    HRESULT Unregister() const;

private:
    HRESULT RunScripts(const std::string& path, RegistrarMode mode) const;

    std::vector<ServerClass> m_classes;
    ServerRegistration m_registration;
    const void* m_anchor;
    ComModule m_lock;
};

// The four entry points of a component file, each handing its work to `server` (an expression
// that yields the module's ServerModule).
#define MORVANE_SERVER_EXPORTS(server)                                                \
    MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) \
    {                                                                                 \
        return (server).GetClassObject(clsid, riid, ppv);                             \
    }                                                                                 \
    MORVANE_EXPORT HRESULT DllCanUnloadNow()                                          \
    {                                                                                 \
        return (server).CanUnloadNow();                                               \
    }                                                                                 \
    MORVANE_EXPORT HRESULT DllRegisterServer()                                        \
    {                                                                                 \
        return (server).Register();                                                   \
    }                                                                                 \
    MORVANE_EXPORT HRESULT DllUnregisterServer()                                      \
    {                                                                                 \
        return (server).Unregister();                                                 \
    }
