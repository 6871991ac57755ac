// The private-profile (INI) functions.
// Sections in brackets; section and key names case-insensitive; a missing key gives the
// caller's default; writing replaces a key's line in place or appends it at the end of its
// section; a missing section is appended at the end of the file; unknown keys, blank lines
// and comments are kept. Threads: any thread; each call reads (and writes) the file whole.
#pragma once

#include <string>

#include "com/types.h"

// Copies the value (or `defaultValue`) into buffer, cut to size - 1 characters; returns the
// number of characters copied. Surrounding blanks of a value are dropped. A null key lists the
// section's keys, a null section the sections' names, each NUL-terminated, with one more NUL
// at the end (the count excludes that last one).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const char* fileName);
// The value's leading integer (decimal; an optional sign), `defaultValue` when the key is
// missing, 0 when the value does not start with a number.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// value null deletes the key; key null deletes the section. FALSE when the file cannot be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// The pure rules, on the file's text, for tests and for the functions above. ProfileSet's key
// "" deletes the section. A name or value with a line break (or "=" in a key, "]" in a section
// name) would add lines of its own, and a name with blanks around it, or a key starting with
// ";", "#" or "[", would not read back as itself: such a write is refused (ProfileSet returns
// the text unchanged, WritePrivateProfileString FALSE). Values are taken as they stand (quotes
// are not removed).
std::string ProfileGet(const std::string& text, const std::string& section, const std::string& key,
                       const std::string& defaultValue, bool* found = nullptr);
std::string ProfileSet(const std::string& text, const std::string& section, const std::string& key, const char* value);
