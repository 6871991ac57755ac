// The media layer's module lock: every COM object of the layer holds it while it lives.
// The layer is a shared library linked by its users, never unloaded, so the count only serves
// ClassFactory::LockServer and leak checks in tests.
// Threads: any thread.
#pragma once

#include "com/unknown.h"

ComModule& MediaModule();
