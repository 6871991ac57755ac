// The About box reads app.ini; its links and the Home button open the product's addresses.
#include <sys/stat.h>

#include "program_fixture.h"
#include "win/shell.h"
#include "workbench/AboutDlg.h"
#include "workbench/ConverterDlg.h"

using program_test::ProgramTest;
using program_test::ReadFile;
using program_test::WriteFile;

namespace {

// Gives each test a shell opener that logs its argument to m_opened, so opening a link can be
// checked without starting a browser or mail program.
class AboutTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The shell's opener is a script that writes down what it was asked to open.
        m_opened = m_dir.File("opened.txt");
        std::string script = m_dir.File("opener.sh");
        // The script appends, so successive openings pile up one per line in the order they
        // happened.
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_opened + "'\n");
        // The opener is run as a program, so the script needs its execute bit.
        chmod(script.c_str(), 0755);
        SetShellOpener(script);
    }
    void TearDown() override
    {
        // The opener is set through a free function and would outlast this fixture, so it is put
        // back before the base class tears down.
        SetShellOpener("");
        ProgramTest::TearDown();
    }
    std::string m_opened;
};

}  // namespace

TEST_F(AboutTest, VersionAndLinksComeFromAppIni)
{
    struct Case {
        const char* name;
        const char* appIni;  // null: no app.ini
        const char* label;
        const char* home;
        const char* support;
    };
    // A missing key gives the same defaults as a missing file. AppVer is cut at 14 characters, so
    // the 20 of "V1.2.3-beta-build-77" end after "-bu". The support address gains a mailto:
    // prefix, while the home page is used as written.
    const Case cases[] = {
        {"no file", nullptr, "Morvane V1.0.1", "https://morvane.example.org/", "mailto:support@morvane.example.org"},
        {"no key", "[main]\nOther=1\n", "Morvane V1.0.1", "https://morvane.example.org/",
         "mailto:support@morvane.example.org"},
        {"short version", "[main]\nAppVer=V2.3\n", "Morvane V2.3", "https://morvane.example.org/",
         "mailto:support@morvane.example.org"},
        {"fourteen characters", "[main]\nAppVer=V1.2.3-beta-bu\n", "Morvane V1.2.3-beta-bu",
         "https://morvane.example.org/", "mailto:support@morvane.example.org"},
        {"cut to fourteen", "[main]\nAppVer=V1.2.3-beta-build-77\n", "Morvane V1.2.3-beta-bu",
         "https://morvane.example.org/", "mailto:support@morvane.example.org"},
        {"own addresses", "[main]\nAppVer=V9\nHomePage=https://example.net/morvane\nSupport=help@example.net\n",
         "Morvane V9", "https://example.net/morvane", "mailto:help@example.net"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the file of the previous case; removing a file that does not exist is no error
        // here.
        std::filesystem::remove(m_programDir + "app.ini");
        if (c.appIni) WriteFile(m_programDir + "app.ini", c.appIni);
        // Built after app.ini is in place, and anew for each case, so no value carries over.
        CAboutDlg about;
        RunModal(about, [&](CDialog&) {
            EXPECT_EQ(about.GetDlgItem(IDC_VERSION)->GetWindowText(), c.label);
            EXPECT_EQ(about.m_HomePageLink.GetTarget(), c.home);
            EXPECT_EQ(about.m_SupportLink.GetTarget(), c.support);
        });
    }
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(AboutTest, LinksAndHomeOpenTheirTargets)
{
    WriteFile(m_programDir + "app.ini", "[main]\nHomePage=https://example.net/home\nSupport=team@example.net\n");
    CAboutDlg about;
    RunModal(about, [&](CDialog&) {
        EXPECT_FALSE(about.m_HomePageLink.IsVisited());
        about.m_HomePageLink.OnLButtonUp(0, CPoint(1, 1));
        about.m_SupportLink.OnLButtonUp(0, CPoint(1, 1));
        EXPECT_TRUE(about.m_HomePageLink.IsVisited());
        EXPECT_TRUE(about.m_SupportLink.IsVisited());
    });
    EXPECT_EQ(ReadFile(m_opened), "https://example.net/home\nmailto:team@example.net\n");

    // The main window creates its encoder controls from their class ids, so they have to be
    // registered before it opens.
    RegisterBuiltComponents();
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) { static_cast<CButton*>(dlg.GetDlgItem(IDC_HOME))->Click(); });
    // The log still holds the first two lines; the Home button adds the third, with the address
    // from the same app.ini.
    EXPECT_EQ(ReadFile(m_opened), "https://example.net/home\nmailto:team@example.net\nhttps://example.net/home\n");
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}
