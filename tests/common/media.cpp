/*
 * Looks up the two media directories in the environment on each call, falling back to paths fixed
 * at build time, and joins file names to them without checking that they exist.
 */
#include "common/media.h"

#include <cstdlib>

namespace testkit {
namespace {

std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable set to empty counts as unset.
    return value && *value ? value : fallback;
}

}  // namespace

std::string FixturesDir()
{
    return FromEnvironment("MORVANE_FIXTURES", MORVANE_BUILT_FIXTURES_DIR);
}

std::string SharedMediaDir()
{
    return FromEnvironment("MORVANE_SHARED_MEDIA", MORVANE_REAL_MEDIA_DIR);
}

std::string FixturePath(const std::string& name)
{
    return FixturesDir() + "/" + name;
}

std::string SharedMediaPath(const std::string& name)
{
    return SharedMediaDir() + "/" + name;
}

}  // namespace testkit
