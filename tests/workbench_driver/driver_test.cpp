// The conversion driver in the main window with the real encoders: Convert's checks, runs to
// their end (also with a failing job), Stop and the next run, the progress area, the guard
// during a run, and the two ways a completed run ends.
#include <regex>

#include "conversion/media_tools.h"

#include "ui/filedialog.h"
#include "workbench/CompletedDlg.h"
#include "workbench_fixture.h"

using workbench_test::FixturePath;
using workbench_test::WorkbenchTest;

namespace {

constexpr char kBusy[] = "Converting, Does not allow to operate! ";

class DriverTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        m_a = FixturePath("wmv2-wmav2.wmv");
        m_c = FixturePath("wmv1-wmav1.wmv");
        m_long = FixturePath("long-60s.wmv");
    }

    // A copy of a fixture under the test's own name (so that it can be taken away).
    std::string CopyOf(const std::string& fixture, const std::string& name)
    {
        std::string copy = m_programDir + name;
        std::filesystem::copy_file(fixture, copy);
        return copy;
    }

    bool WaitForIdle(CConverterDlg& dlg)
    {
        return WaitUntil([&] { return !dlg.m_bConverting; });
    }

    // Records the completion dialog's message when it shows, and closes it with `result`.
    void ExpectCompletedDialog(std::string* message, int result = IDCANCEL)
    {
        m_hook.OnNextModal([message, result](CDialog& d) {
            if (auto* done = dynamic_cast<CCompletedDlg*>(&d)) *message = done->m_strMessage;
            d.EndDialog(result);
        });
    }

    size_t ModalCount(UINT templateId) const
    {
        auto modals = m_hook.ModalDialogs();
        return size_t(std::count(modals.begin(), modals.end(), templateId));
    }

    // The idle look: Stop disabled, the format radios and panels enabled, the job labels empty.
    static void ExpectIdleLook(CConverterDlg& dlg, const std::string& status = "Stopped")
    {
        EXPECT_FALSE(dlg.m_bConverting);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP)->IsWindowEnabled());
        for (int id : {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV})
            EXPECT_TRUE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(dlg.GetPanel(i)->IsWindowEnabled()) << "panel " << i;
        EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), status);
        for (int id : {IDC_CURRENTFILE, IDC_CLIPCOUNTER, IDC_ELAPSED})
            EXPECT_EQ(dlg.GetDlgItem(id)->GetWindowText(), "") << id;
        EXPECT_EQ(dlg.m_Progress.GetWindowText(), "");
        EXPECT_EQ(dlg.m_Progress.GetPos(), 0);
        EXPECT_EQ(dlg.m_ListProgress.GetWindowText(), "");
        EXPECT_EQ(dlg.GetDlgItem(IDC_JOBSPEED)->GetWindowText(), "");
        EXPECT_EQ(dlg.GetWindowText(), "Morvane");
    }

    std::string m_a, m_c, m_long;
};

}  // namespace

// Convert refuses, with its message, when there is nothing to do or nowhere to write.
TEST_F(DriverTest, ConvertChecksBeforeItStarts)
{
    program_test::WriteFile(m_programDir + "file", "x");
    struct Case {
        const char* name;
        std::string settings;
        bool addDone;  // the list holds one entry, already done
        bool addWaiting;
        std::string message;
    };
    const Case cases[] = {
        {"empty list", "OutputFormat=1\n", false, false, "There is no file to convert! "},
        {"only done entries", "OutputFormat=1\n", true, false, "There is no file to convert! "},
        {"folder under a file", "OutputFormat=1\n", false, true,
         "Create output directory failed!\nPlease change output directory!"},
        {"unknown format", "OutputFormat=7\n", false, true, "Please choose an output format! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hook.Clear();
        const bool badFolder = std::string(c.name) == "folder under a file";
        program_test::WriteFile(
            m_programDir + "param.ini",
            "[Main]\nOutputPath=" + (badFolder ? m_programDir + "file/out/" : m_outputDir) + "\n" + c.settings);
        RunWindow([&](CConverterDlg& dlg) {
            if (c.addDone || c.addWaiting) AddFiles(dlg, {m_a});
            if (c.addDone) {
                dlg.m_SourceList[0].nStatus = kStatusDone;
                dlg.m_SourceListCommands.SetItemStatus(0, kStatusDone);
            }
            m_hook.Clear();
            Click(dlg, IDC_CONVERT);
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
            EXPECT_FALSE(dlg.m_bConverting);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP)->IsWindowEnabled());
            for (int status : Statuses(dlg)) EXPECT_NE(status, kStatusConverting);
        });
    }
}

// A missing output folder is made, every level of it, before the first job starts.
TEST_F(DriverTest, ConvertCreatesTheOutputFolder)
{
    // An edited param.ini may hold the folder without its final "/": it is the same folder.
    for (const char* spelling : {"deep/er/out/", "other/out"}) {
        SCOPED_TRACE(spelling);
        m_outputDir = m_programDir + spelling;
        WriteSettings("OutputFormat=3\n");
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {m_a});
            Click(dlg, IDC_CONVERT);
            EXPECT_TRUE(std::filesystem::is_directory(m_outputDir));
            ASSERT_TRUE(WaitForIdle(dlg));
            EXPECT_EQ(FilesIn(m_outputDir), std::vector<std::string>{"wmv2-wmav2_ToWmv.wmv"});
        });
    }
    EXPECT_EQ(FilesIn(m_programDir + "other"), std::vector<std::string>{"out"});
}

// Browse: a chosen folder, with its final "/", becomes the output folder and the next run
// writes there; whether chosen or cancelled, the window's folder goes into OutputPath.
TEST_F(DriverTest, BrowseChoosesTheOutputFolder)
{
    WriteSettings("OutputFormat=3\n");
    const std::string chosen = m_programDir + "chosen";
    std::filesystem::create_directory(chosen);
    RunWindow([&](CConverterDlg& dlg) {
        theSettings.Main.OutputPath = "/somewhere/else/";
        Click(dlg, IDC_BROWSE);  // unscripted: cancelled
        ASSERT_EQ(m_hook.FolderBrowsers().size(), 1u);
        EXPECT_EQ(m_hook.FolderBrowsers()[0].title, "Select output videos folder");
        EXPECT_EQ(m_hook.FolderBrowsers()[0].flags & (BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS),
                  BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS);
        EXPECT_EQ(dlg.m_strOutputPath, m_outputDir);
        EXPECT_EQ(theSettings.Main.OutputPath, m_outputDir);

        m_hook.AnswerFolderBrowser(chosen);
        Click(dlg, IDC_BROWSE);
        EXPECT_EQ(dlg.m_strOutputPath, chosen + "/");
        EXPECT_EQ(dlg.GetDlgItem(IDC_OUTPUTPATH)->GetWindowText(), chosen + "/");
        EXPECT_EQ(theSettings.Main.OutputPath, chosen + "/");

        AddFiles(dlg, {m_a});
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitForIdle(dlg));
        EXPECT_EQ(FilesIn(chosen + "/"), std::vector<std::string>{"wmv2-wmav2_ToWmv.wmv"});
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    });
    EXPECT_NE(program_test::ReadFile(m_programDir + "param.ini").find("OutputPath=" + chosen + "/\n"),
              std::string::npos);
}

// The same source twice in one run: the second output steps past the first, in every format.
TEST_F(DriverTest, OutputsStepPastEarlierOnes)
{
    struct Case {
        std::string settings;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"OutputFormat=0\n", {"wmv2-wmav2_ToAvi.avi", "wmv2-wmav2_ToAvi_1.avi"}},
        {"OutputFormat=1\n", {"wmv2-wmav2_ToMpeg1.mpg", "wmv2-wmav2_ToMpeg1_1.mpg"}},
        {"OutputFormat=3\n", {"wmv2-wmav2_ToWmv.wmv", "wmv2-wmav2_ToWmv_1.wmv"}},
        {"OutputFormat=2\n[Vcd]\nCDType=1\n", {"wmv2-wmav2_ToSvcd.mpg", "wmv2-wmav2_ToSvcd_1.mpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        m_outputDir = m_programDir + "out-" + std::to_string(&c - cases) + "/";
        const size_t cut = c.settings.find('[');
        WriteSettings(c.settings.substr(0, cut), cut == std::string::npos ? "" : c.settings.substr(cut));
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {m_a, m_a});
            Click(dlg, IDC_CONVERT);
            ASSERT_TRUE(WaitForIdle(dlg));
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone}));
        });
        EXPECT_EQ(FilesIn(m_outputDir), c.names);
    }
}

// Three entries, the second of which cannot be converted (its file went away after it was
// added): the run goes on, the icons end as done, failed, done, and the completion dialog
// tells where the output went. For each encoder.
TEST_F(DriverTest, RunGoesOnPastAFailedJob)
{
    struct Case {
        int format;
        const char* suffix;
        const char* reason;  // what the encoder's Error says of the missing file
    };
    const Case cases[] = {{0, "_ToAvi.avi", "The file could not be read."},
                          {1, "_ToMpeg1.mpg", "gone1.wmv\" cannot be opened."},
                          {3, "_ToWmv.wmv", "gone3.wmv\" cannot be opened."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        m_hook.Clear();
        std::filesystem::remove_all(m_outputDir);
        WriteSettings("OutputFormat=" + std::to_string(c.format) + "\n");
        const std::string gone = CopyOf(m_a, std::string("gone") + std::to_string(c.format) + ".wmv");
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {m_a, gone, m_c});
            ASSERT_EQ(dlg.m_SourceList.size(), 3u);
            std::filesystem::remove(gone);
            std::string message;
            ExpectCompletedDialog(&message);
            m_hook.Clear();

            Click(dlg, IDC_CONVERT);
            EXPECT_TRUE(dlg.m_bConverting);
            EXPECT_TRUE(dlg.GetDlgItem(IDC_STOP)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(IDC_RADIO_AVI)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetPanel(c.format)->IsWindowEnabled());
            EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText().empty(), false);
            ASSERT_TRUE(WaitForIdle(dlg));

            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusFailed, kStatusDone}));
            EXPECT_EQ(RowIcons(dlg), (std::vector<int>{kStatusDone, kStatusFailed, kStatusDone}));
            EXPECT_EQ(ModalCount(IDD_COMPLETED), 1u);
            // The end of the run tells that not every file was converted.
            EXPECT_EQ(message,
                      "Converting finished: 2 files converted, 1 failed.\n\nThe output file has been save to:\n" +
                          m_outputDir);
            EXPECT_TRUE(m_hook.MessageBoxes().empty());  // no message box for the failed job
            ExpectIdleLook(dlg, "Completed");            // a run through the list is not "Stopped"
            // The failed row keeps the encoder's reason: as its tip, and in the status line
            // while it is selected.
            const std::string reason = dlg.m_SourceList[1].strNote;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(1)), reason);
            EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(0)), "");
            ClickRow(dlg, 1);
            EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), reason);
            ClickRow(dlg, 2);
            EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), "Completed");
            const std::vector<std::string> files = FilesIn(m_outputDir);
            for (const std::string& base : {std::string("wmv2-wmav2"), std::string("wmv1-wmav1")})
                EXPECT_NE(std::find(files.begin(), files.end(), base + c.suffix), files.end()) << base;
            // A completed run writes the settings.
            EXPECT_NE(program_test::ReadFile(m_programDir + "param.ini").find("[Avi]"), std::string::npos);
        });
    }
}

// A list whose only job fails as it starts ends like any run: the entry failed, the idle look,
// the completion dialog; whether the encoder reports the failure during StartConversion or
// after it.
TEST_F(DriverTest, RunOfOneJobThatFailsAtOnce)
{
    for (int format : {0, 1, 3}) {
        SCOPED_TRACE(format);
        m_hook.Clear();
        WriteSettings("OutputFormat=" + std::to_string(format) + "\n");
        const std::string gone = CopyOf(m_a, "lost" + std::to_string(format) + ".wmv");
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {gone});
            std::filesystem::remove(gone);
            m_hook.Clear();
            std::string message;
            ExpectCompletedDialog(&message);
            Click(dlg, IDC_CONVERT);
            ASSERT_TRUE(WaitForIdle(dlg));
            EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusFailed});
            EXPECT_EQ(RowIcons(dlg), std::vector<int>{kStatusFailed});
            EXPECT_EQ(message,
                      "Converting finished: 0 files converted, 1 failed.\n\nThe output file has been save to:\n" +
                          m_outputDir);
            // The only row is selected: the status line gives its reason, not the run's end.
            EXPECT_FALSE(dlg.m_SourceList[0].strNote.empty());
            EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(0)), dlg.m_SourceList[0].strNote);
            ExpectIdleLook(dlg, dlg.m_SourceList[0].strNote);
            EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_COMPLETED});
            EXPECT_TRUE(m_hook.MessageBoxes().empty());
            QTest::qWait(300);  // late events of the failed job change nothing
            EXPECT_FALSE(dlg.m_bConverting);
            EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_COMPLETED});
        });
    }
}

// Stop during the second of three jobs: the first stays done, the second goes back to
// waiting, the third stays waiting; no completion dialog; the next Convert starts with the
// second entry.
TEST_F(DriverTest, StopPutsTheJobBackAndTheNextRunResumes)
{
    struct Case {
        int format;
        const char* suffix;
    };
    for (const Case& c : {Case{1, "_ToMpeg1.mpg"}, Case{0, "_ToAvi.avi"}, Case{3, "_ToWmv.wmv"}}) {
        SCOPED_TRACE(c.format);
        m_hook.Clear();
        std::filesystem::remove_all(m_outputDir);
        WriteSettings("OutputFormat=" + std::to_string(c.format) + "\n");
        const std::string stopped = std::string("long-60s") + c.suffix;
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {m_a, m_long, m_c});
            const std::string settingsBefore = program_test::ReadFile(m_programDir + "param.ini");
            m_hook.Clear();
            Click(dlg, IDC_CONVERT);
            // Well into the second job, so that it has written something.
            ASSERT_TRUE(WaitUntil(
                [&] { return dlg.m_SourceList[1].nStatus == kStatusConverting && dlg.m_Progress.GetPos() >= 200; }));

            Click(dlg, IDC_STOP);
            ASSERT_EQ(m_hook.MessageBoxes().size(), 1u);
            EXPECT_EQ(m_hook.MessageBoxes()[0].text, "Are you sure?");
            EXPECT_EQ(m_hook.MessageBoxes()[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusWaiting, kStatusWaiting}));
            ASSERT_TRUE(WaitForIdle(dlg));
            EXPECT_EQ(dlg.m_bStopRequested, 0);
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusWaiting, kStatusWaiting}));
            EXPECT_EQ(RowIcons(dlg), (std::vector<int>{kStatusDone, kStatusWaiting, kStatusWaiting}));
            ExpectIdleLook(dlg);
            EXPECT_EQ(m_hook.ModalDialogs().size(), 0u);  // neither end-of-run dialog
            EXPECT_EQ(program_test::ReadFile(m_programDir + "param.ini"), settingsBefore);
            // No intermediate file of the stopped job stays behind.
            for (const std::string& f : FilesIn(m_outputDir)) EXPECT_EQ(f.find("_vid.mpg"), std::string::npos) << f;
            // The row tells where the job stopped and that its partial file was kept, as it was.
            const std::string note = dlg.m_SourceList[1].strNote;
            EXPECT_TRUE(std::regex_match(note, std::regex(R"(Stopped at 00:00:\d\d\.\d of 00:01:00\.0; .*)"))) << note;
            EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(1)), note);
            const bool kept = std::filesystem::exists(m_outputDir + stopped);
            EXPECT_EQ(note.find("; its partial file was kept: " + stopped) != std::string::npos, kept) << note;
            if (!kept) {
                EXPECT_NE(note.find("; nothing was written."), std::string::npos) << note;
            }

            // Let any late event arrive: nothing restarts by itself.
            QTest::qWait(400);
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusWaiting, kStatusWaiting}));

            Click(dlg, IDC_CONVERT);
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusConverting, kStatusWaiting}));
            EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(1)), "");
            ASSERT_TRUE(WaitForIdle(dlg));
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone, kStatusDone}));
            EXPECT_EQ(ModalCount(IDD_COMPLETED), 1u);
            // The second run wrote over the entry's own partial file instead of numbering past
            // it, and the file is now the whole minute.
            std::vector<std::string> outputs;
            for (const std::string& f : FilesIn(m_outputDir))
                if (f.rfind("long-60s", 0) == 0) outputs.push_back(f);
            EXPECT_EQ(outputs, std::vector<std::string>{stopped});
            media_tools::FileFacts facts = media_tools::Probe(m_outputDir + stopped);
            EXPECT_NEAR(facts.duration, 60.0, 1.0);
        });
    }
}

// Answering Cancel to "Are you sure?" leaves the run undisturbed.
TEST_F(DriverTest, StopCancelledLetsTheRunGoOn)
{
    WriteSettings("OutputFormat=1\n");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_long, m_a});
        Click(dlg, IDC_CONVERT);
        m_hook.AnswerMessageBox(IDCANCEL);
        Click(dlg, IDC_STOP);
        EXPECT_EQ(dlg.m_bStopRequested, 0);
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusConverting, kStatusWaiting}));
        ASSERT_TRUE(WaitForIdle(dlg));
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone}));
        EXPECT_EQ(ModalCount(IDD_COMPLETED), 1u);
    });
}

// A Stop confirmed after the AVI encoder's Complete but before the next job starts finds the
// job finished: it stays done and the run ends there; the pending next job never starts.
TEST_F(DriverTest, StopBetweenAnAviJobAndTheNextOne)
{
    WriteSettings("OutputFormat=0\n");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_c});
        m_hook.Clear();
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_Driver.IsNextAviJobPending(); }));
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusConverting, kStatusWaiting}));

        Click(dlg, IDC_STOP);
        EXPECT_FALSE(dlg.m_Driver.IsNextAviJobPending());
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusWaiting}));
        ExpectIdleLook(dlg);
        QTest::qWait(400);  // well past the 200 ms after which the next job would have started
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusWaiting}));
        EXPECT_EQ(dlg.m_bStopRequested, 0);
        EXPECT_EQ(m_hook.ModalDialogs().size(), 0u);
        EXPECT_EQ(FilesIn(m_outputDir), std::vector<std::string>{"wmv2-wmav2_ToAvi.avi"});
    });
}

// During a run the progress area shows the job: output name, the bar's caption with percent
// and seconds, the elapsed time; guarded commands refuse, and so does Exit.
TEST_F(DriverTest, ProgressAreaAndGuardsDuringARun)
{
    WriteSettings("OutputFormat=1\n");
    RunWindow([&](CConverterDlg& dlg) {
        // Nine entries done before, below them the two of this run, out of the list's sight.
        AddFiles(dlg, {m_a, m_a, m_a, m_a, m_a, m_a, m_a, m_a, m_a, m_long, m_long});
        for (int i = 0; i < 9; ++i) {
            dlg.m_SourceList[size_t(i)].nStatus = kStatusDone;
            dlg.m_SourceListCommands.SetItemStatus(i, kStatusDone);
        }
        dlg.m_nSelectedIndex = 0;
        dlg.m_SourceListCommands.ShowSelection();
        m_hook.Clear();
        Click(dlg, IDC_CONVERT);
        EXPECT_EQ(dlg.GetDlgItem(IDC_CURRENTFILE)->GetWindowText(), "long-60s_ToMpeg1.mpg");
        {
            // The entry being converted is scrolled into sight.
            auto* view = qobject_cast<QAbstractItemView*>(dlg.m_VideoList.GetWidget());
            const QRect row = view->visualRect(view->model()->index(9, 1));
            EXPECT_TRUE(view->viewport()->rect().contains(row.center())) << row.y();
        }

        // The whole list: file k of n, percent, elapsed and (once known) time left; the
        // current file's speed; the window title carries the percent.
        const std::regex listCaption(
            R"(File [12] of 2  \d+\.\d%  \d\d:\d\d:\d\d elapsed(, about \d\d:\d\d:\d\d left)?)");
        const std::regex speed(R"((\d+\.\d fps, )?\d+\.\dx real time, \d\d:\d\d:\d\d left)");
        const std::regex title(R"(\d+% - Morvane)");
        bool sawSpeed = false, sawTitle = false, sawList = false;
        ASSERT_TRUE(WaitUntil([&] {
            if (!dlg.m_bConverting) return true;
            sawList = sawList || std::regex_match(dlg.m_ListProgress.GetWindowText(), listCaption);
            sawTitle = sawTitle || std::regex_match(dlg.GetWindowText(), title);
            sawSpeed = sawSpeed || std::regex_match(dlg.GetDlgItem(IDC_JOBSPEED)->GetWindowText(), speed);
            if (!dlg.GetDlgItem(IDC_JOBSPEED)->GetWindowText().empty()) {
                EXPECT_TRUE(std::regex_match(dlg.GetDlgItem(IDC_JOBSPEED)->GetWindowText(), speed))
                    << dlg.GetDlgItem(IDC_JOBSPEED)->GetWindowText();
            }
            return sawList && sawTitle && sawSpeed;
        }));
        if (dlg.m_bConverting) {
            EXPECT_TRUE(sawList && sawTitle && sawSpeed);
        }
        EXPECT_EQ(dlg.GetDlgItem(IDC_CLIPCOUNTER)->GetWindowText(), "");

        const std::regex caption(R"(\d+\.\d%  \[\d+\.\ds/\d+\.\ds\])");
        const std::regex elapsed(R"(\d\d+:\d\d:\d\d)");
        ASSERT_TRUE(
            WaitUntil([&] { return !dlg.m_bConverting || std::regex_match(dlg.m_Progress.GetWindowText(), caption); }));
        if (dlg.m_bConverting) {
            EXPECT_TRUE(std::regex_match(dlg.GetDlgItem(IDC_ELAPSED)->GetWindowText(), elapsed))
                << dlg.GetDlgItem(IDC_ELAPSED)->GetWindowText();
            int lower = -1, upper = -1;
            dlg.m_Progress.GetRange(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_GT(upper, 5000);                       // a minute's source, in hundredths of seconds
            EXPECT_EQ(dlg.m_Progress.GetPos() % 100, 0);  // whole seconds

            struct Guard {
                const char* name;
                int button;
                std::string message;
            };
            const Guard guards[] = {
                {"Add", IDC_ADD, kBusy},
                {"Remove", IDC_REMOVE, kBusy},
                {"Browse", IDC_BROWSE, kBusy},
                {"Convert", IDC_CONVERT, kBusy},
                {"Exit", IDC_EXIT, "Converting, Please stop the task first! "},
            };
            for (const Guard& g : guards) {
                SCOPED_TRACE(g.name);
                m_hook.Clear();
                Click(dlg, g.button);
                EXPECT_EQ(MessageTexts(), std::vector<std::string>{g.message});
            }
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_EQ(dlg.m_SourceList.size(), 11u);
        }
        ASSERT_TRUE(WaitForIdle(dlg));
        EXPECT_EQ(Statuses(dlg), std::vector<int>(11, kStatusDone));
    });
}

// With "Shut down PC when done" a completed run shows the countdown instead of the completion
// dialog; "Shut Down" then asks for the power-off (recorded here, nothing is powered off).
TEST_F(DriverTest, ShutDownChoiceEndsTheRunWithTheCountdown)
{
    const std::string log = m_programDir + "shutdown.log";
    const char* previous = std::getenv("MORVANE_SHUTDOWN_LOG");
    const std::string saved = previous ? previous : "";
    setenv("MORVANE_SHUTDOWN_LOG", log.c_str(), 1);

    WriteSettings("OutputFormat=3\nIsShutPC=1\n");
    RunWindow([&](CConverterDlg& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SHUTPC), 1u);
        AddFiles(dlg, {m_a});
        m_hook.Clear();
        m_hook.OnNextModal([](CDialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitForIdle(dlg));
        EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_SHUTDOWN});
        EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusDone});
    });
    EXPECT_FALSE(program_test::ReadFile(log).empty());

    if (saved.empty())
        unsetenv("MORVANE_SHUTDOWN_LOG");
    else
        setenv("MORVANE_SHUTDOWN_LOG", saved.c_str(), 1);
}

// A dialog the user has open when the run ends (here the About box) keeps the user's answer:
// the completion dialog opens only once it is closed, never inside its loop, and input made
// during the run is not acted on by the idle window.
TEST_F(DriverTest, EndOfRunDialogWaitsForTheDialogThatIsOpen)
{
    WriteSettings("OutputFormat=3\n");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a});
        m_hook.Clear();
        bool completedInside = true;
        m_hook.OnNextModal([&](CDialog& about) {
            EXPECT_TRUE(WaitForIdle(dlg));
            // Some time for a completion dialog that would open here.
            QTest::qWait(300);
            completedInside = ModalCount(IDD_COMPLETED) != 0;
            about.EndDialog(IDOK);
        });
        Click(dlg, IDC_CONVERT);
        Click(dlg, IDC_ABOUT);
        EXPECT_FALSE(completedInside);
        ASSERT_TRUE(WaitUntil([&] { return ModalCount(IDD_COMPLETED) == 1; }));
        EXPECT_EQ(m_hook.ModalDialogs(), (std::vector<UINT>{IDD_ABOUTBOX, IDD_COMPLETED}));
        EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusDone});
    });
}
