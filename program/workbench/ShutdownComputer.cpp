#include "workbench/ShutdownComputer.h"

#include "win/shell.h"

void ShutdownComputerOn(const OSVERSIONINFO& version)
{
    if (version.dwMajorVersion == 5) {
        WinExec("ShutDown -s -f -t 0", SW_SHOWNORMAL);
        return;
    }
    ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF, 0);
}

void ShutdownComputer()
{
    OSVERSIONINFO version;
    // A version that cannot be read leaves major 0: the window manager's request.
    GetVersionEx(&version);
    ShutdownComputerOn(version);
}
