#include "win/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "com/control.h"
#include "win/detail/ChildProcess.h"
#include "win/detail/LastError.h"
#include "win/files.h"

using namespace win_detail;

namespace {

constexpr UINT kWinExecStarted = 33;  // WinExec: above 31 is success
// Bounds the wait for whichever power-off command was chosen, not for systemctl alone.
constexpr std::chrono::seconds kSystemctlTimeout{5};

// Appends one line to the shut-down log named by $MORVANE_SHUTDOWN_LOG. False when the
// variable is not set; when it is set but the log cannot be written, *written is false.
bool LogShutdownRequest(const std::string& line, bool* written)
{
    const char* log = std::getenv("MORVANE_SHUTDOWN_LOG");
    if (!log || !*log) return false;
    std::string text = line + "\n";
    int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    *written = false;
    if (fd >= 0) {
        // One write with O_APPEND: lines from concurrent requests do not interleave.
        *written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        *written = ::close(fd) == 0 && *written;
    }
    if (!*written) FailFromErrno(log);
    // True even after a failed write: the variable alone decides that the request is diverted, so
    // an unwritable log path never leads to a real power-off.
    return true;
}

// Runs of spaces and tabs count as one separator and quotes have no special meaning: `a  "b c"`
// gives `a`, `"b` and `c"`. Blank text gives an empty vector.
std::vector<std::string> SplitOnBlanks(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool IsDirectory(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A program of that name that PATH finds and this process may run.
bool IsProgramInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    size_t start = 0;
    // `<=` lets an empty last entry be seen: for "/bin:" the second round starts at 5, the
    // string's size, and yields "", which stands for the current directory. The next start, 6,
    // ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat info {};
        // Directories usually pass the X_OK test too, so the regular-file test is what keeps them
        // out.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool IsShutDownProgram(const std::string& word)
{
    // The length test keeps the indexing below in range and makes this a whole-word match:
    // "ShutDown" matches, "/sbin/shutdown" does not.
    if (word.size() != 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != "shutdown"[i]) return false;
    return true;
}

}  // namespace

// The one device context there is: the screen's, with the metrics below.
struct HDCHandle {};

namespace {

// Only its address matters: it is what tells a valid HDC from any other pointer.
HDCHandle g_screen;
std::atomic<int> g_dpiX{96};
std::atomic<int> g_dpiY{96};
std::atomic<int> g_bitsPerPixel{32};

}  // namespace

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    utsname names{};
    if (::uname(&names) != 0) return FailFromErrno();
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD reason)
{
    bool written = false;
    if (LogShutdownRequest("ExitWindowsEx " + std::to_string(flags) + " " + std::to_string(reason), &written))
        return written ? TRUE : FALSE;
    // Flags 13 (8 + 4 + 1) pass and also force; EWX_SHUTDOWN alone is refused. A logged request
    // never gets this far, so the log accepts any flags.
    if (!(flags & EWX_POWEROFF)) {
        SetLastError(ERROR_NOT_SUPPORTED);  // only the power-off request is asked of this layer
        return FALSE;
    }
    const std::vector<std::string> argv =
        PowerOffCommand(ChoosePowerOffMethod(DetectPowerOffOffer()), (flags & EWX_FORCE) != 0);
    if (argv.empty()) {
        SetLastError(ERROR_NOT_SUPPORTED);  // neither logind, systemctl nor shutdown
        return FALSE;
    }
    pid_t pid = 0;
    int error = SpawnProcess(argv, &pid);
    if (error != 0) {
        // SpawnProcess hands back its error number, which has to be in errno for FailFromErrno to
        // report it.
        errno = error;
        return FailFromErrno();
    }
    ChildResult result = WaitForChild(pid, kSystemctlTimeout);
    if (result.state == ChildResult::State::Exited && result.exitCode != 0) {
        SetLastError(ERROR_ACCESS_DENIED);  // refused (not allowed for this user)
        return FALSE;
    }
    // A child still running at the timeout, or one whose state is unknown, counts as an accepted
    // request.
    return result.state == ChildResult::State::Signalled ? FALSE : TRUE;
}

PowerOffMethod ChoosePowerOffMethod(const PowerOffOffer& offer)
{
    if (offer.logind) return PowerOffMethod::Logind;
    if (offer.systemctl) return PowerOffMethod::Systemctl;
    if (offer.shutdown) return PowerOffMethod::Shutdown;
    return PowerOffMethod::None;
}

// Each field is found independently, so several can be true; ranking them is left to
// ChoosePowerOffMethod.
PowerOffOffer DetectPowerOffOffer()
{
    PowerOffOffer offer;
    // sd_booted() and logind's own test: their run-time directories exist while they run.
    const bool systemd = IsDirectory("/run/systemd/system");
    offer.logind = IsDirectory("/run/systemd/seats") && IsProgramInPath("dbus-send");
    offer.systemctl = systemd && IsProgramInPath("systemctl");
    offer.shutdown = IsProgramInPath("shutdown");
    return offer;
}

std::vector<std::string> PowerOffCommand(PowerOffMethod method, bool force)
{
    switch (method) {
        case PowerOffMethod::Logind:
            // Not interactive: no password prompt stands between the request and its answer.
            return {"dbus-send",
                    "--system",
                    "--print-reply",
                    "--dest=org.freedesktop.login1",
                    "/org/freedesktop/login1",
                    "org.freedesktop.login1.Manager.PowerOff",
                    "boolean:false"};
        case PowerOffMethod::Systemctl:
            if (force) return {"systemctl", "poweroff", "--ignore-inhibitors"};
            return {"systemctl", "poweroff"};
        case PowerOffMethod::Shutdown:
            return {"shutdown", "-P", "now"};
        case PowerOffMethod::None:
            break;
    }
    return {};
}

UINT WinExec(const char* commandLine, UINT)
{
    if (!commandLine) return ERROR_FILE_NOT_FOUND;
    bool written = false;
    if (LogShutdownRequest(std::string("WinExec ") + commandLine, &written)) return written ? kWinExecStarted : 0;

    std::vector<std::string> argv = SplitOnBlanks(commandLine);
    if (argv.empty()) return ERROR_FILE_NOT_FOUND;
    // The system's shut-down program: here the forced, immediate power-off of `shutdown`.
    if (IsShutDownProgram(argv[0])) argv = {"shutdown", "-P", "now"};
    pid_t pid = 0;
    int error = SpawnProcess(argv, &pid);
    switch (error) {
        case 0:
            ReapLater(pid);
            return kWinExecStarted;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOEXEC:
            return ERROR_BAD_FORMAT;
        case ENOMEM:
        case EAGAIN:
            return 0;
        default:
            return ErrorFromErrno(error) <= 31 ? ErrorFromErrno(error) : ERROR_GEN_FAILURE;
    }
}

void OutputDebugStringA(const char* text)
{
    const char* debug = std::getenv("MORVANE_DEBUG");
    if (!text || !debug || !*debug) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugString(const std::string& text)
{
    OutputDebugStringA(text.c_str());
}

time_t WallClockSeconds()
{
    return std::time(nullptr);
}

// Hands out the same static handle each time, so nothing is allocated and ReleaseDC has nothing to
// free or count.
HDC GetDC(HWND hwnd)
{
    // Message windows have no surface of their own: they draw as the screen does.
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    return &g_screen;
}

int ReleaseDC(HWND, HDC dc)
{
    return dc == &g_screen ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (dc != &g_screen) return 0;
    switch (index) {
        case BITSPIXEL:
            return g_bitsPerPixel.load();
        case LOGPIXELSX:
            return g_dpiX.load();
        case LOGPIXELSY:
            return g_dpiY.load();
        default:
            return 0;
    }
}

// A value of zero or less keeps the current metric: from the defaults, (120, 0, 24) leaves 120, 96
// and 24. Each metric is stored separately, so a concurrent reader may see new and old values
// mixed.
void SetDisplayMetrics(int dpiX, int dpiY, int bitsPerPixel)
{
    if (dpiX > 0) g_dpiX = dpiX;
    if (dpiY > 0) g_dpiY = dpiY;
    if (bitsPerPixel > 0) g_bitsPerPixel = bitsPerPixel;
}

SIZEL ScreenPixelsToHimetric(LONG pixels)
{
    HDC screen = GetDC(nullptr);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return {PixelsToHimetric(pixels, dpiX > 0 ? dpiX : 96), PixelsToHimetric(pixels, dpiY > 0 ? dpiY : 96)};
}
