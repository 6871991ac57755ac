/*
 * Checks the system calls of the Windows layer: shut-down requests, the choice of a power-off
 * command, and version and display queries. Requests are observed through a log file named by an
 * environment variable, which a guard object sets for its lifetime. The power-off checks just
 * compare a choice and the argument lists built for it, without running them. The display test
 * changes process-wide metrics and puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "win/shell.h"
#include "win/system.h"

namespace {

// Points the shut-down log at a file of the test's own, so a request can never reach the
// system; restores ctest's log afterwards.
class ShutdownLog {
public:
    explicit ShutdownLog(const std::string& path) : m_path(path)
    {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        const char* old = std::getenv("MORVANE_SHUTDOWN_LOG");
        m_old = old ? old : "";
        // Aborts instead of recording a failure: a test that went on without the variable would
        // make its shut-down requests without the redirect.
        if (setenv("MORVANE_SHUTDOWN_LOG", path.c_str(), 1) != 0) std::abort();
    }
    ~ShutdownLog()
    {
        // An empty old value is treated like an unset one, so a variable that was set but empty
        // ends up removed.
        if (m_old.empty())
            unsetenv("MORVANE_SHUTDOWN_LOG");
        else
            setenv("MORVANE_SHUTDOWN_LOG", m_old.c_str(), 1);
    }
    std::vector<std::string> Lines() const
    {
        // A log that does not exist yields no lines, the same as an empty one.
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string m_path;
    std::string m_old;
};

TEST(System, ShutDownRequestsGoToTheLog)
{
    TempDir dir;
    // Declared after `dir`, so it is destroyed first and the variable is restored while the
    // directory object still exists.
    ShutdownLog log(dir.File("shutdown.log"));
    EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF, 0));
    EXPECT_GT(WinExec("ShutDown -s -f -t 0", SW_SHOWNORMAL), 31u);
    // 13 is EWX_SHUTDOWN (1) + EWX_FORCE (4) + EWX_POWEROFF (8), and the 0 is the second argument.
    // The WinExec line keeps the command's spelling but not the show flag.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ExitWindowsEx 13 0", "WinExec ShutDown -s -f -t 0"}));
}

// The power-off goes the first way the system offers, whatever its kernel's version.
TEST(System, PowerOffByWhatTheSystemOffers)
{
    using M = PowerOffMethod;
    // The first three rows drop one offer at a time from the front, which fixes the preference:
    // logind, then systemctl, then shutdown. The others show that one offer alone suffices and
    // that no offers give None.
    const struct {
        PowerOffOffer offer;
        M method;
    } cases[] = {
        {{true, true, true}, M::Logind},   {{false, true, true}, M::Systemctl}, {{false, false, true}, M::Shutdown},
        {{true, false, false}, M::Logind}, {{false, false, false}, M::None},    {{false, true, false}, M::Systemctl},
    };
    for (const auto& c : cases) {
        // Names the expected method in a failure message, since the loop shares one source line
        // for all rows.
        SCOPED_TRACE(int(c.method));
        EXPECT_EQ(ChoosePowerOffMethod(c.offer), c.method);
    }
    EXPECT_TRUE(PowerOffCommand(M::None, true).empty());
    EXPECT_EQ(PowerOffCommand(M::Systemctl, true),
              (std::vector<std::string>{"systemctl", "poweroff", "--ignore-inhibitors"}));
    EXPECT_EQ(PowerOffCommand(M::Shutdown, true), (std::vector<std::string>{"shutdown", "-P", "now"}));
    const std::vector<std::string> logind = PowerOffCommand(M::Logind, true);
    // Fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(logind.empty());
    EXPECT_EQ(logind.front(), "dbus-send");
    EXPECT_EQ(logind.back(), "boolean:false");  // never waits on a password prompt
}

TEST(System, VersionAndDisplayMetrics)
{
    OSVERSIONINFO info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GT(info.dwMajorVersion, 0u);

    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // These defaults hold only while no earlier code in the process has changed the metrics.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // The horizontal and vertical values differ so that a swap would show. `screen` was obtained
    // before the change, so a device context must report the current metrics, not those from when
    // it was opened.
    SetDisplayMetrics(144, 120, 24);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    // Puts the defaults checked above back for whatever runs next in this process.
    SetDisplayMetrics(96, 96, 32);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace
