// Opening an address when the shell cannot: the browser registered for ".htm" files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "com/registry.h"
#include "program_fixture.h"
#include "workbench/OpenAddress.h"

using program_test::ReadFile;
using program_test::WriteFile;

// The cut drops the quote that opens the argument and everything from %1 on, but keeps the blank
// or option text before it: `browser -new-window "%1" -private` gives `browser -new-window ` with
// its trailing blank. A command without %1 comes back whole.
TEST(CutOpenCommand, CutsBeforeTheFileArgument)
{
    struct Case {
        const char* command;
        const char* cut;
    };
    const Case cases[] = {
        {"\"/opt/browser/bin/browser\" \"%1\"", "\"/opt/browser/bin/browser\" "},
        {"browser -new-window \"%1\" -private", "browser -new-window "},
        {"browser %1", "browser "},
        {"browser --url=%1", "browser --url="},
        {"browser", "browser"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CutOpenCommand(c.command), c.cut) << c.command;
}

TEST(OpenAddress, FallsBackOnTheRegisteredBrowser)
{
    struct Case {
        const char* name;
        const char* address;
        bool browserRegistered;
        bool launches;
    };
    // The last two addresses are refused although a browser is registered: appended to a command
    // line, a blank would split the address into two arguments and a leading dash would make it an
    // option. The second case needs the keys written by the first to be gone.
    const Case cases[] = {
        {"registered browser", "https://example.net/", true, true},
        {"nothing registered", "https://example.net/", false, false},
        {"blank in the address", "https://example.net/a b", true, false},
        {"address like an option", "--remote-debugging-port=1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The shell's opener fails as xdg-open does without a handler.
        std::string opener = dir.File("opener.sh");
        WriteFile(opener, "#!/bin/sh\nexit 3\n");
        chmod(opener.c_str(), 0755);
        SetShellOpener(opener);
        // Commands are recorded, not started.
        std::string log = dir.File("launched.log");
        const char* oldLog = std::getenv("MORVANE_SHUTDOWN_LOG");
        // Copied because the setenv below may invalidate the pointer getenv returned.
        std::string savedLog = oldLog ? oldLog : "";
        setenv("MORVANE_SHUTDOWN_LOG", log.c_str(), 1);
        if (c.browserRegistered) {
            // The lookup takes two steps: the extension names a class, and that class's key holds
            // the command.
            RegistrySetString(HKEY_CLASSES_ROOT, ".htm", "", "htmlfile");
            RegistrySetString(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", "", "/opt/browser \"%1\"");
        }

        HINSTANCE_RESULT result = OpenAddress(c.address, SW_SHOW);
        // A log that was never created also reads as empty text, which the refused cases expect.
        std::string launched = ReadFile(log);
        if (c.launches) {
            // As with ShellExecute, results above 32 mean success.
            EXPECT_GT(result, 32);
            // The cut command, a blank, then the address.
            EXPECT_EQ(launched, std::string("WinExec /opt/browser  ") + c.address + "\n");
        } else {
            EXPECT_LE(result, 32);
            EXPECT_EQ(launched, "");
        }
        setenv("MORVANE_SHUTDOWN_LOG", savedLog.c_str(), 1);
        SetShellOpener("");
    }
}
