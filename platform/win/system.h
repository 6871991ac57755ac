// OS services: version, shut-down, debug output, wall clock, display metrics.
// Threads: any thread.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "com/types.h"
#include "win/messages.h"

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// The running kernel's release numbers (uname), platform VER_PLATFORM_WIN32_NT.
BOOL GetVersionEx(OSVERSIONINFO* info);

constexpr UINT EWX_SHUTDOWN = 0x1;
constexpr UINT EWX_FORCE = 0x4;
constexpr UINT EWX_POWEROFF = 0x8;
// Shut-down requests. With $MORVANE_SHUTDOWN_LOG set, the request is appended to that file as
// one line ("ExitWindowsEx 13 0" / "WinExec ShutDown -s -f -t 0") and nothing else happens
// (every WinExec is logged then, returning 33). Otherwise ExitWindowsEx with EWX_POWEROFF asks
// for the power-off by the first way the system offers (ChoosePowerOffMethod): logind over
// the system bus, then `systemctl poweroff`, then `shutdown -P now`; with EWX_FORCE
// applications holding an inhibitor cannot hold it back where the way allows that. It waits
// up to 5 s for the answer; FALSE with ERROR_NOT_SUPPORTED when the system offers no way (or
// other flags are asked alone), ERROR_ACCESS_DENIED when the system refused. WinExec of
// "ShutDown ..." (any letter case) runs `shutdown -P now`; any other command line is split at
// blanks and started without a shell. WinExec returns 33 when the process started, 2 when the
// program was not found.
BOOL ExitWindowsEx(UINT flags, DWORD reason);

// What a system offers to power off with.
struct PowerOffOffer {
    bool logind = false;     // logind runs and a system-bus client (dbus-send) is there
    bool systemctl = false;  // systemd runs and systemctl is there
    bool shutdown = false;   // a shutdown program is there
};
enum class PowerOffMethod { None, Logind, Systemctl, Shutdown };
// The first of logind, systemctl and shutdown that `offer` has.
PowerOffMethod ChoosePowerOffMethod(const PowerOffOffer& offer);
// What this system offers (run-time directories of logind and systemd, programs in PATH).
PowerOffOffer DetectPowerOffOffer();
// The command line of `method` (empty for None); `force`: past inhibitors where it can.
std::vector<std::string> PowerOffCommand(PowerOffMethod method, bool force);
UINT WinExec(const char* commandLine, UINT showCommand);

// To standard error, only when $MORVANE_DEBUG is set.
void OutputDebugStringA(const char* text);
void OutputDebugString(const std::string& text);

// Wall clock, whole seconds since 1970.
time_t WallClockSeconds();

// Display metrics a component may ask for. The window layer tells the real values when a
// display is open; without one, 96 dpi and 32 bits per pixel.
struct HDCHandle;
using HDC = HDCHandle*;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
HDC GetDC(HWND hwnd);  // hwnd null: the screen
int ReleaseDC(HWND hwnd, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// Set by the window layer when it opens a display.
void SetDisplayMetrics(int dpiX, int dpiY, int bitsPerPixel);
// A square of `pixels` screen pixels in HIMETRIC, at the screen's resolution (96 dpi when it
// tells none): the natural extent of a control's icon.
SIZEL ScreenPixelsToHimetric(LONG pixels);
