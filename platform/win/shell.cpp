#include "win/shell.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string_view>

#include "win/detail/ChildProcess.h"
#include "win/files.h"

using namespace win_detail;

namespace {

constexpr const char* kDefaultOpener = "xdg-open";
constexpr intptr_t kSuccess = 42;
// xdg-open hands the request to the desktop and returns; a launcher that keeps running longer
// is taken to have started and is reaped in the background.
constexpr std::chrono::seconds kOpenerTimeout{5};

std::mutex g_openerLock;
std::string g_opener = kDefaultOpener;

std::string Opener()
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    return g_opener;
}

bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// "scheme:..." with a scheme of two or more characters (http:, https:, mailto:, file:, ...).
bool LooksLikeUrl(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// The path the opener gets: a relative name is taken in `directory` when one is given, and a
// name that starts with "-" is written "./-..." so that it cannot be read as an option.
std::string ResolvePath(const std::string& file, const char* directory)
{
    std::string path = file;
    if (path.front() != '/' && directory && *directory) {
        std::string dir = directory;
        if (dir.back() != '/') dir += '/';
        path = dir + path;
    }
    if (path.front() == '-') path = "./" + path;
    return path;
}

// SE_ERR_FNF or SE_ERR_PNF for a path that is not there, SE_ERR_ACCESSDENIED, or 0 when it is.
intptr_t CheckExists(const std::string& path, bool wantDirectory)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == EACCES) return SE_ERR_ACCESSDENIED;
        if (wantDirectory) return SE_ERR_PNF;
        std::string parent = DirectoryOf(path);
        return parent.empty() || DirectoryExists(parent) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    if (wantDirectory && !S_ISDIR(st.st_mode)) return SE_ERR_PNF;
    return 0;
}

intptr_t RunOpener(const std::string& target)
{
    pid_t pid = 0;
    int error = SpawnProcess({Opener(), target}, &pid);
    if (error == ENOMEM || error == EAGAIN) return SE_ERR_OOM;
    if (error != 0) return SE_ERR_NOASSOC;  // no opener installed (or not runnable)

    ChildResult result = WaitForChild(pid, kOpenerTimeout);
    switch (result.state) {
        case ChildResult::State::StillRunning:
        case ChildResult::State::Unknown:
            return kSuccess;
        case ChildResult::State::Signalled:
            return SE_ERR_NOASSOC;
        case ChildResult::State::Exited:
            break;
    }
    // xdg-open: 0 done, 1 bad arguments, 2 no such file, 3 no tool for it, 4 the action failed.
    switch (result.exitCode) {
        case 0:
            return kSuccess;
        case 2:
            return SE_ERR_FNF;
        default:
            return SE_ERR_NOASSOC;
    }
}

}  // namespace

HINSTANCE_RESULT ShellExecute(HWND, const char* verb, const char* file, const char* parameters, const char* directory,
                              int)
{
    if (!file || !*file) return SE_ERR_FNF;
    std::string_view action = verb && *verb ? verb : "open";
    std::string target = file;
    if (SameWord(action, "open")) {
        // The opener takes one argument: `parameters` have nowhere to go and are not used.
        (void)parameters;
        if (LooksLikeUrl(target) && !FileExists(ResolvePath(target, directory))) return RunOpener(target);
        target = ResolvePath(target, directory);
        if (intptr_t missing = CheckExists(target, false)) return missing;
        return RunOpener(target);
    }
    if (SameWord(action, "explore")) {
        target = ResolvePath(target, directory);
        if (intptr_t missing = CheckExists(target, true)) return missing;
        return RunOpener(target);
    }
    return SE_ERR_NOASSOC;
}

void SetShellOpener(const std::string& program)
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = program.empty() ? kDefaultOpener : program;
}
