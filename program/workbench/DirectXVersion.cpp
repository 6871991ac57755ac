#include "workbench/DirectXVersion.h"

#include <array>
#include <vector>

#include "com/registry.h"
#include "ui/msgbox.h"

namespace {

struct VersionEntry {
    const char* text;
    int version;
};

// Releases of the runtime by their registry "Version", oldest first.
constexpr std::array<VersionEntry, 11> kVersionTable{{
    {"4.05.00.0155", 50},
    {"4.05.01.1721", 50},
    {"4.05.01.1998", 50},
    {"4.06.02.0436", 60},
    {"4.07.00.0700", 70},
    {"4.07.00.0716", 71},
    {"4.08.00.0400", 80},
    {"4.08.01.0881", 85},
    {"4.09.00.0900", 90},
    {"4.09.00.0901", 91},
    {"4.09.00.0902", 92},
}};

constexpr size_t kComparedLength = 12;

}  // namespace

int DirectXVersionFromString(std::string_view version)
{
    // Compared as strncmp over 12 characters would: a shorter string matches no entry.
    std::string_view head = version.substr(0, kComparedLength);
    for (const VersionEntry& entry : kVersionTable)
        if (head == entry.text) return entry.version;

    char fourth = version.size() > 3 ? version[3] : '\0';
    switch (fourth) {
        case '5':
            return 50;
        case '6':
            return 60;
        case '7':
            return 70;
        case '8':
            return 80;
        case '9':
            return 90;
        default:
            return 93;
    }
}

int GetDirectXVersion()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX\\", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        AfxMessageBox("Fail to read register!  ");
        return -1;
    }
    std::vector<BYTE> buffer(256, 0);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG result = RegQueryValueEx(key, "Version", &type, buffer.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return 0;

    // REG_SZ data counts its terminating NUL; the last byte of the buffer stays NUL.
    buffer.back() = 0;
    return DirectXVersionFromString(reinterpret_cast<const char*>(buffer.data()));
}
