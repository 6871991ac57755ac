// The component's module: its lock count (live objects plus server locks), its two classes,
// its registration scripts and type library (com/server_module.h). Threads: any thread.
#pragma once

#include "com/unknown.h"

ComModule& RiffwrightModule();
