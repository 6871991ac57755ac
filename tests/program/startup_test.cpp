// Start-up: the media runtime's version check and the registration of the component files.
#include "program_fixture.h"
#include "ui/skin.h"
#include "workbench/ConverterApp.h"
#include "workbench/DirectXVersion.h"

using program_test::ProgramTest;

namespace {

constexpr char kFailToRead[] = "Fail to read register!  ";
constexpr char kNeedsDirectX[] = "This program needs directX 8.0 or greater to run!   ";

}  // namespace

TEST(DirectXVersionFromString, TableThenFourthCharacter)
{
    struct Case {
        const char* version;
        int expected;
    };
    const Case cases[] = {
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
        // Only the first 12 characters are compared.
        {"4.09.00.0902.1", 92},
        // No entry: the digit after "4.0" decides.
        {"4.09.00.0904", 90},
        {"4.08.00.0999", 80},
        {"4.07.02.0000", 70},
        {"4.06.00.0000", 60},
        {"4.05.03.0000", 50},
        {"4.0x.00.0000", 93},
        {"4.04.00.0000", 93},
        {"4.10.00.0000", 93},
        {"4.0", 93},
        {"", 93},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectXVersionFromString(c.version), c.expected) << '"' << c.version << '"';
}

// The check in front of registration: which runtimes start the program and what a refusal says.
TEST_F(ProgramTest, StartupRuntimeCheck)
{
    struct Case {
        const char* name;
        const char* version;    // null: no machine hive at all
        const char* valueName;  // the value the hive holds
        bool runs;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"full runtime", "4.09.00.0904", "Version", true, {}},
        {"exactly 8.0", "4.08.00.0400", "Version", true, {}},
        {"unknown but new", "4.0?.00.0000", "Version", true, {}},
        {"7.1 refused", "4.07.00.0716", "Version", false, {kNeedsDirectX}},
        {"older runtime", "4.07.00.0700", "Version", false, {kNeedsDirectX}},
        {"key without Version", "4.09.00.0904", "OtherValue", false, {kNeedsDirectX}},
        {"no runtime key", nullptr, nullptr, false, {kFailToRead, kNeedsDirectX}},
    };
    InstallComponents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hook.Clear();
        std::filesystem::remove(m_dir.File("system.reg"));
        std::filesystem::remove(m_dir.File("registry.reg"));
        if (c.version) WriteRuntimeVersion(c.version, c.valueName);
        m_hook.OnNextModal([](CDialog& d) { d.EndDialog(IDCANCEL); });

        CConverterApp app;
        EXPECT_EQ(app.InitInstance(), FALSE);
        EXPECT_EQ(MessageTexts(), c.messages);
        EXPECT_EQ(app.m_nSkinLoaded, c.runs ? 1 : 0);
        std::vector<UINT> expectedModals;
        if (c.runs) expectedModals.push_back(102);
        EXPECT_EQ(m_hook.ModalDialogs(), expectedModals);
        for (const char* file : kComponentFiles) EXPECT_EQ(IsRegistered(file), c.runs) << file;
        // The skin sheet comes from the program's own resources and goes at exit.
        EXPECT_EQ(Skin_GetStyleSheet().find("[skin=\"Dialog\"]") != std::string::npos, c.runs);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(Skin_GetStyleSheet(), "");
        m_hook.OnNextModal(nullptr);
    }
}

// A component that cannot be registered ends start-up with its message; the ones before it
// stay registered and the ones after it are not tried.
TEST_F(ProgramTest, StartupStopsAtFirstComponentThatFails)
{
    struct Case {
        const char* name;
        const char* file;         // the component that fails
        const char* replacement;  // "" for a missing file
        const char* messagePrefix;
        const char* messageSuffix;
    };
    const Case cases[] = {
        {"missing first", "Tessel.ax", "", "LoadLibrary:", " failed!"},
        {"missing third", "Riffwright.dll", "", "LoadLibrary:", " failed!"},
        {"not a module", "Pswright.dll", "text", "LoadLibrary:", " failed!"},
        {"no export", "Riffwright.dll", NO_REGISTER_PATH, "DllRegisterServer failed:", ""},
        {"registration fails", "Riffwright.dll", FAIL_REGISTER_PATH, "DllRegisterServer failed:", ""},
        {"last fails", "Asfwright.dll", FAIL_REGISTER_PATH, "DllRegisterServer failed:", ""},
    };
    WriteRuntimeVersion("4.09.00.0904");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir programDir;  // also a registry of its own for this case
        m_programDir = programDir.Path().string() + "/";
        SetProgramDirectoryForTesting(m_programDir);
        m_hook.Clear();
        std::string replacement = c.replacement;
        if (replacement == "text") {
            replacement = programDir.File("not-a-module.txt");
            program_test::WriteFile(replacement, "not a shared object\n");
        }
        InstallComponents({{c.file, replacement}});

        CConverterApp app;
        EXPECT_EQ(app.InitInstance(), FALSE);
        std::string path = m_programDir + c.file;
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.messagePrefix + path + c.messageSuffix});
        EXPECT_TRUE(m_hook.ModalDialogs().empty());
        EXPECT_EQ(app.m_nSkinLoaded, 0);
        bool before = true;
        for (const char* file : kComponentFiles) {
            if (std::string(file) == c.file) before = false;
            EXPECT_EQ(IsRegistered(file), before) << file;
        }
        app.ExitInstance();
    }
}
