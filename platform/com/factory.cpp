// Object creation: the process's table of in-process classes, then the registry and the
// module table.
#include "com/factory.h"

#include <map>
#include <mutex>

#include "com/bstr.h"
#include "com/com_internal.h"
#include "com/registry.h"

namespace {

// Finds a class's factory and has it make the object. A lookup tries the process's own table
// first, then the registry, which names the module whose exported entry point supplies the
// factory. The table is shared by all threads under one lock, and callers get their own reference
// so that they can use a factory after the lock is released.
struct ClassTable {
    std::mutex lock;
    DWORD nextCookie = 1;
    std::map<DWORD, std::pair<CLSID, ComPtr<IClassFactory>>> classes;  // by cookie
};

ClassTable& Classes()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static ClassTable table;
    return table;
}

// The latest registration of a class wins, so a stand-in registered over a class takes its
// place until it is revoked.
ComPtr<IClassFactory> RegisteredFactory(REFCLSID clsid)
{
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    // Cookies rise with each registration, so walking the map backwards meets the newest first.
    // With cookies 1 and 2 for one class, 2 is used; once 2 is revoked, 1 is found again.
    for (auto it = table.classes.rbegin(); it != table.classes.rend(); ++it)
        if (it->second.first == clsid) return it->second.second;
    return nullptr;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // A registered class ends the search here: if its factory lacks the interface, that error is
    // returned and the registry isn't tried.
    if (ComPtr<IClassFactory> factory = RegisteredFactory(clsid)) return factory->QueryInterface(riid, ppv);

    std::optional<std::string> server =
        RegistryGetString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!server || server->empty()) return REGDB_E_CLASSNOTREG;
    HMODULE module = ModuleLoadKept(*server);
    if (!module) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(ModuleSymbol(module, "DllGetClassObject"));
    if (!getClassObject) return CO_E_ERRORINDLL;
    return getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object must ask for IUnknown, since it needs the inner object's own
    // identity to control it.
    if (outer && !(riid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(outer, riid, ppv);
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, DWORD* cookie)
{
    if (!factory || !cookie) return E_INVALIDARG;
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    *cookie = table.nextCookie++;
    // The ComPtr gives the table its own reference, so the caller may drop its own.
    table.classes.emplace(*cookie, std::make_pair(clsid, ComPtr<IClassFactory>(factory)));
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // Locals are destroyed in reverse order, so declaring this before the guard makes the release
    // happen after unlocking. A factory whose release calls back into the table would otherwise
    // block on the lock.
    ComPtr<IClassFactory> released;  // let go outside the lock
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    auto it = table.classes.find(cookie);
    // An unknown cookie, or one already revoked, ends here.
    if (it == table.classes.end()) return E_INVALIDARG;
    released = std::move(it->second.second);
    table.classes.erase(it);
    return S_OK;
}

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out)
{
    if (!out) return E_INVALIDARG;
    // A ProgID names one key; a "\" would reach some other key.
    if (progid.empty() || progid.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
    std::optional<std::string> text = RegistryGetString(HKEY_CLASSES_ROOT, std::string(progid) + "\\CLSID");
    // Parsed into a local first, so the caller's id is written on success alone.
    CLSID clsid;
    if (!text || !GuidFromString(*text, &clsid)) return CO_E_CLASSSTRING;
    *out = clsid;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out)
{
    if (!progid) return E_INVALIDARG;
    return CLSIDFromProgID(std::string_view(Utf16ToUtf8(progid)), out);
}

HRESULT CoInitialize(void*)
{
    return S_OK;
}

HRESULT CoInitializeEx(void*, DWORD)
{
    return S_OK;
}

void CoUninitialize() {}
