/*
 * Reads the product's version and addresses from one section of the settings file, each through
 * ReadMain with its own default and length limit.
 */
#include "workbench/AppInfo.h"

#include <vector>

#include "win/profile.h"
#include "workbench/ProgramDirectory.h"

namespace {

std::string ReadMain(const char* key, const char* defaultValue, size_t capacity)
{
    // The extra character is for the terminating null. A capacity of 14 gives a buffer of 15, and
    // a longer value is cut to 14 characters.
    std::vector<char> buffer(capacity + 1);
    DWORD n = GetPrivateProfileString("main", key, defaultValue, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      AppIniPath().c_str());
    return std::string(buffer.data(), n);
}

// Addresses are URLs or mail addresses, far below this.
constexpr size_t kAddressCapacity = 1023;

}  // namespace

std::string AppIniPath()
{
    return GetProgramDirectory() + "app.ini";
}

std::string ReadAppVersion()
{
    return ReadMain("AppVer", kDefaultAppVersion, kAppVersionCapacity);
}

std::string ReadHomePage()
{
    return ReadMain("HomePage", kDefaultHomePage, kAddressCapacity);
}

std::string ReadSupportAddress()
{
    return ReadMain("Support", kDefaultSupportAddress, kAddressCapacity);
}
