// kit_screenshots: renders the program's windows into PNG files for a look at the finish
// (clipped labels, overlapping controls, readable status icons) at the scale Qt runs with
// (QT_SCALE_FACTOR). Not a test: run it by hand, under Xvfb or offscreen:
//   kit_screenshots <output folder> <name suffix> [dark]
// "dark" gives the application a dark palette, as a dark desktop theme would.
// It works in a temporary program directory with a temporary registry and shut-down log.
#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/Resources.h"
#include "ui/afxwin.h"
#include "ui/skin.h"
#include "workbench/AboutDlg.h"
#include "workbench/CompletedDlg.h"
#include "workbench/ComponentRegistration.h"
#include "workbench/ConverterDlg.h"
#include "workbench/ProgramDirectory.h"
#include "workbench/ShutdownDlg.h"
#if __has_include("settings/CustomProfileDlg.h")
#include "settings/CustomProfileDlg.h"
// Guards the matching block in main, so the dialog's include and its use drop out together where
// the header is absent.
#define KIT_HAS_CUSTOM_PROFILE 1
#endif

namespace {

// Both are set from the arguments at the start of main, before the first Save. With "shots" and
// "2x", the name "about" gives shots/kit-about-2x.png.
std::string g_out, g_suffix;

// Renders the window's widget into a pixmap and writes it as PNG. A missing widget or a failed
// write is reported on stderr and the run goes on, so the exit code does not tell whether each
// picture was saved.
void Save(CWnd& wnd, const std::string& name)
{
    // Lets pending layout and paint events run first, so the grab shows what the caller has just
    // set.
    QApplication::processEvents();
    QWidget* w = wnd.GetWidget();
    std::string path = g_out + "/kit-" + name + "-" + g_suffix + ".png";
    if (!w || !w->grab().save(QString::fromStdString(path)))
        std::fprintf(stderr, "kit_screenshots: cannot save %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

// Opens a dialog modally, saves its picture and closes it again. DoModal blocks until EndDialog,
// so the work has to sit in the callback, and the hook has to be armed before DoModal is called.
template <class Dlg>
void Shoot(RecordingDialogHook& hook, Dlg& dlg, const std::string& name)
{
    hook.OnNextModal([&, name](CDialog& d) {
        Save(d, name);
        d.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kit_screenshots <output folder> <name suffix>\n");
        return 2;
    }
    g_out = argv[1];
    g_suffix = argv[2];
    // mkdtemp replaces the XXXXXX in place, so `dir` holds the real folder name only after the
    // next line; paths must be built from it after that.
    std::string dir = (std::filesystem::temp_directory_path() / "morvane-shots-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    // The last argument, 1, overwrites values inherited from the caller's environment. All three
    // are set before the application and the dialogs are created.
    setenv("MORVANE_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    setenv("MORVANE_SHUTDOWN_LOG", (dir + "/shutdown.log").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);

    AfxEnsureApplication();
    if (argc > 3 && std::string(argv[3]) == "dark") {
        // Fusion takes its colours from the palette; some platform styles follow it only in part.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(QPalette::Base, QColor(30, 30, 32));
        dark.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        dark.setColor(QPalette::Button, QColor(55, 55, 60));
        dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
        dark.setColor(QPalette::Highlight, QColor(64, 128, 200));
        dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        dark.setColor(QPalette::Mid, QColor(90, 90, 96));
        dark.setColor(QPalette::Midlight, QColor(70, 70, 76));
        dark.setColor(QPalette::Light, QColor(85, 85, 90));
        dark.setColor(QPalette::Dark, QColor(25, 25, 28));
        dark.setColor(QPalette::Shadow, QColor(10, 10, 10));
        // The calls above without a group set the colour for every group, the disabled one
        // included. These three must therefore come after them, or they would be overwritten.
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
        QApplication::setPalette(dark);
    }
    RegisterProgramResources();
    SetProgramDirectoryForTesting(dir + "/");
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a dialog can read it.
    std::ofstream(dir + "/app.ini") << "[main]\nAppVer=V1.0.1\n";
    for (const char* path : {TESSEL_PATH, PSWRIGHT_PATH, RIFFWRIGHT_PATH, ASFWRIGHT_PATH}) RegisterComponent(path);
    Skin_Init("Morvane");
    Skin_LoadFromResource(130, "RT_SKINMAGIC");
    Skin_SetDialogSkin("Dialog");

    RecordingDialogHook hook;
    CConverterDlg main;
    // All pictures are taken inside this callback, while the main dialog's modal loop is running.
    // Shoot arms the same hook again for each inner dialog.
    hook.OnNextModal([&](CDialog&) {
        const char* formats[] = {"avi", "mpeg", "disc", "wmv"};
        const int radios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};
        for (int i = 0; i < 4; ++i) {
            // The file name, the radio button and the index for SelectFormat are matched by
            // position, so the two arrays must keep the same order: i = 2 checks IDC_RADIO_DISC,
            // selects format 2 and saves main-idle-disc.
            main.CheckRadioButton(IDC_RADIO_AVI, IDC_RADIO_WMV, radios[i]);
            main.SelectFormat(i);
            Save(main, std::string("main-idle-") + formats[i]);
        }
        // The loop leaves the last format selected; the sample run below writes an .avi file.
        main.CheckRadioButton(IDC_RADIO_AVI, IDC_RADIO_WMV, IDC_RADIO_AVI);
        main.SelectFormat(0);

        // A run in progress as the driver shows it: one row per status, the bar part filled.
        const char* names[] = {"/home/user/Videos/holiday_2019_beach_evening.wmv", "/home/user/Videos/concert.asf",
                               "/home/user/Videos/interview.wmv", "/home/user/Videos/broken_download.wmv"};
        const int statuses[] = {2, 1, 0, 3};
        for (int i = 0; i < 4; ++i) {
            main.m_VideoList.InsertItem(i, "", statuses[i]);
            main.m_VideoList.SetItemText(i, 1, names[i]);
            main.m_VideoList.SetItemText(i, 2, "00:03:25");
        }
        // Position and caption are set separately and must agree by hand: 8600 of 20500 is 41.95
        // %, shown as 42.0%, and the same numbers in hundredths of a second read 86.0s/205.0s.
        main.m_Progress.SetBarRange(0, 20500);
        main.m_Progress.SetBarPos(8600);
        main.m_Progress.SetWindowText("42.0%  [86.0s/205.0s]");
        main.SetDlgItemText(IDC_CURRENTFILE, "/home/user/VIDEO_OUTPUT/concert_ToAvi.avi");
        main.SetDlgItemText(IDC_STATUSTEXT, "Converting...");
        main.SetDlgItemText(IDC_ELAPSED, "00:01:31");
        Save(main, "main-run");

        CAboutDlg about;
        Shoot(hook, about, "about");
#ifdef KIT_HAS_CUSTOM_PROFILE
        CCustomProfileDlg custom(&main);
        Shoot(hook, custom, "custom-profile");
#endif
        CCompletedDlg completed(&main);
        Shoot(hook, completed, "completed");
        CShutdownDlg shutdown(&main);
        Shoot(hook, shutdown, "shutdown");
        // Ends the outer dialog, so that the DoModal below returns and the temporary folder can be
        // removed.
        main.EndDialog(IDCANCEL);
    });
    main.DoModal();
    std::filesystem::remove_all(dir);
    return 0;
}
