// The module's lock count: live objects (controls and profiles) and server locks
// (DllCanUnloadNow). Any thread.
#pragma once

#include "com/unknown.h"

ComModule& AsfwrightModule();
