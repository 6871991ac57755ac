// The main window: settings in and out, format panels, keys, close during a run, system menu
// and toolbar.
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include "program_fixture.h"
#include "settings/ConverterSettings.h"
#include "ui/help/HtmlHelpBrowser.h"
#include "ui/help/HtmlHelpViewer.h"
#include "ui/menu.h"
#include "win/shell.h"
#include "workbench/AppInfo.h"
#include "workbench/ConverterDlg.h"

using program_test::ProgramTest;
using program_test::ReadFile;
using program_test::WriteFile;

namespace {

constexpr char kStopFirst[] = "Converting, Please stop the task first! ";

class MainWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        RegisterBuiltComponents();
    }
    std::string SettingsFile() const { return m_programDir + "param.ini"; }
};

// The settings file's text without its IsShutPC line.
std::string WithoutShutPC(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.rfind("IsShutPC=", 0) != 0) out += line;
        start = end;
    }
    return out;
}

CRect ClientRectOf(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

}  // namespace

// The window starts from param.ini and writes it back only when it is destroyed.
TEST_F(MainWindowTest, LoadsSettingsAtInitAndSavesThemOnDestruction)
{
    struct Case {
        const char* name;
        const char* fileText;  // null: no param.ini
        int format;
        std::string outputPath;
        int shutPC;
    };
    const Case cases[] = {
        {"no file", nullptr, 0, DefaultOutputPath(), 0},
        {"disc, shut down", "[Main]\nOutputFormat=2\nOutputPath=/videos/out/\nIsShutPC=1\nExtra=kept\n", 2,
         "/videos/out/", 1},
        {"wmv", "[Main]\nOutputFormat=3\nOutputPath=/v/\n", 3, "/v/", 0},
        // Loaded as it stands: no radio button and no panel until the user picks one.
        {"unknown format", "[Main]\nOutputFormat=7\nOutputPath=/v/\n", 7, "/v/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SettingsFile());
        if (c.fileText) WriteFile(SettingsFile(), c.fileText);
        theSettings = ConverterSettings();
        const int next = (c.format + 1) % 4;

        CConverterDlg dlg;
        RunModal(dlg, [&](CDialog&) {
            EXPECT_EQ(theSettings.Main.OutputFormat, c.format);
            EXPECT_EQ(dlg.m_nFormatIndex, c.format);
            EXPECT_EQ(dlg.m_strOutputPath, c.outputPath);
            EXPECT_EQ(dlg.GetDlgItem(IDC_OUTPUTPATH)->GetWindowText(), c.outputPath);
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SHUTPC), UINT(c.shutPC));
            const int radios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(dlg.IsDlgButtonChecked(radios[i]), UINT(i == c.format)) << "radio " << i;
                EXPECT_EQ(dlg.GetPanel(i)->IsWindowVisible(), i == c.format) << "panel " << i;
            }

            // A panel covers the placeholder widened by two pixels on each side.
            CRect place = ClientRectOf(dlg, *dlg.GetDlgItem(IDC_PANEL_PLACE));
            place.InflateRect(2, 2);
            for (int i = 0; i < 4; ++i) {
                CRect panel = ClientRectOf(dlg, *dlg.GetPanel(i));
                EXPECT_TRUE(panel == place) << "panel " << i << ": " << panel.left << "," << panel.top << ","
                                            << panel.right << "," << panel.bottom << " placeholder+2: " << place.left
                                            << "," << place.top << "," << place.right << "," << place.bottom;
            }

            // Choices change the settings in memory only.
            static_cast<CButton*>(dlg.GetDlgItem(radios[next]))->Click();
            EXPECT_EQ(dlg.m_nFormatIndex, next);
            EXPECT_EQ(theSettings.Main.OutputFormat, next);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.GetPanel(i)->IsWindowVisible(), i == next) << "panel " << i;
            static_cast<CButton*>(dlg.GetDlgItem(IDC_SHUTPC))->Click();
            EXPECT_EQ(theSettings.Main.IsShutPC, 1 - c.shutPC);
            // The shut-down box alone is kept at once (a crash must not bring it back checked).
            const std::string now = ReadFile(SettingsFile());
            EXPECT_NE(now.find("IsShutPC=" + std::to_string(1 - c.shutPC) + "\n"), std::string::npos) << now;
            EXPECT_EQ(WithoutShutPC(now), WithoutShutPC(c.fileText ? c.fileText : "[Main]\n"));
        });

        std::string saved = ReadFile(SettingsFile());
        EXPECT_NE(saved.find("OutputFormat=" + std::to_string(next) + "\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("IsShutPC=" + std::to_string(1 - c.shutPC) + "\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("OutputPath=" + c.outputPath + "\n"), std::string::npos) << saved;
        if (c.fileText && std::string(c.fileText).find("Extra=kept") != std::string::npos) {
            EXPECT_NE(saved.find("Extra=kept\n"), std::string::npos) << saved;
        }
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    }
}

// Enter, Escape and F1 leave the window open; the close box ends it.
TEST_F(MainWindowTest, EnterAndEscapeDoNothing)
{
    CConverterDlg dlg;
    INT_PTR result = RunModal(dlg, [&](CDialog&) {
        QWidget* window = dlg.GetWidget();
        ASSERT_NE(window, nullptr);
        QWidget* targets[] = {window, dlg.m_VideoList.GetWidget(), dlg.GetDlgItem(IDC_ADD)->GetWidget()};
        for (QWidget* target : targets) {
            ASSERT_NE(target, nullptr);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) {
                QTest::keyClick(target, key);
                EXPECT_TRUE(dlg.IsWindowVisible()) << "key " << key;
            }
        }
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
        window->close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

// While a run is in progress Exit and the close box refuse; afterwards Exit ends the window.
TEST_F(MainWindowTest, ExitAndCloseAreRefusedWhileConverting)
{
    CConverterDlg dlg;
    INT_PTR result = RunModal(dlg, [&](CDialog&) {
        dlg.m_bConverting = 1;
        static_cast<CButton*>(dlg.GetDlgItem(IDC_EXIT))->Click();
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.GetWidget()->close();
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.SendMessage(WM_CLOSE);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(MessageTexts(), std::vector<std::string>(3, kStopFirst));

        dlg.m_bConverting = 0;
        static_cast<CButton*>(dlg.GetDlgItem(IDC_EXIT))->Click();
        EXPECT_FALSE(dlg.IsWindowVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(MessageTexts().size(), 3u);
}

// The system menu ends with a separator and "&About Morvane..." (command 16), which runs the
// About box as the About button does.
TEST_F(MainWindowTest, SystemMenuAndAboutButtonRunTheAboutBox)
{
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        const auto& items = menu->Items();
        ASSERT_GE(items.size(), 2u);
        EXPECT_TRUE(items[items.size() - 2].flags & MF_SEPARATOR);
        EXPECT_EQ(items.back().text, "&About Morvane...");
        EXPECT_EQ(items.back().id, 16u);

        dlg.SendMessage(WM_SYSCOMMAND, 16);
        static_cast<CButton*>(dlg.GetDlgItem(IDC_ABOUT))->Click();
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
    EXPECT_EQ(m_hook.ModalDialogs(), (std::vector<UINT>{102, 100, 100}));
}

// Each toolbar button and the folder button show their icon and tool tip; the toolbar puts
// icons above captions, the captionless folder button centres its icon.
TEST_F(MainWindowTest, ToolbarButtonsHaveIconsAndTips)
{
    struct Case {
        CIconButton CConverterDlg::*button;
        int id;
        const char* tip;
        int layout;
    };
    const Case cases[] = {
        {&CConverterDlg::m_btnAdd, IDC_ADD, "Add video files", 1},
        {&CConverterDlg::m_btnRemove, IDC_REMOVE, "Remove a video file", 1},
        {&CConverterDlg::m_btnConvert, IDC_CONVERT, "Start Convert", 1},
        {&CConverterDlg::m_btnAbout, IDC_ABOUT, "About", 1},
        {&CConverterDlg::m_btnHome, IDC_HOME, "Visit our homepage", 1},
        {&CConverterDlg::m_btnHelp, IDC_HELPBTN, "Help", 1},
        {&CConverterDlg::m_btnExit, IDC_EXIT, "Exit", 1},
        {&CConverterDlg::m_btnBrowse, IDC_BROWSE, "Change output directory", 0},
    };
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) {
        for (const Case& c : cases) {
            CIconButton& button = dlg.*c.button;
            EXPECT_EQ(button.GetDlgCtrlID(), c.id);
            EXPECT_NE(button.GetButtonIcon(), nullptr) << c.id;
            EXPECT_EQ(button.GetIconLayout(), c.layout) << c.id;
            EXPECT_EQ(button.GetWidget()->toolTip().toStdString(), c.tip) << c.id;
        }
    });
}

// With no encoder registered, the first encoder call fails: the framework reports it and the
// rest of the initialisation is abandoned, so the settings were never read and closing the
// window must not write empty settings over the user's file.
TEST_F(ProgramTest, FailedEncoderCallAtInitLeavesTheSettingsFileAlone)
{
    const std::string file = m_programDir + "param.ini";
    const std::string text = "[Main]\nOutputFormat=1\nOutputPath=/keep/me/\n";
    WriteFile(file, text);
    theSettings = ConverterSettings();

    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) { EXPECT_EQ(dlg.m_nFormatIndex, -1); });

    std::vector<std::string> messages = MessageTexts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Dispatch call failed", 0), 0u) << messages[0];
    EXPECT_EQ(theSettings.Main.OutputPath, "");
    EXPECT_EQ(ReadFile(file), text);
}

// Help and F1 open the same topic of Help.CHM beside the program; without the file nothing
// happens and nothing is said.
TEST_F(MainWindowTest, HelpButtonAndF1ShowTheOverviewTopic)
{
    struct Case {
        const char* name;
        bool chmPresent;
        bool useF1;
    };
    const Case cases[] = {
        {"no help file, button", false, false},
        {"no help file, F1", false, true},
        {"button", true, false},
        {"F1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.chmPresent && !std::filesystem::exists(m_programDir + "Help.CHM"))
            std::filesystem::copy_file(HELP_CHM_PATH, m_programDir + "Help.CHM");
        if (HtmlHelpViewer* viewer = FindHtmlHelpViewer()) viewer->hide();

        CConverterDlg dlg;
        RunModal(dlg, [&](CDialog&) {
            if (c.useF1)
                QTest::keyClick(dlg.GetWidget(), Qt::Key_F1);
            else
                static_cast<CButton*>(dlg.GetDlgItem(IDC_HELPBTN))->Click();
        });
        HtmlHelpViewer* viewer = FindHtmlHelpViewer();
        if (c.chmPresent) {
            ASSERT_NE(viewer, nullptr);
            EXPECT_TRUE(viewer->isVisible());
            EXPECT_TRUE(viewer->Browser()->source().toString().endsWith("Overview.htm"))
                << viewer->Browser()->source().toString().toStdString();
        } else {
            EXPECT_TRUE(viewer == nullptr || !viewer->isVisible());
        }
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    }
    if (HtmlHelpViewer* viewer = FindHtmlHelpViewer()) viewer->hide();
}

// The help viewer works beside the main window, whose modal loop runs: keys and clicks that
// come through the window system reach it, Escape and its close box close it, and a panel's
// F1 opens that panel's own topic (the main window's F1 the overview). The close box is
// tried under a real window manager (tests/desktop).
TEST_F(MainWindowTest, HelpViewerWorksBesideTheMainWindow)
{
    std::filesystem::copy_file(HELP_CHM_PATH, m_programDir + "Help.CHM");
    if (HtmlHelpViewer* viewer = FindHtmlHelpViewer()) viewer->hide();
    struct Case {
        int format;  // the panel shown, whose control gets F1; -1: the main window's list
        const char* topic;
    };
    const Case cases[] = {
        {-1, "Overview.htm"}, {0, "FormatAvi.htm"}, {1, "FormatMpeg.htm"}, {2, "FormatDisc.htm"}, {3, "FormatWmv.htm"},
    };
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.topic);
            QWidget* target = dlg.m_VideoList.GetWidget();
            if (c.format >= 0) {
                dlg.SelectFormat(c.format);
                // The panel's first control that takes the focus.
                CDialog* panel = dlg.GetPanel(c.format);
                target = nullptr;
                for (QWidget* child : panel->GetWidget()->findChildren<QWidget*>())
                    if (child->focusPolicy() & Qt::TabFocus) {
                        target = child;
                        break;
                    }
                ASSERT_NE(target, nullptr);
            }
            QTest::keyClick(target, Qt::Key_F1);
            HtmlHelpViewer* viewer = FindHtmlHelpViewer();
            ASSERT_NE(viewer, nullptr);
            ASSERT_TRUE(viewer->isVisible());
            EXPECT_TRUE(viewer->Browser()->source().path().endsWith(c.topic))
                << viewer->Browser()->source().toString().toStdString();
            QWindow* window = viewer->windowHandle();
            ASSERT_NE(window, nullptr);

            // Input through the window system, which a modal window would block.
            viewer->resize(400, 300);  // every topic longer than the page
            viewer->Browser()->setFocus();
            QScrollBar* bar = viewer->Browser()->verticalScrollBar();
            bar->setValue(0);
            QTest::keyClick(window, Qt::Key_PageDown);
            EXPECT_GT(bar->value(), 0) << "the page did not scroll";
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_FALSE(viewer->isVisible()) << "Escape did not close the viewer";
        }
        // A click on a link, after a fresh F1.
        QTest::keyClick(dlg.m_VideoList.GetWidget(), Qt::Key_F1);
        HtmlHelpViewer* viewer = FindHtmlHelpViewer();
        ASSERT_TRUE(viewer->isVisible());
        QTextBrowser* browser = viewer->Browser();
        QTextCursor link = browser->document()->find("Adding files");
        ASSERT_FALSE(link.isNull());
        link.setPosition(link.selectionStart() + 3);
        const QPoint at = browser->viewport()->mapTo(viewer, browser->cursorRect(link).center());
        QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(browser->source().path().endsWith("AddingFiles.htm")) << browser->source().toString().toStdString();
        viewer->hide();
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

// The window grows: the list takes the extra room, the rows below move down, the wide ones
// grow and the right-hand ones keep their distance to the edge; the size and the column
// widths are kept in param.ini under keys of their own and come back at the next start.
TEST_F(MainWindowTest, ResizedWindowKeepsItsLayoutAndSize)
{
    WriteFile(SettingsFile(), "[Main]\nOutputFormat=1\nExtra=kept\n");
    CRect client0, list0, edit0, stop0, panel0, bar0;
    auto capture = [&](CConverterDlg& dlg, CRect& client, CRect& list, CRect& edit, CRect& stop, CRect& panel,
                       CRect& bar) {
        dlg.GetClientRect(&client);
        list = ClientRectOf(dlg, dlg.m_VideoList);
        edit = ClientRectOf(dlg, *dlg.GetDlgItem(IDC_OUTPUTPATH));
        stop = ClientRectOf(dlg, *dlg.GetDlgItem(IDC_STOP));
        panel = ClientRectOf(dlg, *dlg.GetPanel(1));
        bar = ClientRectOf(dlg, *dlg.GetDlgItem(IDC_LISTPROGRESS));
    };
    const int dx = 300, dy = 200;
    {
        CConverterDlg dlg;
        RunModal(dlg, [&](CDialog&) {
            capture(dlg, client0, list0, edit0, stop0, panel0, bar0);
            const int column0 = dlg.m_VideoList.GetColumnWidth(1);
            dlg.GetWidget()->resize(client0.Width() + dx, client0.Height() + dy);
            QApplication::processEvents();
            CRect client, list, edit, stop, panel, bar;
            capture(dlg, client, list, edit, stop, panel, bar);
            ASSERT_EQ(client.Width(), client0.Width() + dx);
            EXPECT_EQ(list.Width(), list0.Width() + dx);
            EXPECT_EQ(list.Height(), list0.Height() + dy);
            EXPECT_EQ(edit.top, edit0.top + dy);
            EXPECT_EQ(edit.Width(), edit0.Width() + dx);
            EXPECT_EQ(client.right - stop.right, client0.right - stop0.right);
            EXPECT_EQ(stop.top, stop0.top + dy);
            EXPECT_EQ(bar.Width(), bar0.Width() + dx);
            EXPECT_EQ(panel.top, panel0.top + dy);
            EXPECT_EQ(panel.left, panel0.left + dx / 2);                 // the panel stays centred
            EXPECT_EQ(dlg.m_VideoList.GetColumnWidth(1), column0 + dx);  // the Source File column grows
            dlg.m_VideoList.SetColumnWidth(2, 123);
            // Never smaller than the template.
            dlg.GetWidget()->resize(client0.Width() / 2, client0.Height() / 2);
            QApplication::processEvents();
            dlg.GetClientRect(&client);
            EXPECT_GE(client.Width(), client0.Width());
            dlg.GetWidget()->resize(client0.Width() + dx, client0.Height() + dy);
            QApplication::processEvents();
        });
    }
    const std::string saved = ReadFile(SettingsFile());
    EXPECT_NE(saved.find("Extra=kept\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Window]\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Width=" + std::to_string(client0.Width() + dx) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Height=" + std::to_string(client0.Height() + dy) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Column2=123\n"), std::string::npos) << saved;

    CConverterDlg again;
    RunModal(again, [&](CDialog&) {
        CRect client, list, edit, stop, panel, bar;
        capture(again, client, list, edit, stop, panel, bar);
        EXPECT_EQ(client.Width(), client0.Width() + dx);
        EXPECT_EQ(client.Height(), client0.Height() + dy);
        EXPECT_EQ(list.Height(), list0.Height() + dy);
        EXPECT_EQ(again.m_VideoList.GetColumnWidth(2), 123);
    });
}

// With a larger desktop font the dialog units grow with it, so no label of the window or its
// panels is cut ("Width/Heigh", "VBR Mod"); in a dark palette the progress bars leave their
// light background for the palette's and write their caption in its text colour.
TEST_F(MainWindowTest, LayoutsGrowWithTheFontAndBarsFollowADarkPalette)
{
    const QFont oldFont = QApplication::font();
    const QPalette oldPalette = QApplication::palette();
    int width9 = 0;
    for (double points : {9.0, 12.0}) {
        SCOPED_TRACE(points);
        QFont font = oldFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        CConverterDlg dlg;
        RunModal(dlg, [&](CDialog&) {
            CRect client;
            dlg.GetClientRect(&client);
            if (points == 9.0)
                width9 = client.Width();
            else
                EXPECT_GT(client.Width(), width9 * 5 / 4);
            std::vector<QWidget*> windows = {dlg.GetWidget()};
            for (int i = 0; i < 4; ++i) windows.push_back(dlg.GetPanel(i)->GetWidget());
            for (QWidget* window : windows)
                for (QLabel* label : window->findChildren<QLabel*>()) {
                    if (label->text().isEmpty() || label->wordWrap()) continue;
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                        << label->text().toStdString();
                }
            // The custom settings button, shown beside the profile list, covers neither the list
            // nor the description and shows its whole caption.
            CWmvPanel& wmv = dlg.m_WmvPanel;
            QWidget* button = wmv.GetDlgItem(IDC_CUSTOM_SETTINGS)->GetWidget();
            for (int other : {IDC_PROFILE_LIST, IDC_PROFILE_DESCRIPTION})
                EXPECT_FALSE(button->geometry().intersects(wmv.GetDlgItem(other)->GetWidget()->geometry())) << other;
            EXPECT_TRUE(wmv.GetWidget()->rect().contains(button->geometry()));
            EXPECT_LT(button->fontMetrics().horizontalAdvance("Custom Profile Settings"), button->width());
        });
    }
    QApplication::setFont(oldFont);

    QPalette dark = oldPalette;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) {
        for (CCaptionProgress* bar : {&dlg.m_Progress, &dlg.m_ListProgress}) {
            EXPECT_EQ(bar->GetEmptyColour(), RGB(50, 50, 50));
            EXPECT_EQ(bar->GetCaptionColourOverEmpty(), RGB(230, 230, 230));
            EXPECT_EQ(bar->GetFillColour(), RGB(198, 113, 74));
        }
    });
    QApplication::setPalette(oldPalette);
    CConverterDlg light;
    RunModal(light, [&](CDialog&) { EXPECT_EQ(light.m_Progress.GetEmptyColour(), RGB(214, 215, 206)); });
}

// Home on a desktop whose opener cannot open the address says so, with the address to copy.
TEST_F(MainWindowTest, HomeThatCannotBeOpenedSaysWhy)
{
    const std::string opener = m_programDir + "failing-opener";
    WriteFile(opener, "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    SetShellOpener(opener);
    CConverterDlg dlg;
    RunModal(dlg, [&](CDialog&) { static_cast<CButton*>(dlg.GetDlgItem(IDC_HOME))->Click(); });
    SetShellOpener("");
    const auto boxes = m_hook.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Could not open:\n" + ReadHomePage() +
                  "\n\nThe desktop's opener (xdg-open) is missing, or no application is set up to open it.");
}
