// Tessel.ax entry points: the class factory of the ASX source and its registration.
#include <map>
#include <string>

#include "asx_source.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "media/graph/playlist.h"

namespace {

// The class, and the ASX extension pointed at it. 'Media Type' and its Extensions key are
// shared with every other source filter, and .asx keeps what others wrote beside our value.
constexpr char kRegistrationScript[] = R"(HKCR
{
    NoRemove CLSID
    {
        ForceRemove '%CLSID%' = s 'ASX Source'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Both'
            }
        }
    }
    NoRemove 'Media Type'
    {
        NoRemove Extensions
        {
            '.asx'
            {
                val 'Source Filter' = s '%CLSID%'
            }
        }
    }
}
)";

ClassFactory<CAsxSource>& AsxSourceFactory()
{
    static ClassFactory<CAsxSource> factory;
    return factory;
}

HRESULT UpdateRegistry(RegistrarMode mode)
{
    std::string module = ModulePath(ModuleFromAddress(reinterpret_cast<const void*>(&UpdateRegistry)));
    if (module.empty()) return E_UNEXPECTED;
    const std::map<std::string, std::string> replacements = {
        {"MODULE", module},
        {"CLSID", GuidToString(CLSID_AsxSource)},
    };
    return RegistrarRun(kRegistrationScript, replacements, mode);
}

}  // namespace

MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_AsxSource)) return CLASS_E_CLASSNOTAVAILABLE;
    return AsxSourceFactory().QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return CAsxSource::Module().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    return UpdateRegistry(RegistrarMode::Install);
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    return UpdateRegistry(RegistrarMode::Remove);
}
