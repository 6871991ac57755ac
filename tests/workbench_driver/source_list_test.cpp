// The source list in the main window: Add with its probes and failure messages, dropped files,
// Remove, Up, Down, Remove All, clicks, the context menu and the Delete key, and the rules of
// the selected index.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/filedialog.h"
#include "ui/thread.h"
#include "workbench/ProgressText.h"
#include "workbench_fixture.h"

using workbench_test::FixturePath;
using workbench_test::WorkbenchTest;

namespace {

constexpr char kBusy[] = "Converting, Does not allow to operate! ";

std::string ProbeFailure(const std::string& path)
{
    return "Fail in initializing the file:\n" + path +
           "\n\nThere is no CODEC for this file or can't support it.\nPlease read FAQ in HELP or contact us";
}

class SourceListTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        WriteSettings("OutputFormat=1\n");
        m_a = FixturePath("wmv2-wmav2.wmv");
        m_b = FixturePath("wmv1-wmav1.wmv");
        m_c = FixturePath("msmpeg4.asf");
    }

    // Runs a context-menu command on `row` (-1: empty space) as the user would.
    void MenuCommand(CConverterDlg& dlg, int row, UINT command)
    {
        m_hook.AnswerPopupMenu(command);
        ClickRow(dlg, row, Qt::RightButton);
    }

    // The popup's entries as "text:enabled".
    std::vector<std::string> LastMenu() const
    {
        std::vector<std::string> entries;
        auto menus = m_hook.PopupMenus();
        if (menus.empty()) return entries;
        for (const auto& e : menus.back().entries) entries.push_back(e.text + (e.enabled ? ":on" : ":off"));
        return entries;
    }

    static int HighlightedRow(CConverterDlg& dlg)
    {
        POSITION pos = dlg.m_VideoList.GetFirstSelectedItemPosition();
        return pos ? dlg.m_VideoList.GetNextSelectedItem(pos) : -1;
    }

    // The entries' paths agree with the rows, and both are `expected`.
    void ExpectList(CConverterDlg& dlg, const std::vector<std::string>& expected, int selected)
    {
        std::vector<std::string> entries;
        for (const SourceItem& item : dlg.m_SourceList) entries.push_back(item.strSourcePath);
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(RowPaths(dlg), expected);
        EXPECT_EQ(dlg.m_nSelectedIndex, selected);
        EXPECT_EQ(HighlightedRow(dlg), selected);
    }

    void SendDrop(CConverterDlg& dlg, const std::vector<std::string>& paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
        mime.setUrls(urls);
        QPoint at = dlg.m_VideoList.GetWidget()->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.GetWidget(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.GetWidget(), &drop);
    }

    std::string m_a, m_b, m_c;
};

}  // namespace

// The list view as the window sets it up: three columns, grid lines, full-row selection, and
// the status icons in the order waiting, converting, done, failed.
TEST_F(SourceListTest, ListViewSetUp)
{
    RunWindow([&](CConverterDlg& dlg) {
        CListCtrl& view = dlg.m_VideoList;
        ASSERT_EQ(view.GetColumnCount(), 3);
        const int widths[] = {20, 435, 80};
        for (int c = 0; c < 3; ++c) EXPECT_EQ(view.GetColumnWidth(c), widths[c]) << c;
        EXPECT_EQ(view.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP),
                  LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
        EXPECT_EQ(dlg.m_StatusImageList.GetImageCount(), 4);
        int cx = 0, cy = 0;
        dlg.m_StatusImageList.GetImageSize(&cx, &cy);
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 16);
        EXPECT_EQ(dlg.m_nSelectedIndex, -1);
    });
}

// Each chosen file is probed; one that cannot be opened is named in its own message and the
// rest are still added, with their durations.
TEST_F(SourceListTest, AddProbesEveryFileAndNamesTheOnesThatFail)
{
    const std::string bad = FixturePath("text.asf");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, bad, m_b});

        ASSERT_EQ(m_hook.FileDialogs().size(), 1u);
        const FileDialogRecord dialog = m_hook.FileDialogs()[0];
        EXPECT_TRUE(dialog.open);
        EXPECT_EQ(dialog.title, "Add video files");
        EXPECT_EQ(dialog.filter, "WMV/ASF file(*.wmv,*.asf,*.asx)|*.wmv;*.asf;*.asx||");
        EXPECT_EQ(dialog.defaultExt, "");
        EXPECT_EQ(dialog.fileName, "");
        EXPECT_EQ(dialog.flags & (OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST), OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);

        EXPECT_EQ(MessageTexts(), std::vector<std::string>{ProbeFailure(bad)});
        ExpectList(dlg, {m_a, m_b}, 0);
        for (int i = 0; i < 2; ++i) {
            const SourceItem& item = dlg.m_SourceList[size_t(i)];
            EXPECT_EQ(item.nStatus, kStatusWaiting);
            EXPECT_EQ(item.nCurrentClip, 1);
            EXPECT_EQ(item.nClipCount, 1);
            EXPECT_GT(item.dDuration, 0.9);  // clips of 1.5 and 1 seconds, as the container states them
            EXPECT_LT(item.dDuration, 2.0);
            EXPECT_EQ(dlg.m_VideoList.GetItemText(i, 2), FormatDuration(item.dDuration));
            EXPECT_EQ(dlg.m_VideoList.GetItemText(i, 0), "");
            EXPECT_EQ(dlg.m_VideoList.GetItemImage(i), kStatusWaiting);
        }
        // The please-wait window is gone once the probes are done.
        EXPECT_TRUE(GetThreadWindows().empty());

        // A file chosen again is a second job; new rows go to the end, the selection stays.
        ClickRow(dlg, 1);
        AddFiles(dlg, {m_a});
        ExpectList(dlg, {m_a, m_b, m_a}, 1);
    });
}

// The selected index is -1 exactly when nothing is in the list.
TEST_F(SourceListTest, NothingAddedLeavesNoSelection)
{
    struct Case {
        const char* name;
        std::vector<std::string> chosen;  // empty: the dialog is cancelled
        size_t messages;
    };
    const Case cases[] = {
        {"cancelled", {}, 0},
        {"every probe fails", {FixturePath("text.asf"), FixturePath("truncated.wmv")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hook.Clear();
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, c.chosen);
            EXPECT_EQ(m_hook.MessageBoxes().size(), c.messages);
            ExpectList(dlg, {}, -1);
            Click(dlg, IDC_REMOVE);
            ExpectList(dlg, {}, -1);
            EXPECT_EQ(m_hook.MessageBoxes().size(), c.messages);
        });
    }
}

// Remove, Up and Down move the selection by their rules; Up on the first row and Down on the
// last do nothing.
TEST_F(SourceListTest, RemoveUpAndDownKeepTheSelectionRules)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b, m_c});
        ExpectList(dlg, {m_a, m_b, m_c}, 0);

        struct Step {
            const char* name;
            std::function<void()> act;
            std::vector<std::string> order;
            int selected;
        };
        const Step steps[] = {
            {"down", [&] { MenuCommand(dlg, 0, CSourceList::kCmdDown); }, {m_b, m_a, m_c}, 1},
            {"down again", [&] { MenuCommand(dlg, 1, CSourceList::kCmdDown); }, {m_b, m_c, m_a}, 2},
            {"down on the last row", [&] { MenuCommand(dlg, 2, CSourceList::kCmdDown); }, {m_b, m_c, m_a}, 2},
            {"up on the first row", [&] { MenuCommand(dlg, 0, CSourceList::kCmdUp); }, {m_b, m_c, m_a}, 0},
            {"up", [&] { MenuCommand(dlg, 2, CSourceList::kCmdUp); }, {m_b, m_a, m_c}, 1},
            {"remove the middle row", [&] { Click(dlg, IDC_REMOVE); }, {m_b, m_c}, 0},
            {"remove the first row", [&] { Click(dlg, IDC_REMOVE); }, {m_c}, 0},
            {"remove the last one", [&] { MenuCommand(dlg, 0, CSourceList::kCmdRemove); }, {}, -1},
            {"remove with nothing left", [&] { Click(dlg, IDC_REMOVE); }, {}, -1},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            ExpectList(dlg, step.order, step.selected);
        }
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    });
}

// The statuses, and a failed entry's reason as its row's tip, travel with their entries when
// rows move.
TEST_F(SourceListTest, MovedRowsKeepTheirStatusIcons)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b, m_c});
        dlg.m_SourceList[0].nStatus = kStatusDone;
        dlg.m_SourceListCommands.SetItemStatus(0, kStatusDone);
        dlg.m_SourceList[2].nStatus = kStatusFailed;
        dlg.m_SourceList[2].strNote = "the reason";
        dlg.m_SourceListCommands.SetItemStatus(2, kStatusFailed);
        EXPECT_EQ(RowIcons(dlg), (std::vector<int>{2, 0, 3}));
        EXPECT_EQ(HighlightedRow(dlg), 0);  // SetItemStatus re-applies the selection

        MenuCommand(dlg, 0, CSourceList::kCmdDown);
        MenuCommand(dlg, 2, CSourceList::kCmdUp);
        ExpectList(dlg, {m_b, m_c, m_a}, 1);
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{0, 3, 2}));
        EXPECT_EQ(RowIcons(dlg), (std::vector<int>{0, 3, 2}));
        std::vector<std::string> tips;
        for (int row = 0; row < 3; ++row) tips.push_back(dlg.m_VideoList.GetItemToolTip(row));
        EXPECT_EQ(tips, (std::vector<std::string>{"", "the reason", ""}));
    });
}

// The context menu greys the entries that cannot act on the row it was opened on.
constexpr char kAgainOff[] = "Convert A&gain\tCtrl+R:off";

TEST_F(SourceListTest, ContextMenuGreysWhatCannotAct)
{
    RunWindow([&](CConverterDlg& dlg) {
        struct Case {
            const char* name;
            int row;  // -1: empty space below the rows
            std::vector<std::string> entries;
            int selectedAfter;
        };
        ClickRow(dlg, -1, Qt::RightButton);
        EXPECT_EQ(LastMenu(), (std::vector<std::string>{"&Add...:on", "&Remove:off", "&UP:off", "&Down:off",
                                                        "&Remove All:off", ":on", kAgainOff}));

        AddFiles(dlg, {m_a, m_b, m_c});
        const Case cases[] = {
            {"first row",
             0,
             {"&Add...:on", "&Remove:on", "&UP:off", "&Down:on", "&Remove All:on", ":on", kAgainOff},
             0},
            {"middle row",
             1,
             {"&Add...:on", "&Remove:on", "&UP:on", "&Down:on", "&Remove All:on", ":on", kAgainOff},
             1},
            {"last row", 2, {"&Add...:on", "&Remove:on", "&UP:on", "&Down:off", "&Remove All:on", ":on", kAgainOff}, 2},
            // No row under the mouse: the previous row is shown selected again.
            {"empty space",
             -1,
             {"&Add...:on", "&Remove:off", "&UP:off", "&Down:off", "&Remove All:on", ":on", kAgainOff},
             2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ClickRow(dlg, c.row, Qt::RightButton);
            EXPECT_EQ(LastMenu(), c.entries);
            EXPECT_EQ(dlg.m_nSelectedIndex, c.selectedAfter);
            EXPECT_EQ(HighlightedRow(dlg), c.selectedAfter);
        }
        // A left click on empty space also shows the previous row again.
        ClickRow(dlg, 0);
        ClickRow(dlg, -1);
        EXPECT_EQ(dlg.m_nSelectedIndex, 0);
        EXPECT_EQ(HighlightedRow(dlg), 0);

        // "&Add..." from the menu runs Add.
        MenuCommand(dlg, 1, CSourceList::kCmdAdd);
        EXPECT_EQ(m_hook.FileDialogs().size(), 2u);
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    });
}

// "Convert Again" puts a done or failed row back to waiting, from the context menu or with
// Ctrl+R on the highlighted row; a waiting row offers nothing, and during a run it refuses.
TEST_F(SourceListTest, ConvertAgainPutsFinishedRowsBackToWaiting)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b, m_c});
        for (int i : {0, 2}) {
            dlg.m_SourceList[size_t(i)].nStatus = i == 0 ? kStatusDone : kStatusFailed;
            dlg.m_SourceListCommands.SetItemStatus(i, dlg.m_SourceList[size_t(i)].nStatus);
        }
        m_hook.Clear();
        ClickRow(dlg, 1, Qt::RightButton);  // a waiting row: greyed
        EXPECT_EQ(LastMenu().back(), kAgainOff);
        m_hook.AnswerPopupMenu(CSourceList::kCmdReset);
        ClickRow(dlg, 0, Qt::RightButton);
        EXPECT_EQ(LastMenu().back(), "Convert A&gain\tCtrl+R:on");
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusWaiting, kStatusWaiting, kStatusFailed}));
        EXPECT_EQ(RowIcons(dlg), (std::vector<int>{kStatusWaiting, kStatusWaiting, kStatusFailed}));

        QWidget* view = dlg.m_VideoList.GetWidget();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        dlg.m_bConverting = 1;
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{kBusy});
        EXPECT_EQ(Statuses(dlg)[2], kStatusFailed);
        dlg.m_bConverting = 0;
        QTest::keyClick(view, Qt::Key_R);  // without Ctrl: nothing
        EXPECT_EQ(Statuses(dlg)[2], kStatusFailed);
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(Statuses(dlg), (std::vector<int>(3, kStatusWaiting)));
        EXPECT_EQ(RowIcons(dlg), (std::vector<int>(3, kStatusWaiting)));
        EXPECT_EQ(dlg.m_nSelectedIndex, 2);
    });
}

// Delete removes the highlighted row (the arrow keys move it), once the user confirms; Cancel
// keeps the list.
TEST_F(SourceListTest, DeleteKeyRemovesTheHighlightedRowAfterAsking)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b, m_c});
        ClickRow(dlg, 1);
        QWidget* view = dlg.m_VideoList.GetWidget();
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(HighlightedRow(dlg), 2);
        m_hook.Clear();
        m_hook.AnswerMessageBox(IDCANCEL);
        QTest::keyClick(view, Qt::Key_Delete);
        ExpectList(dlg, {m_a, m_b, m_c}, 2);
        m_hook.AnswerMessageBox(IDOK);
        QTest::keyClick(view, Qt::Key_Delete);
        ExpectList(dlg, {m_a, m_b}, 1);
        const auto boxes = m_hook.MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        for (const MessageBoxRecord& box : boxes) {
            EXPECT_EQ(box.text, CSourceList::kMsgRemoveOne + m_c);
            EXPECT_EQ(box.type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    });
}

// Tab walks the window as it reads: toolbar, list, folder button, the format radio, the
// shown panel's controls, then the progress area (Stop is disabled) and the check box; the
// toolbar buttons show which one has the focus.
TEST_F(SourceListTest, TabOrderFollowsTheWindow)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a});
        QWidget* window = dlg.GetWidget();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        dlg.GetDlgItem(IDC_ADD)->GetWidget()->setFocus();
        std::vector<std::string> order;
        CWnd* panel = dlg.GetPanel(dlg.m_nFormatIndex);
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            std::string name;
            for (int id : {IDC_ADD, IDC_EXIT, IDC_VIDEOLIST, IDC_BROWSE, IDC_RADIO_AVI, IDC_SHUTPC})
                if (dlg.GetDlgItem(id)->GetWidget() == focus) name = std::to_string(id);
            if (name.empty() && panel->GetWidget()->isAncestorOf(focus)) name = "panel";
            if (!name.empty() && (order.empty() || order.back() != name)) order.push_back(name);
            if (name == std::to_string(IDC_SHUTPC)) break;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        const std::vector<std::string> expected = {std::to_string(IDC_ADD),       std::to_string(IDC_EXIT),
                                                   std::to_string(IDC_VIDEOLIST), std::to_string(IDC_BROWSE),
                                                   std::to_string(IDC_RADIO_AVI), "panel",
                                                   std::to_string(IDC_SHUTPC)};
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(dlg.m_btnAdd.GetFlatFocus());
    });
}

// A pick of many files, far more names than 1024 characters hold, adds every one of them.
TEST_F(SourceListTest, AddTakesAPickOfManyFiles)
{
    RunWindow([&](CConverterDlg& dlg) {
        std::vector<std::string> many;
        for (int i = 0; i < 30; ++i) {
            const std::string copy =
                m_programDir + "a holiday film with a long name number " + std::to_string(i) + ".wmv";
            std::filesystem::copy_file(m_a, copy);
            many.push_back(copy);
        }
        size_t characters = 0;
        for (const std::string& path : many) characters += path.size() + 1;
        ASSERT_GT(characters, 1024u);
        AddFiles(dlg, many);
        EXPECT_EQ(RowPaths(dlg), many);
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
    });
}

TEST_F(SourceListTest, RemoveAllAsksFirst)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b});
        ClickRow(dlg, 1);
        m_hook.AnswerMessageBox(IDCANCEL);
        MenuCommand(dlg, 1, CSourceList::kCmdRemoveAll);
        ExpectList(dlg, {m_a, m_b}, 1);

        m_hook.AnswerMessageBox(IDOK);
        MenuCommand(dlg, 1, CSourceList::kCmdRemoveAll);
        ExpectList(dlg, {}, -1);

        const auto boxes = m_hook.MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        for (const MessageBoxRecord& box : boxes) {
            EXPECT_EQ(box.text, "Remove all source files?  ");
            EXPECT_EQ(box.type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    });
}

// While a run is in progress every command that would disturb it refuses with one message;
// clicks and the context menu are ignored.
TEST_F(SourceListTest, CommandsRefuseWhileConverting)
{
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {m_a, m_b});
        m_hook.Clear();
        dlg.m_bConverting = 1;

        struct Case {
            const char* name;
            std::function<void()> act;
        };
        const Case cases[] = {
            {"Add", [&] { Click(dlg, IDC_ADD); }},
            {"Remove", [&] { Click(dlg, IDC_REMOVE); }},
            {"Delete key", [&] { QTest::keyClick(dlg.m_VideoList.GetWidget(), Qt::Key_Delete); }},
            {"Browse", [&] { Click(dlg, IDC_BROWSE); }},
            {"Convert", [&] { Click(dlg, IDC_CONVERT); }},
            {"drop", [&] { SendDrop(dlg, {m_c}); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_hook.Clear();
            c.act();
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{kBusy});
            EXPECT_TRUE(m_hook.FileDialogs().empty());
            EXPECT_TRUE(m_hook.FolderBrowsers().empty());
            ExpectList(dlg, {m_a, m_b}, 0);
        }
        m_hook.Clear();
        ClickRow(dlg, 1);
        ClickRow(dlg, 1, Qt::RightButton);
        EXPECT_EQ(dlg.m_nSelectedIndex, 0);
        EXPECT_TRUE(m_hook.PopupMenus().empty());
        EXPECT_TRUE(m_hook.MessageBoxes().empty());
        dlg.m_bConverting = 0;
    });
}

// Files dropped on the window take Add's way; files of other kinds are named in one message.
TEST_F(SourceListTest, DroppedFilesAreProbedLikeAddedOnes)
{
    EXPECT_TRUE(CSourceList::IsSourceFileName("/x/a.WMV"));
    EXPECT_TRUE(CSourceList::IsSourceFileName("/x/a.asx"));
    EXPECT_FALSE(CSourceList::IsSourceFileName("/x.wmv/a"));
    EXPECT_FALSE(CSourceList::IsSourceFileName("/x/a.wmv.txt"));

    const std::string bad = FixturePath("text.asf");
    const std::string notes = m_programDir + "notes.txt";
    const std::string movie = m_programDir + "movie.mp4";
    program_test::WriteFile(notes, "notes");
    program_test::WriteFile(movie, "movie");
    RunWindow([&](CConverterDlg& dlg) {
        SendDrop(dlg, {m_a, notes, bad, movie, m_c});
        EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                      "These files are not WMV/ASF files and were not added:\n" + notes + "\n" + movie,
                                      ProbeFailure(bad)}));
        ExpectList(dlg, {m_a, m_c}, 0);

        m_hook.Clear();
        SendDrop(dlg, {notes});
        EXPECT_EQ(MessageTexts().size(), 1u);
        ExpectList(dlg, {m_a, m_c}, 0);
    });
}
