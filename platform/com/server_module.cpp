#include "com/server_module.h"

#include "com/module.h"

ServerModule::ServerModule(std::vector<ServerClass> classes, ServerRegistration registration, const void* anchor)
    : m_classes(std::move(classes)), m_registration(std::move(registration)), m_anchor(anchor)
{
}

std::string ServerModule::Path() const
{
    HMODULE self = ModuleFromAddress(m_anchor);
    return self ? ModulePath(self) : std::string();
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ServerClass& c : m_classes)
        if (c.clsid == clsid) return c.factory().QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::CanUnloadNow() const
{
    return m_lock.LockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT ServerModule::RunScripts(const std::string& path, RegistrarMode mode) const
{
    std::map<std::string, std::string> replacements = m_registration.replacements;
    replacements["MODULE"] = path;
    HRESULT first = S_OK;
    for (std::string_view script : m_registration.scripts) {
        HRESULT hr = RegistrarRun(script, replacements, mode);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

HRESULT ServerModule::Register() const
{
    const std::string path = Path();
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RunScripts(path, RegistrarMode::Install);
    if (FAILED(hr) || !m_registration.typeLib) return hr;
    // The help folder is the module's own.
    size_t slash = path.rfind('/');
    return RegisterTypeLib(m_registration.typeLib, path, path.substr(0, slash + 1));
}

HRESULT ServerModule::Unregister() const
{
    // Removal needs no path: the keys are found by their names.
    HRESULT hr = RunScripts(Path(), RegistrarMode::Remove);
    if (!m_registration.typeLib) return hr;
    const TypeLibInfo* lib = m_registration.typeLib;
    HRESULT hrLib = UnRegisterTypeLib(lib->libid, lib->major, lib->minor, lib->lcid);
    return FAILED(hr) ? hr : hrLib;
}
