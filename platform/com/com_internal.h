// Functions shared by the registry, registrar, factory and type-library code of this layer.
// Not part of the layer's interface: nothing outside platform/com includes this header.
// Threads: any thread.
#pragma once

#include <string>

#include "com/module.h"
#include "com/registry.h"

// Loads a module on behalf of the whole process and keeps it loaded for good: the first call
// for a file takes one count in the module table, later calls take none. Object creation and
// type-library lookup hold their modules this way. Null when it cannot be loaded.
HMODULE ModuleLoadKept(const std::string& path);

// Holds back the saving of the registry changes this thread makes until the batch ends, so
// that a registration reaches the store file in one write, whole or not at all. Batches
// nest; the outermost one acts. While one is open, the store is not read again from its file.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();  // abandons the changes unless Commit was called
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Saves the changes; false when the file could not be written (they are dropped then).
    bool Commit();

private:
    bool m_open = true;
};

// True when the key exists and holds a subkey or a value (the default value included).
bool RegistryKeyHasContent(HKEY root, const std::string& path);
