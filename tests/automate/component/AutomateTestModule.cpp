// Entry points of AutomateTestComponent.dll: class factories and registration only.
#include <filesystem>
#include <string>

#include "AutomateTestObject.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "com/typelib.h"

namespace {

// One script serves both install and removal, with %MODULE% replaced by the DLL path. NoRemove
// keeps the CLSID key shared by all COM classes when this component is removed. The class ids must
// equal those that DllGetClassObject compares, or COM would load the DLL and be told that the
// class is not available.
constexpr const char* kRegistrationScript = R"(HKCR
{
    AutomateTest.Object.1 = s 'AutomateTest Object'
    {
        CLSID = s '{E61FE7A0-E60E-4CDE-93DB-6082277E57D1}'
    }
    AutomateTest.Object = s 'AutomateTest Object'
    {
        CLSID = s '{E61FE7A0-E60E-4CDE-93DB-6082277E57D1}'
        CurVer = s 'AutomateTest.Object.1'
    }
    AutomateTest.Plain = s 'AutomateTest Plain Object'
    {
        CLSID = s '{950D8594-A2B6-4E50-980F-2F02EEC15920}'
    }
    NoRemove CLSID
    {
        ForceRemove {E61FE7A0-E60E-4CDE-93DB-6082277E57D1} = s 'AutomateTest Object'
        {
            ProgID = s 'AutomateTest.Object.1'
            VersionIndependentProgID = s 'AutomateTest.Object'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '{396E9152-98A3-4642-92FE-4E8FD18DD237}'
            Version = s '1.0'
        }
        ForceRemove {950D8594-A2B6-4E50-980F-2F02EEC15920} = s 'AutomateTest Plain Object'
        {
            ProgID = s 'AutomateTest.Plain'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '{396E9152-98A3-4642-92FE-4E8FD18DD237}'
            Version = s '1.0'
        }
    }
}
)";

// The factories are static, so the pointers handed out by DllGetClassObject stay valid while the
// DLL is loaded.
ClassFactory<AutomateTestObject> s_objectFactory;
ClassFactory<AutomateTestPlainObject> s_plainFactory;

std::string OwnPath()
{
    // The address of a static lies inside this DLL's image, so the lookup finds the DLL itself and
    // not the executable that loaded it.
    static const int anchor = 0;
    return ModulePath(ModuleFromAddress(&anchor));
}

}  // namespace

MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == kClsidAutomateTest) return s_objectFactory.QueryInterface(riid, ppv);
    if (clsid == kClsidAutomateTestPlain) return s_plainFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    // S_FALSE tells COM to keep the DLL loaded while the shared module still counts locks.
    return AutomateTestObject::Module().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    const std::string path = OwnPath();
    // Stops before the registry is touched, since an empty path would register a server that
    // cannot be loaded.
    if (path.empty()) return E_UNEXPECTED;
    HRESULT hr = RegistrarRun(kRegistrationScript, {{"MODULE", path}}, RegistrarMode::Install);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(&kAutomateTestLibrary, path, std::filesystem::path(path).parent_path().string());
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    HRESULT hr = RegistrarRun(kRegistrationScript, {{"MODULE", OwnPath()}}, RegistrarMode::Remove);
    // Runs even if removing the keys failed, so one failure does not leave the other half
    // registered. The first failure is the one reported.
    HRESULT hrLib = UnRegisterTypeLib(kAutomateTestLibrary.libid, kAutomateTestLibrary.major,
                                      kAutomateTestLibrary.minor, kAutomateTestLibrary.lcid);
    return FAILED(hr) ? hr : hrLib;
}
