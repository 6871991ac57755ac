// Registration of the module: both classes' registration scripts and the type library.
// Threads: any thread (the registry and the registrar lock themselves).
#pragma once

#include "com/types.h"

// Both scripts in install mode, then the type library (resource 1).
HRESULT RegisterRiffwrightServer();
// Both scripts in removal mode, then the type library's keys.
HRESULT UnregisterRiffwrightServer();
