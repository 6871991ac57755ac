// The media runtime check made at start-up: the runtime's version string, as the registry
// holds it, mapped to a version number (the runtime version times ten).
// Threads: the user-interface thread (GetDirectXVersion may show a message box); the pure
// mapping runs anywhere.
#pragma once

#include <string_view>

// The first entry of the version table whose 12 characters open `version` gives its number;
// without a match the fourth character decides ("5" to "9" give 50 to 90, anything else 93).
int DirectXVersionFromString(std::string_view version);

// Reads HKLM\SOFTWARE\Microsoft\DirectX\ "Version" and maps it. -1 after "Fail to read
// register!  " when the key cannot be opened; 0 when the key holds no readable "Version"
// value, so that a half-installed runtime is refused instead of passing as unknown-but-new.
int GetDirectXVersion();
