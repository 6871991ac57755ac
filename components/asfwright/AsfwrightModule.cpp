// Asfwright.dll's entry points: they hand out the class factory and register; nothing else.
#include "AsfwrightModule.h"

#include "AsfwrightObj.h"
#include "AsfwrightObj_rgs.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "com/typelib.h"
#include "win/files.h"

ComModule& AsfwrightModule()
{
    static ComModule module;
    return module;
}

namespace {

// Full path of this component file, which %MODULE% stands for in the registration.
std::string ThisModulePath()
{
    return ModulePath(ModuleFromAddress(AsfwrightObj::TypeLibrary()));
}

}  // namespace

// The factory is made on first request (thread-safe static) and kept with the module.
MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_Asfwright)) return CLASS_E_CLASSNOTAVAILABLE;
    static ClassFactory<AsfwrightObj> factory;
    return factory.QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return AsfwrightModule().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    std::string path = ThisModulePath();
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RegistrarRun(kAsfwrightObjRgs, {{"MODULE", path}}, RegistrarMode::Install);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(AsfwrightObj::TypeLibrary(), path, DirectoryOf(path));
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    std::string path = ThisModulePath();
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RegistrarRun(kAsfwrightObjRgs, {{"MODULE", path}}, RegistrarMode::Remove);
    const TypeLibInfo* lib = AsfwrightObj::TypeLibrary();
    HRESULT hrLib = UnRegisterTypeLib(lib->libid, lib->major, lib->minor, lib->lcid);
    return FAILED(hr) ? hr : hrLib;
}
