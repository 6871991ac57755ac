// The registration-script parser and registrar. Input: a script in .rgs syntax. Each run
// installs the script into an empty store of its own, then removes it.
// Checks: a script that does not parse, or whose install fails (a machine key, say), writes
// nothing; one that installed removes again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "com/registrar.h"
#include "com/registry.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string store = [] {
        std::string path = fuzz::WorkDir() + "/registry.reg";
        setenv("MORVANE_REGISTRY", path.c_str(), 1);
        setenv("MORVANE_SYSTEM_REGISTRY", (fuzz::WorkDir() + "/system.reg").c_str(), 1);
        return path;
    }();
    unlink(store.c_str());
    static const std::map<std::string, std::string> replacements = {
        {"MODULE", "/opt/it's here/Thing.dll"},
        {"CLSID", "{12345678-1234-1234-1234-123456789ABC}"},
        {"LIBID", "{87654321-4321-4321-4321-CBA987654321}"},
    };
    std::string_view script(reinterpret_cast<const char*>(data), size);
    HRESULT hr = RegistrarRun(script, replacements, RegistrarMode::Install);
    if (hr != S_OK) {
        FUZZ_CHECK(hr == E_INVALIDARG || hr == REGDB_E_WRITEREGDB);
        FUZZ_CHECK(access(store.c_str(), F_OK) != 0);
        return 0;
    }
    FUZZ_CHECK(RegistrarRun(script, replacements, RegistrarMode::Remove) == S_OK);
    return 0;
}
