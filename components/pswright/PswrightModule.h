// The module's lock count: live objects and server locks (DllCanUnloadNow). Any thread.
#pragma once

#include "com/unknown.h"

ComModule& PswrightModule();
