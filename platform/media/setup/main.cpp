// morvane-media-setup: records the media runtime's version in the machine hive beside the
// executable (system.reg), as a runtime installer would. Run by the build.
#include <cstdio>

#include "com/module.h"
#include "com/registry.h"
#include "media/core/runtime_version.h"
#include "win/files.h"

int main()
{
    std::string version = MediaRuntimeVersion(ProbeMediaRuntime());
    std::string hive = DirectoryOf(ExecutablePath()) + "system.reg";
    if (!WriteMachineHive(hive, {{kMediaRuntimeKey, kMediaRuntimeValue, version}})) {
        std::fprintf(stderr, "morvane-media-setup: cannot write %s\n", hive.c_str());
        return 1;
    }
    std::printf("morvane-media-setup: %s: DirectX %s\n", hive.c_str(), version.c_str());
    return 0;
}
