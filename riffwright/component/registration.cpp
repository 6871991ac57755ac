#include "component/registration.h"

#include <map>
#include <string>
#include <string_view>

#include "AVICodec_rgs.h"
#include "RiffwrightObj_rgs.h"
#include "com/registrar.h"
#include "com/typelib.h"
#include "component/identities.h"
#include "component/module.h"
#include "component/typeinfo.h"
#include "win/files.h"

namespace {

// The .rgs scripts, embedded by the build from the files beside this one; %MODULE% is the
// library's full path.
constexpr std::string_view kRiffwrightObjScript = kRiffwrightObjRgs;
constexpr std::string_view kAVICodecScript = kAVICodecRgs;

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
