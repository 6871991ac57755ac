// ShellExecute: "open" (a URL, mailto:, a file) and "explore" (a folder) through xdg-open,
// started as a child process with an argument vector (never a shell). Results follow the
// Windows convention: above 32 is success; 2 file not found, 3 path not found,
// 31 no association (SE_ERR_NOASSOC), 5 access denied, 8 out of memory, 0 bad arguments.
// The opener gets exactly one argument: `parameters` are not passed on (xdg-open takes none);
// a relative name is taken in `directory` when one is given, and a name starting with "-" is
// passed as "./-..." so that it is never read as an option. A file or folder that is not there
// gives 2 or 3 without starting anything; no opener installed gives 31. The call waits up to
// 5 s for the opener's answer (its exit status: 2 gives 2, other failures 31); an opener still
// running then counts as started. Threads: any thread.
#pragma once

#include <string>

#include "win/messages.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_PNF = 3;
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_OOM = 8;
constexpr intptr_t SE_ERR_SHARE = 26;
constexpr intptr_t SE_ERR_ASSOCINCOMPLETE = 27;
constexpr intptr_t SE_ERR_DDETIMEOUT = 28;
constexpr intptr_t SE_ERR_DDEFAIL = 29;
constexpr intptr_t SE_ERR_DDEBUSY = 30;
constexpr intptr_t SE_ERR_NOASSOC = 31;
constexpr intptr_t SE_ERR_DLLNOTFOUND = 32;

using HINSTANCE_RESULT = intptr_t;

HINSTANCE_RESULT ShellExecute(HWND parent, const char* verb, const char* file, const char* parameters,
                              const char* directory, int showCommand);

// The opener program (default "xdg-open"); tests point it at a recorder script.
void SetShellOpener(const std::string& program);
