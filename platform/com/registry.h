// The registry: one store per user (HKEY_CLASSES_ROOT and HKEY_CURRENT_USER) kept in a text
// file, plus the machine hive HKEY_LOCAL_MACHINE read from "system.reg" beside the executable
// (read-only). The user store lives at $MORVANE_REGISTRY, else
// $XDG_CONFIG_HOME/morvane/registry.reg (~/.config when unset). Every write saves the whole
// store to a temporary file that is renamed over the old one, so a reader never sees half a
// write; the store is reloaded when the file changed. Key names are case-insensitive, keep
// the case they were created with, and nest with "\". Values are strings and 32-bit numbers.
// $MORVANE_SYSTEM_REGISTRY names another machine hive (tests).
// Threads: any thread; the store is locked internally.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/types.h"

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;
using REGSAM = DWORD;

// Predefined roots.
extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANTWRITE = 1013;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// The Windows-named functions (UTF-8 text). Handles from Open/Create must be closed.
LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyEx(HKEY root, const char* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// REG_SZ data is returned with its terminating NUL counted in *cbData, as Windows does.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* cbData);
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValue(HKEY key, const char* valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED if it has some).
LONG RegDeleteKey(HKEY key, const char* subKey);
// Deletes a key with everything under it.
LONG RegDeleteTree(HKEY key, const char* subKey);
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName);

// Value-returning helpers for C++ code. `name` "" is the key's default value.
std::optional<std::string> RegistryGetString(HKEY root, const std::string& path, const std::string& name = "");
std::optional<DWORD> RegistryGetDword(HKEY root, const std::string& path, const std::string& name = "");
bool RegistrySetString(HKEY root, const std::string& path, const std::string& name, const std::string& value);
bool RegistrySetDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
bool RegistryKeyExists(HKEY root, const std::string& path);
std::vector<std::string> RegistrySubKeys(HKEY root, const std::string& path);

// Where the stores live (after the environment is read).
std::string RegistryUserStorePath();
std::string RegistryMachineHivePath();
// Writes a machine hive file (the media runtime's set-up tool; not through HKLM, which is
// read-only to everyone else). `values`: {key path, value name, string value}.
struct MachineHiveValue {
    std::string keyPath;
    std::string name;
    std::string value;
};
bool WriteMachineHive(const std::string& path, const std::vector<MachineHiveValue>& values);
