// Pswright.dll's entry points: they hand out the class factory and register; nothing else.
#include "PswrightModule.h"

#include "PswrightObj.h"
#include "PswrightObj_rgs.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "com/typelib.h"
#include "win/files.h"

ComModule& PswrightModule()
{
    static ComModule module;
    return module;
}

namespace {

// Full path of this component file, which %MODULE% stands for in the registration.
std::string ThisModulePath()
{
    return ModulePath(ModuleFromAddress(PswrightObj::TypeLibrary()));
}

}  // namespace

// The factory is made on first request (thread-safe static) and kept with the module.
MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_Pswright)) return CLASS_E_CLASSNOTAVAILABLE;
    static ClassFactory<PswrightObj> factory;
    return factory.QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return PswrightModule().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    std::string path = ThisModulePath();
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RegistrarRun(kPswrightObjRgs, {{"MODULE", path}}, RegistrarMode::Install);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(PswrightObj::TypeLibrary(), path, DirectoryOf(path));
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    std::string path = ThisModulePath();
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RegistrarRun(kPswrightObjRgs, {{"MODULE", path}}, RegistrarMode::Remove);
    const TypeLibInfo* lib = PswrightObj::TypeLibrary();
    HRESULT hrLib = UnRegisterTypeLib(lib->libid, lib->major, lib->minor, lib->lcid);
    return FAILED(hr) ? hr : hrLib;
}
