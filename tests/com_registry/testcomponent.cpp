// TestComponent.dll: registers itself with a registration script and its type library, and
// makes CTestThing objects through its class factory.
#include <map>
#include <string>

#include "com/dispatch.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "com/typelib.h"
#include "testcomponent.h"

namespace {

// DllRegisterServer and DllUnregisterServer run one registration script forwards or backwards and
// then add or remove the type library, while DllGetClassObject hands out a single factory for
// CTestThing. One function-local ComModule is shared by the object class, through
// CTestThing::Module, and by DllCanUnloadNow, which reads its lock count.
ComModule& TestModule()
{
    static ComModule module;
    return module;
}

class CTestThing : public ComObjectRoot, public ITestThing {
public:
    static ComModule& Module() { return TestModule(); }
    // ITestThing derives from IUnknown, so one pointer answers both ids; any other id gets null.
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == ITestThing::iid ? InterfaceCast<ITestThing>(this) : nullptr;
    }
    HRESULT GetAnswer(LONG* answer) override
    {
        if (!answer) return E_POINTER;
        *answer = 42;
        return S_OK;
    }
};

const InterfaceInfo kTestThingInfo{ITestThing::iid, "ITestThing", "ITestThing Interface", false, {}};
const InterfaceInfo kTestEventsInfo{DIID_ITestEvents, "_ITestEvents", "_ITestEvents Interface", true, {}};
const TypeLibInfo kTestLib{
    LIBID_TestLib, "TESTLib", "Morvane Test Library", 1, 0, 0x409, {&kTestThingInfo, &kTestEventsInfo}, {}};
const TypeLibResource kTestLibResource(&kTestLib);

constexpr char kRegistrationScript[] = R"(HKCR
{
    MorvaneTest.TestThing.1 = s 'TestThing Class'
    {
        CLSID = s '%CLSID%'
    }
    NoRemove CLSID
    {
        ForceRemove %CLSID% = s 'TestThing Class'
        {
            ProgID = s 'MorvaneTest.TestThing.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '%LIBID%'
        }
    }
}
)";

std::string ModuleFile()
{
    // kTestLib lies inside this module, so its address leads to the component's own file and not
    // to the executable that loaded it.
    return ModulePath(ModuleFromAddress(&kTestLib));
}

HRESULT UpdateRegistry(RegistrarMode mode)
{
    // The keys are the script's placeholders without their percent signs: CLSID fills every
    // %CLSID%. A new placeholder needs an entry here.
    const std::map<std::string, std::string> replacements = {
        {"MODULE", ModuleFile()},
        {"CLSID", GuidToString(CLSID_TestThing)},
        {"LIBID", GuidToString(LIBID_TestLib)},
    };
    return RegistrarRun(kRegistrationScript, replacements, mode);
}

}  // namespace

MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    static ClassFactory<CTestThing> factory;
    // The out pointer is cleared before the class is checked, so a refused class id leaves the
    // caller with null.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_TestThing)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return TestModule().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    HRESULT hr = UpdateRegistry(RegistrarMode::Install);
    return SUCCEEDED(hr) ? RegisterTypeLib(&kTestLib, ModuleFile(), "") : hr;
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    HRESULT hr = UpdateRegistry(RegistrarMode::Remove);
    // Runs even when removing the script's keys failed, so one failure does not leave the type
    // library behind; the script's error is reported first.
    HRESULT typeLib = UnRegisterTypeLib(kTestLib.libid, kTestLib.major, kTestLib.minor, kTestLib.lcid);
    return FAILED(hr) ? hr : typeLib;
}
