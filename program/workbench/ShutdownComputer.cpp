/*
 * Sends one forced power-off request and turns a failure into a sentence ending, which callers put
 * after their own lead-in text.
 */
#include "workbench/ShutdownComputer.h"

#include <string>

#include "win/files.h"
#include "win/system.h"

namespace {
// The last-error codes ExitWindowsEx leaves (the Windows values).
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorNotSupported = 50;
}  // namespace

std::string ShutdownComputer()
{
    if (ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF, 0)) return "";
    // Read straight after the failed call, before another system call can replace the code.
    const DWORD error = GetLastError();
    switch (error) {
        case kErrorNotSupported:
            return "this system offers no way to power off (neither logind, systemctl nor shutdown).";
        case kErrorAccessDenied:
            return "the system refused it (this user may not power the computer off).";
        default:
            return "error " + std::to_string(error) + ".";
    }
}
