// Module loading under the Windows names: the module table of platform/com.
#pragma once

#include <string>

#include "com/module.h"

HMODULE LoadLibrary(const std::string& path);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Full path of `module`, or of the executable when module is null; the length copied, 0 on
// failure. The text is cut to size - 1 characters and always terminated, as Windows does.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
