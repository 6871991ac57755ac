// Where the tests' media are: the fixtures the build makes (tests/fixtures, $MORVANE_FIXTURES)
// and the real files other encoders made (tests/data/real-media, $MORVANE_SHARED_MEDIA). The
// environment ctest sets names them; the build's own places stand in when a test runs by hand.
// Any thread.
#pragma once

#include <string>

namespace testkit {

std::string FixturesDir();
std::string SharedMediaDir();
std::string FixturePath(const std::string& name);
std::string SharedMediaPath(const std::string& name);

}  // namespace testkit
