/*
 * Writes the registry entries through which COM finds the control, the codec class and their type
 * library, and takes them out again. Two registrar scripts hold the class keys, and RunScripts
 * runs both in install or removal mode with the library's path filled in for %MODULE%.
 * Registration then adds the type library, and removal ends with its keys. Class and library ids
 * stand as text in the scripts, so they must be kept equal to the constants in identities.h.
 */
#include "component/registration.h"

#include <map>
#include <string>
#include <string_view>

#include "com/registrar.h"
#include "com/typelib.h"
#include "component/identities.h"
#include "component/module.h"
#include "component/typeinfo.h"
#include "win/files.h"

namespace {

// The .rgs scripts; %MODULE% is the library's full path.
constexpr std::string_view kRiffwrightObjScript = R"(HKCR
{
    Riffwright.RiffwrightObj.1 = s 'Riffwright AVI Encoder Control'
    {
        CLSID = s '{308D7795-5F17-4452-83C3-8E10492ABE22}'
    }
    Riffwright.RiffwrightObj = s 'RiffwrightObj Class'
    {
        CLSID = s '{308D7795-5F17-4452-83C3-8E10492ABE22}'
        CurVer = s 'Riffwright.RiffwrightObj.1'
    }
    NoRemove CLSID
    {
        ForceRemove {308D7795-5F17-4452-83C3-8E10492ABE22} = s 'Riffwright AVI Encoder Control'
        {
            ProgID = s 'Riffwright.RiffwrightObj.1'
            VersionIndependentProgID = s 'Riffwright.RiffwrightObj'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 101'
            'MiscStatus' = s '0'
            {
                '1' = s '132497'
            }
            'TypeLib' = s '{37B03233-C441-4E19-A5D0-E2F25DBC21F8}'
            'Version' = s '1.0'
        }
    }
}
)";

// The codec class has the same server path and apartment threading as the control but no Control,
// Insertable or MiscStatus keys, so it registers as a plain creatable object.
constexpr std::string_view kAVICodecScript = R"(HKCR
{
    Riffwright.AVICodec.1 = s 'AVICodec Class'
    {
        CLSID = s '{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}'
    }
    Riffwright.AVICodec = s 'AVICodec Class'
    {
        CLSID = s '{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}'
        CurVer = s 'Riffwright.AVICodec.1'
    }
    NoRemove CLSID
    {
        ForceRemove {D3C1567B-FABE-40F0-A47F-C03A48BCA64E} = s 'AVICodec Class'
        {
            ProgID = s 'Riffwright.AVICodec.1'
            VersionIndependentProgID = s 'Riffwright.AVICodec'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{37B03233-C441-4E19-A5D0-E2F25DBC21F8}'
        }
    }
}
)";

// The control's two keys carry the product's display text.
static_assert(kRiffwrightObjScript.find(RIFFWRIGHT_DISPLAY_NAME) != std::string_view::npos);

// Runs the second script even when the first fails, so a removal clears as much as it can. If both
// fail, the control script's error is the one returned.
HRESULT RunScripts(const std::string& modulePath, RegistrarMode mode)
{
    const std::map<std::string, std::string> replacements{{"MODULE", modulePath}};
    HRESULT hr = RegistrarRun(kRiffwrightObjScript, replacements, mode);
    HRESULT hrCodec = RegistrarRun(kAVICodecScript, replacements, mode);
    return FAILED(hr) ? hr : hrCodec;
}

}  // namespace

HRESULT RegisterRiffwrightServer()
{
    const std::string modulePath = RiffwrightModulePath();
    // Registering an empty server path would make every later creation fail obscurely.
    if (modulePath.empty()) return E_UNEXPECTED;
    // The class keys go in first; a failure here returns before the type library is touched.
    HRESULT hr = RunScripts(modulePath, RegistrarMode::Install);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(&RiffwrightTypeLib(), modulePath, DirectoryOf(modulePath));
}

HRESULT UnregisterRiffwrightServer()
{
    const std::string modulePath = RiffwrightModulePath();
    HRESULT hr = RunScripts(modulePath, RegistrarMode::Remove);
    // Runs even after a failed script. Version and locale are part of the library's key, so they
    // must be the values it was registered with.
    HRESULT hrLib =
        UnRegisterTypeLib(LIBID_RIFFWRIGHTLib, RIFFWRIGHT_LIB_MAJOR, RIFFWRIGHT_LIB_MINOR, RIFFWRIGHT_LIB_LCID);
    return FAILED(hr) ? hr : hrLib;
}
