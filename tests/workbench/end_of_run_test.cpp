/*
 * Checks what happens when a conversion run ends: the shut-down countdown, the completion dialog,
 * and the messages shown when a shut-down or a folder cannot be carried out. A test registers an
 * action with the dialog hook first, then opens the dialog or calls ShowRunEnd; the action runs
 * while the dialog is modal and has to close it. Effects are read back from two files, one for
 * shut-down requests and one for the opener's arguments, and from the dialogs, boxes and beeps the
 * hook recorded. The settings, the opener and the log variable are process-wide, so the fixture
 * restores them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/modal_deadline.h"
#include "common/tempdir.h"
#include "resources/Resources.h"
#include "resources/resource.h"
#include "settings/ConverterSettings.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/hooks.h"
#include "win/files.h"
#include "win/messages.h"
#include "win/shell.h"
#include "win/system.h"
#include "workbench/CompletedDlg.h"
#include "workbench/RunEnd.h"
#include "workbench/ShutdownComputer.h"
#include "workbench/ShutdownDlg.h"

namespace {

// 13 combines EWX_SHUTDOWN (1), EWX_FORCE (4) and EWX_POWEROFF (8); the 0 is the reason argument.
const std::string kExitWindowsLine = "ExitWindowsEx 13 0";

// The request on every machine, whatever its kernel's version.
std::string ExpectedRequestLine()
{
    return kExitWindowsLine;
}

// A missing file reads as no lines, so "nothing was requested" and "nothing was opened" need no
// file to exist.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every test: shut-down requests go to a log in its own directory, the shell's opener is a
// script that records its arguments, and the dialog hook answers modal dialogs.
class EndOfRunTest : public ::testing::Test {
protected:
    // Runs once for the suite: the application object and the dialog templates must be in place
    // before a test creates a dialog.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(AfxEnsureApplication());
        RegisterWaitAndEndTemplates();
    }
    void SetUp() override
    {
        // The old value is copied before setenv can invalidate the pointer. TearDown removes the
        // variable again if it was unset or empty.
        const char* log = std::getenv("MORVANE_SHUTDOWN_LOG");
        m_oldLog = log ? log : "";
        m_log = m_dir.File("shutdown.log");
        setenv("MORVANE_SHUTDOWN_LOG", m_log.c_str(), 1);

        m_opened = m_dir.File("opened.txt");
        std::string recorder = m_dir.File("opener");
        std::ofstream script(recorder);
        // Appends with ">>", so two openings in one case would leave two lines and fail the
        // comparison with a single folder. With no opening the file is not created.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << m_opened << "'\n";
        // The script has to be flushed and closed before it can be executed; Linux rejects running
        // a file that is open for writing.
        script.close();
        ASSERT_EQ(::chmod(recorder.c_str(), 0755), 0);
        SetShellOpener(recorder);

        // ShowRunEnd reads the global settings, and tests overwrite IsShutPC in them, so the
        // section is saved whole and put back in TearDown.
        m_oldSettings = theSettings.Main;
    }
    void TearDown() override
    {
        theSettings.Main = m_oldSettings;
        SetShellOpener("");
        if (m_oldLog.empty())
            unsetenv("MORVANE_SHUTDOWN_LOG");
        else
            setenv("MORVANE_SHUTDOWN_LOG", m_oldLog.c_str(), 1);
    }

    std::vector<std::string> Requests() const { return ReadLines(m_log); }
    std::vector<std::string> Opened() const { return ReadLines(m_opened); }

    TempDir m_dir;
    RecordingDialogHook m_hook;
    std::string m_log;
    std::string m_oldLog;
    std::string m_opened;
    ConverterSettings::MainSection m_oldSettings;
};

CString ItemText(CDialog& dialog, int id)
{
    std::string text;
    dialog.GetDlgItemText(id, text);
    return text;
}

// Presses a button as code, without mouse events. The cast gives null both for a missing item and
// for one that is not a button. The ASSERT leaves just this function, so after a failure the
// caller goes on and the dialog stays open.
void Click(CDialog& dialog, int id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->Click();
}

TEST_F(EndOfRunTest, ShutdownCountdownRequestsAfterThirtyOneTicksAndKeepsAsking)
{
    const std::string request = ExpectedRequestLine();
    // Registered before DoModal, which blocks until the dialog closes. The ticks are direct calls
    // to OnTimer, so the whole countdown is checked without waiting for real seconds.
    m_hook.OnNextModal([&](CDialog& dialog) {
        auto& dlg = dynamic_cast<CShutdownDlg&>(dialog);
        // The resource text during the first second, with its trailing blank.
        EXPECT_EQ(ItemText(dlg, IDC_MESSAGE), "Your PC will be shut down after 30 seconds. ");
        // Tick 1 shows 29 and tick 30 shows 0. Reaching 0 does not yet send the request; that
        // takes one more tick.
        for (int tick = 1; tick <= 30; ++tick) {
            dlg.OnTimer(CShutdownDlg::kCountdownTimer);
            EXPECT_EQ(ItemText(dlg, IDC_MESSAGE),
                      "Your PC will be shut down after " + std::to_string(30 - tick) + " seconds.");
        }
        EXPECT_TRUE(Requests().empty());
        // Expired: one request, and the dialog stays for Cancel; later ticks ask no more.
        for (size_t tick = 31; tick <= 33; ++tick) {
            dlg.OnTimer(CShutdownDlg::kCountdownTimer);
            EXPECT_EQ(Requests(), std::vector<std::string>(1, request));
            EXPECT_EQ(ItemText(dlg, IDC_MESSAGE), "Your PC will be shut down after 0 seconds.");
        }
        // Another timer id is not the countdown.
        dlg.OnTimer(CShutdownDlg::kCountdownTimer + 1);
        EXPECT_EQ(Requests().size(), 1u);
        Click(dlg, IDCANCEL);
    });
    CShutdownDlg dlg;
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDCANCEL);
    // Cancelling after expiry neither withdraws the request nor adds another.
    EXPECT_EQ(Requests().size(), 1u);
    // The countdown was the sole modal dialog; expiry opened no second one.
    EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_SHUTDOWN});
}

TEST_F(EndOfRunTest, ShutdownCountdownRunsOnItsOwnTimer)
{
    // Kept outside the action so that it can be checked after the dialog has closed.
    bool ticked = false;
    m_hook.OnNextModal([&](CDialog& dialog) {
        // Here the dialog's own timer has to deliver the tick through the message loop, which
        // shows that the dialog starts it. The limit is generous because a loaded machine may be
        // late. Cancel is clicked either way, so a timeout fails the check below without leaving
        // the dialog open.
        ticked = PumpMessagesUntil(
            [&] { return ItemText(dialog, IDC_MESSAGE) == "Your PC will be shut down after 29 seconds."; }, 20000);
        Click(dialog, IDCANCEL);
    });
    CShutdownDlg dlg;
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDCANCEL);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(EndOfRunTest, ShutdownDialogButtonsAndKeys)
{
    const std::string request = ExpectedRequestLine();
    // `requests` is how many log lines the action must leave: one for the ways that confirm, none
    // for those that dismiss.
    const struct {
        const char* name;
        std::function<void(CDialog&)> act;
        INT_PTR result;
        size_t requests;
    } cases[] = {
        {"Shut Down", [](CDialog& d) { Click(d, IDOK); }, IDOK, 1},
        {"Enter", [](CDialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Return); }, IDOK, 1},
        {"Cancel", [](CDialog& d) { Click(d, IDCANCEL); }, IDCANCEL, 0},
        {"Escape", [](CDialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); }, IDCANCEL, 0},
        {"close box", [](CDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL, 0},
        {"Shut Down after some ticks",
         [](CDialog& d) {
             // Five ticks leave 25 seconds on the clock; confirming early must still make exactly
             // one request.
             for (int i = 0; i < 5; ++i) d.OnTimer(CShutdownDlg::kCountdownTimer);
             Click(d, IDOK);
         },
         IDOK, 1},
    };
    for (const auto& c : cases) {
        // The log is appended to across calls, so it is removed to count this case alone.
        std::remove(m_log.c_str());
        m_hook.OnNextModal(c.act);
        CShutdownDlg dlg;
        EXPECT_EQ(testkit::DoModalWithin(dlg), c.result) << c.name;
        // This constructor repeats `request` the given number of times; a count of 0 gives an
        // empty vector.
        EXPECT_EQ(Requests(), std::vector<std::string>(c.requests, request)) << c.name;
    }
}

// The request is the same whatever the kernel's version (platform/win chooses the way by what
// the system offers); a refused one is told: by the countdown in its text, by "Shut Down" in a
// message box.
TEST_F(EndOfRunTest, RefusedShutDownIsTold)
{
    // ShutdownComputer returns an empty string on success and the reason for the refusal
    // otherwise.
    EXPECT_EQ(ShutdownComputer(), "");
    EXPECT_EQ(Requests(), std::vector<std::string>{kExitWindowsLine});

    // A request that cannot be made: the log cannot be written (TearDown restores it).
    setenv("MORVANE_SHUTDOWN_LOG", m_dir.File("no such folder/shutdown.log").c_str(), 1);
    EXPECT_NE(ShutdownComputer(), "");
    m_hook.OnNextModal([&](CDialog& dialog) {
        auto& dlg = static_cast<CShutdownDlg&>(dialog);
        // 31 ticks, one past zero, make the countdown try the request itself, which is refused.
        for (int tick = 1; tick <= 31; ++tick) dlg.OnTimer(CShutdownDlg::kCountdownTimer);
        const std::string text = ItemText(dlg, IDC_MESSAGE);
        // rfind with position 0 tests for a prefix: the text must begin with the fixed message.
        // The size check below then requires something after it, the reason.
        EXPECT_EQ(text.rfind(CShutdownDlg::kMsgShutdownFailed, 0), 0u) << text;
        EXPECT_GT(text.size(), std::string(CShutdownDlg::kMsgShutdownFailed).size());
        EXPECT_TRUE(dlg.IsWindowVisible());
        // Tries again through the button. It is refused as well, yet the dialog still closes with
        // IDOK.
        Click(dlg, IDOK);
    });
    CShutdownDlg dlg;
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDOK);
    const auto boxes = m_hook.MessageBoxes();
    // One box, not two: the expired countdown reported its refusal in the dialog's text, and just
    // the button raised a box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(CShutdownDlg::kMsgShutdownFailed, 0), 0u) << boxes[0].text;
}

TEST_F(EndOfRunTest, CompletedDialogOpensTheFolderOnlyForOpenFolder)
{
    // The trailing slash is part of the value and must reach both the message and the opener
    // unchanged.
    std::string folder = m_dir.File("Videos out") + "/";
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    const std::string message = "Completed converting! \n\nThe output file has been save to:\n" + folder;

    const struct {
        const char* name;
        std::function<void(CDialog&)> act;
        bool opens;
    } cases[] = {
        {"Open Folder", [](CDialog& d) { Click(d, IDOK); }, true},
        {"Close", [](CDialog& d) { Click(d, IDCANCEL); }, false},
        {"Escape", [](CDialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); }, false},
        {"close box", [](CDialog& d) { d.SendMessage(WM_CLOSE); }, false},
    };
    for (const auto& c : cases) {
        // Earlier rows leave their openings and recorded dialogs behind, so both are cleared to
        // judge this row alone.
        std::remove(m_opened.c_str());
        m_hook.Clear();
        theSettings.Main.IsShutPC = 0;
        std::string shown;
        m_hook.OnNextModal([&](CDialog& d) {
            // Read while the dialog is open, before the action closes it; ShowRunEnd does not hand
            // the dialog back.
            shown = ItemText(d, IDC_MESSAGE);
            c.act(d);
        });
        ShowRunEnd(nullptr, folder);
        EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_COMPLETED}) << c.name;
        EXPECT_EQ(shown, message) << c.name;
        // One beep of type 0 accompanies the dialog, however it is closed.
        EXPECT_EQ(m_hook.Beeps(), std::vector<UINT>{0}) << c.name;
        EXPECT_EQ(Opened(), c.opens ? std::vector<std::string>{folder} : std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(Requests().empty()) << c.name;
    }
}

// A run in which files failed does not claim to have completed: it counts both.
TEST(CompletedMessage, CountsTheFailedFiles)
{
    // With no failures the plain message is used, even for 0 converted. Otherwise the counts
    // appear, with "file" for exactly 1 and "files" for 0 and 2.
    const struct {
        int converted, failed;
        const char* first;
    } cases[] = {
        {3, 0, "Completed converting! "},
        {0, 0, "Completed converting! "},
        {2, 1, "Converting finished: 2 files converted, 1 failed."},
        {1, 2, "Converting finished: 1 file converted, 2 failed."},
        {0, 1, "Converting finished: 0 files converted, 1 failed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeCompletedMessage("/home/u/VIDEO_OUTPUT/", c.converted, c.failed),
                  std::string(c.first) + "\n\nThe output file has been save to:\n/home/u/VIDEO_OUTPUT/")
            << c.converted << "/" << c.failed;
}

// A folder the desktop cannot open is said, with the folder on a line of its own to copy:
// gone since, or an opener without a handler (xdg-open's "no tool", exit 3).
TEST_F(EndOfRunTest, AFolderTheShellCannotOpenIsSaid)
{
    const std::string failing = m_dir.File("failing-opener");
    // The temporary stream is destroyed at the end of this statement, so the script is written out
    // and closed before it is run.
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    ASSERT_EQ(::chmod(failing.c_str(), 0755), 0);
    const std::string there = m_dir.File("there") + "/";
    ASSERT_TRUE(CreateDirectory(there.c_str(), nullptr));
    // The order matters: an opener set by one row stays set for the rows after it, so the row that
    // needs the recording opener comes first.
    const struct {
        const char* name;
        std::string folder;
        std::string opener;  // "": the recording one
        const char* reason;
    } cases[] = {
        {"gone", m_dir.File("not there") + "/", "", "It does not exist (any more)."},
        {"no handler", there, failing,
         "The desktop's opener (xdg-open) is missing, or no application is set up to open it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_hook.Clear();
        if (!c.opener.empty()) SetShellOpener(c.opener);
        theSettings.Main.IsShutPC = 0;
        m_hook.OnNextModal([](CDialog& d) { Click(d, IDOK); });
        ShowRunEnd(nullptr, c.folder);
        // For the missing folder this shows that the opener was not started. The failing opener
        // records nothing, so there the message box below is the evidence.
        EXPECT_TRUE(Opened().empty());
        const auto boxes = m_hook.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Compared in full, so the folder must stand alone between line breaks, with its slash.
        EXPECT_EQ(boxes[0].text, "Could not open:\n" + c.folder + "\n\n" + c.reason);
    }
}

TEST_F(EndOfRunTest, ShutdownChoiceDecidesTheDialog)
{
    // Exactly 1 selects the countdown. Other values, such as 2 or -1, lead to the completion
    // dialog, so the setting is not treated as a plain true or false.
    const struct {
        int isShutPC;
        UINT dialog;
    } cases[] = {{1, IDD_SHUTDOWN}, {0, IDD_COMPLETED}, {2, IDD_COMPLETED}, {-1, IDD_COMPLETED}};
    for (const auto& c : cases) {
        m_hook.Clear();
        theSettings.Main.IsShutPC = c.isShutPC;
        // Cancel whatever comes: after a cancelled countdown no completion message follows.
        m_hook.OnEveryModal([](CDialog& d) { Click(d, IDCANCEL); });
        ShowRunEnd(nullptr, m_dir.Path().string() + "/");
        // OnEveryModal would also answer a second dialog, which would then appear in this list and
        // fail the comparison.
        EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{c.dialog}) << c.isShutPC;
        EXPECT_TRUE(Requests().empty()) << c.isShutPC;
        EXPECT_TRUE(Opened().empty()) << c.isShutPC;
    }
}

}  // namespace
