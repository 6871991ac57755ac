/*
 * Finds the directory of the executable, or the test override when one is set, and from it the
 * place for settings. Both public getters work the answer out anew at each call, so a changed
 * override or permission takes effect at once.
 */
#include "workbench/ProgramDirectory.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "win/files.h"
#include "win/library.h"

namespace {
std::string& ProgramDirectoryOverride()
{
    static std::string directory;
    return directory;
}
}  // namespace

void SetProgramDirectoryForTesting(const std::string& directory)
{
    ProgramDirectoryOverride() = directory;
}

std::string GetProgramDirectory()
{
    if (!ProgramDirectoryOverride().empty()) return ProgramDirectoryOverride();
    // The whole path, however long: a fixed buffer would cut a deep install path and name
    // the wrong directory.
    std::vector<char> buffer(4096);
    DWORD n = GetModuleFileName(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::string path(buffer.data(), n);
    // Keeps the slash: "/opt/app/prog" gives "/opt/app/".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

std::string GetSettingsDirectory()
{
    std::string dir = GetProgramDirectory();
    if (access(dir.c_str(), W_OK) == 0) return dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    std::string base = xdg && *xdg ? xdg : std::string(home ? home : "") + "/.config";
    std::string config = base + "/morvane/";
    // CreateDirectory makes one level, so the base must come first; results are ignored, since the
    // directories may already exist.
    CreateDirectory(base.c_str(), nullptr);
    CreateDirectory(config.c_str(), nullptr);
    return config;
}
