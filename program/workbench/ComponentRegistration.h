// Registration of the component files shipped beside the program, run at every start.
// Threads: the user-interface thread (failures are told in message boxes).
#pragma once

#include <array>
#include <string>

#include "com/types.h"

// The component files, in the order they are registered.
inline constexpr std::array<const char*, 4> kComponentFiles = {"Tessel.ax", "Pswright.dll", "Riffwright.dll",
                                                               "Asfwright.dll"};

// Loads the module at `path` and calls its DllRegisterServer. 1 on success (the module stays
// loaded for the life of the process); 0 after telling the user why not.
int RegisterComponent(const std::string& path);

// Registers every file of kComponentFiles found in `directory` (which ends in "/"), in order;
// stops at the first failure, so the files after it are not tried. TRUE when all registered.
BOOL RegisterComponents(const std::string& directory);
