// The component's module: its lock count (live objects plus server locks) and its own path.
// Threads: any thread (the count is atomic).
#pragma once

#include <string>

#include "com/unknown.h"

ComModule& RiffwrightModule();
// Full path this library was loaded from; "" when the module table does not know it.
std::string RiffwrightModulePath();
