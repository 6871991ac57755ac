// The process's module table: component files loaded with the dynamic loader.
// A module is loaded once per path (later loads add a count); LoadLibrary in platform/win is
// this table under its Windows name. Threads: any thread; the table is locked internally.
#pragma once

#include <string>

#include "com/types.h"

struct ModuleHandle;
using HMODULE = ModuleHandle*;
using HINSTANCE = HMODULE;

// dlopen(path, RTLD_NOW | RTLD_LOCAL); null on failure (ModuleLoadError() tells why).
HMODULE ModuleLoad(const std::string& path);
void* ModuleSymbol(HMODULE module, const char* name);
// Drops one count; the module is unloaded when none is left. FALSE for an unknown handle.
BOOL ModuleFree(HMODULE module);
// Full path the module was loaded from ("" for an unknown handle).
std::string ModulePath(HMODULE module);
// The loaded module containing `address` (a function or static of that module), or null;
// does not add a count. The main executable answers with a handle of its own.
HMODULE ModuleFromAddress(const void* address);
std::string ModuleLoadError();
// The running executable's full path.
std::string ExecutablePath();
