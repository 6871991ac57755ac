// Control wrappers and the message map: commands, notifications and scroll messages reach
// their handlers from user actions, never from the program's own changes.
#include <QComboBox>
#include <QSlider>
#include <QTableWidget>

#include "common/modal_deadline.h"
#include "ui_test_env.h"

namespace {
// Opens a panel with one control of each kind and checks the wrappers and the message map from
// inside its modal loop. Handlers append a short text to the dialog's log, so comparing the log
// shows which notifications arrived, in what order and with what state. Tests change controls
// either through the wrappers, which should leave the log empty except for the edit, or through
// simulated mouse and key input, which should fill it. Menu choices are answered in advance
// through the hook and arrive as ordinary commands.
constexpr UINT kPanel = 9010;
constexpr int kButton = 301;
constexpr int kEdit = 302;
constexpr int kCombo = 303;
constexpr int kSlider = 304;
constexpr int kList = 305;
constexpr int kProgress = 306;
constexpr int kListBox = 307;

// Has to run before a CPanelDlg is opened, since the dialog finds its template by the id kPanel.
void RegisterPanel()
{
    DialogTemplate t;
    t.id = kPanel;
    t.cx = 300;
    t.cy = 200;
    t.controls = {
        Item(CtlKind::Button, kButton, "&Add", 5, 5, 42, 14, CTL_TABSTOP),
        Item(CtlKind::Edit, kEdit, "", 55, 5, 60, 12, CTL_TABSTOP),
        Item(CtlKind::ComboBox, kCombo, "", 5, 25, 100, 60, CTL_TABSTOP | CTL_VSCROLL),
        Item(CtlKind::Slider, kSlider, "", 110, 25, 100, 15, CTL_TABSTOP | CTL_TICKS),
        Item(CtlKind::ListView, kList, "", 5, 45, 290, 85, CTL_TABSTOP),
        Item(CtlKind::Progress, kProgress, "", 5, 135, 200, 10),
        Item(CtlKind::ListBox, kListBox, "", 5, 150, 100, 40, CTL_TABSTOP),
    };
    AfxRegisterDialogTemplate(t);
}

// Panel whose handlers only write to log. The wrapper members are attached to their controls by
// DoDataExchange, so they are usable once the dialog is open, not before.
class CPanelDlg : public CDialog {
public:
    CPanelDlg() : CDialog(kPanel) {}
    std::vector<std::string> log;
    CListCtrl m_list;
    CComboBox m_combo;
    CSliderCtrl m_slider;
    CProgressCtrl m_progress;
    CListBox m_listBox;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kCombo, m_combo);
        DDX_Control(pDX, kSlider, m_slider);
        DDX_Control(pDX, kProgress, m_progress);
        DDX_Control(pDX, kListBox, m_listBox);
    }
    const MessageMap* GetMessageMap() const override
    {
        // Starts from a copy of the base map and is built once for all instances. An entry without
        // a notification code takes the plain command; 32771 is no control of the panel but the id
        // of a menu entry.
        static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                          .Command(kButton, &CPanelDlg::OnAdd)
                                          .Command(kEdit, EN_CHANGE, &CPanelDlg::OnEditChange)
                                          .Command(kCombo, CBN_SELCHANGE, &CPanelDlg::OnComboChange)
                                          .Command(32771, &CPanelDlg::OnMenuAdd)
                                          .Notify(kList, NM_CLICK, &CPanelDlg::OnClickList)
                                          .Notify(kList, NM_RCLICK, &CPanelDlg::OnRClickList)
                                          .Notify(kList, LVN_KEYDOWN, &CPanelDlg::OnKeyList)
                                          .Message(WM_APP + 1, &CPanelDlg::OnPosted);
        return &map;
    }
    void OnAdd() { log.push_back("add"); }
    void OnEditChange() { log.push_back("edit:" + GetWindowTextOf(kEdit)); }
    void OnComboChange() { log.push_back("combo:" + std::to_string(m_combo.GetCurSel())); }
    void OnMenuAdd() { log.push_back("menu add"); }
    void OnClickList(NMHDR* hdr, LRESULT* result)
    {
        // Reads the selection while the notification is handled, so the list must have updated it
        // before it notifies. A click on row 1 logs "click:1:305", 305 being kList.
        log.push_back("click:" + std::to_string(m_list.GetNextItem(-1, LVNI_SELECTED)) + ":" +
                      std::to_string(hdr->idFrom));
        *result = 0;
    }
    void OnRClickList(NMHDR*, LRESULT*)
    {
        log.push_back("rclick:" + std::to_string(m_list.GetNextItem(-1, LVNI_SELECTED)));
    }
    void OnKeyList(NMHDR* hdr, LRESULT*)
    {
        // The notification header is the first member of NMLVKEYDOWN, so for LVN_KEYDOWN the
        // pointer can be cast to the larger structure to get the key.
        log.push_back("key:" + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey));
    }
    LRESULT OnPosted(WPARAM wp, LPARAM)
    {
        log.push_back("posted:" + std::to_string(wp));
        return 0;
    }
    void OnHScroll(UINT, UINT pos, CWnd* bar) override
    {
        // Scroll messages of all bars arrive here, and bar may be null, so the sender is checked
        // first. The position is read from the slider itself, not from the message.
        if (bar && bar->GetDlgCtrlID() == kSlider) log.push_back("scroll:" + std::to_string(m_slider.GetPos()));
    }
    std::string GetWindowTextOf(int id)
    {
        std::string t;
        GetDlgItemText(id, t);
        return t;
    }
};

class ControlsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterPanel();
    }
    // Runs `body` inside the panel's modal loop.
    void Run(const std::function<void(CPanelDlg&)>& body)
    {
        CPanelDlg dlg;
        // The hook is set before the dialog opens and runs the body in its modal loop. EndDialog
        // after the body is what lets DoModalWithin return.
        m_hook.OnNextModal([&](CDialog&) {
            body(dlg);
            dlg.EndDialog(IDOK);
        });
        testkit::DoModalWithin(dlg);
    }
};

TEST_F(ControlsTest, UserActionsNotifyAndProgramChangesDoNot)
{
    Run([](CPanelDlg& dlg) {
        dlg.m_combo.AddString("Original");
        dlg.m_combo.AddString("320x240");
        EXPECT_EQ(dlg.m_combo.GetCurSel(), CB_ERR);  // adding selects nothing
        dlg.m_combo.SetCurSel(1);
        dlg.m_slider.SetRange(0, 100);
        dlg.m_slider.SetPos(37);
        // The only logged entry of this block; the combo and slider changes above must leave no
        // trace.
        dlg.SetDlgItemText(kEdit, "a");  // an edit reports every change, as EN_CHANGE does
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"edit:a"}));
        dlg.log.clear();

        // A real mouse click and a programmed Click() each run the command handler, which gives
        // the two "add" entries.
        QTest::mouseClick(dlg.GetDlgItem(kButton)->GetWidget(), Qt::LeftButton);
        static_cast<CButton*>(dlg.GetDlgItem(kButton))->Click();
        auto* combo = qobject_cast<QComboBox*>(dlg.m_combo.GetWidget());
        combo->setFocus();
        // Up moves the selection from 1 to 0, and Right moves the slider from 37 to 38. The
        // control needs the focus first, or the key would not act on it as a user's would.
        QTest::keyClick(combo, Qt::Key_Up);
        auto* slider = qobject_cast<QSlider*>(dlg.m_slider.GetWidget());
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        // A posted message waits in the queue, so the fifth entry appears only once the loop is
        // pumped. The wait is bounded and its result checked.
        dlg.PostMessage(WM_APP + 1, 9);
        EXPECT_TRUE(PumpUntil([&] { return dlg.log.size() >= 5; }));
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"add", "add", "combo:0", "scroll:38", "posted:9"}));
    });
}

TEST_F(ControlsTest, ListViewRowsColumnsImagesAndSelection)
{
    Run([](CPanelDlg& dlg) {
        CListCtrl& list = dlg.m_list;
        EXPECT_EQ(list.InsertColumn(0, "Status", LVCFMT_LEFT, 50), 0);
        EXPECT_EQ(list.InsertColumn(1, "Source", LVCFMT_LEFT, 250), 1);
        EXPECT_EQ(list.InsertColumn(2, "Duration", LVCFMT_LEFT, 70), 2);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        for (int i = 0; i < 3; ++i) {
            // InsertItem returns the index of the new row. Its own text stays empty, as column 0
            // shows an image; the path goes into column 1.
            EXPECT_EQ(list.InsertItem(i, "", 0), i);
            list.SetItemText(i, 1, "/clips/" + std::to_string(i) + ".wmv");
        }
        // Deleting and re-inserting at the same index keeps the order.
        std::string path = list.GetItemText(1, 1);
        // Re-inserting at 1 puts the row between 0 and 2 again, now with image 2 instead of 0, so
        // the image check proves that it is the new row.
        list.DeleteItem(1);
        EXPECT_EQ(list.InsertItem(1, "", 2), 1);
        list.SetItemText(1, 1, path);
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(1, 1), "/clips/1.wmv");
        EXPECT_EQ(list.GetItemImage(1), 2);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
        // Selection and focus are separate: selecting row 0 takes the selection from row 2, but
        // the focus stays on row 2.
        list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // single selection: replaces
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
        EXPECT_EQ(list.GetSelectedCount(), 1u);
        EXPECT_EQ(list.GetItemState(2, LVIS_FOCUSED), LVIS_FOCUSED);
        EXPECT_TRUE(list.EnsureVisible(2, FALSE));
        EXPECT_TRUE(dlg.log.empty());  // program changes notify nobody
        list.DeleteAllItems();
        EXPECT_EQ(list.GetItemCount(), 0);
    });
}

TEST_F(ControlsTest, ListViewClicksAndKeysReachTheNotifyHandlers)
{
    Run([](CPanelDlg& dlg) {
        CListCtrl& list = dlg.m_list;
        list.InsertColumn(0, "Status", LVCFMT_LEFT, 50);
        list.InsertColumn(1, "Source", LVCFMT_LEFT, 250);
        list.InsertItem(0, "", 0);
        list.InsertItem(1, "", 0);
        auto* view = qobject_cast<QTableWidget*>(list.GetWidget());
        // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the
        // view itself.
        QRect row1 = view->visualRect(view->model()->index(1, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1.center());
        // Empty space below the rows: no row stays selected.
        QPoint empty(10, view->viewport()->height() - 3);
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, empty);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        // 46 is the virtual key code of Delete. The right click logs -1 because it cleared the
        // selection made by the first click.
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"click:1:" + std::to_string(kList), "rclick:-1", "key:46"}));
    });
}

TEST_F(ControlsTest, PopupMenuEntriesAreRecordedAndTheChoiceIsACommand)
{
    MenuTemplate menu;
    menu.id = 140;
    // The popup itself has no command id; it is reached by its position in the bar, 0.
    MenuItemTemplate popup = MenuEntry("VideoList", 0, MF_POPUP);
    popup.items = {MenuEntry("&Add...", 32771), MenuEntry("&Remove", 32772), MenuEntry("", 0, MF_SEPARATOR),
                   MenuEntry("&Remove All", 32775)};
    menu.items = {popup};
    AfxRegisterMenu(menu);
    // Prepared before the menu opens, so that TrackPopupMenu gets its choice without a user.
    m_hook.AnswerPopupMenu(32771);
    Run([](CPanelDlg& dlg) {
        CMenu bar;
        ASSERT_TRUE(bar.LoadMenu(140));
        CMenu* popup = bar.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        // The return value is the state before the change, hence MF_ENABLED although the entry is
        // now grayed.
        EXPECT_EQ(popup->EnableMenuItem(32772, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
        // The dialog is passed as owner, so the chosen 32771 reaches its message map and runs
        // OnMenuAdd.
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 100, 100, &dlg);
        EXPECT_EQ(dlg.log, std::vector<std::string>{"menu add"});
    });
    std::vector<PopupMenuRecord> shown = m_hook.PopupMenus();
    ASSERT_EQ(shown.size(), 1u);
    // The separator counts as an entry, so four are recorded, in menu order.
    ASSERT_EQ(shown[0].entries.size(), 4u);
    EXPECT_EQ(shown[0].entries[0].text, "&Add...");
    EXPECT_TRUE(shown[0].entries[0].enabled);
    EXPECT_FALSE(shown[0].entries[1].enabled);
    EXPECT_TRUE(shown[0].entries[2].separator);
}

TEST_F(ControlsTest, ProgressSliderComboAndListBoxKeepTheirValues)
{
    Run([](CPanelDlg& dlg) {
        dlg.m_progress.SetRange(0, 10);
        // SetPos returns the previous position: 0 first, then 4. The 11 is beyond the range and is
        // stored as 10.
        EXPECT_EQ(dlg.m_progress.SetPos(4), 0);
        EXPECT_EQ(dlg.m_progress.SetPos(11), 4);
        EXPECT_EQ(dlg.m_progress.GetPos(), 10);  // clamped
        dlg.m_slider.SetRange(0, 100);
        dlg.m_slider.SetTicFreq(10);
        // The slider clamps in the same way: 150 becomes 100.
        dlg.m_slider.SetPos(150);
        EXPECT_EQ(dlg.m_slider.GetPos(), 100);
        dlg.m_combo.AddString("a");
        dlg.m_combo.AddString("b");
        // Only indexes 0 and 1 exist, so 5 is refused and nothing is selected afterwards.
        EXPECT_EQ(dlg.m_combo.SetCurSel(5), CB_ERR);
        EXPECT_EQ(dlg.m_combo.GetCurSel(), CB_ERR);
        std::string text;
        EXPECT_EQ(dlg.m_combo.GetLBText(1, text), 1);
        EXPECT_EQ(text, "b");
        // -1 searches from the start. The match is on the whole string but ignores case, so "B"
        // finds "b" at index 1.
        EXPECT_EQ(dlg.m_combo.FindStringExact(-1, "B"), 1);
        dlg.m_combo.ResetContent();
        EXPECT_EQ(dlg.m_combo.GetCount(), 0);
        dlg.m_listBox.AddString("x");
        dlg.m_listBox.AddString("y");
        dlg.m_listBox.SetCurSel(1);
        EXPECT_EQ(dlg.m_listBox.GetCurSel(), 1);
        // None of the changes above, not even ResetContent or the list box selection, may have
        // called a handler.
        EXPECT_TRUE(dlg.log.empty());
    });
}

TEST_F(ControlsTest, HandleMapsBackToItsWindowAsAnInteger)
{
    Run([](CPanelDlg& dlg) {
        // The handle makes the trip through a LONG, so it has to fit into that type and still lead
        // back to its window.
        LONG handle = HandleToLong(dlg.GetSafeHwnd());
        EXPECT_NE(handle, 0);
        EXPECT_EQ(CWndFromLong(handle), &dlg);
        // The lookup gives the very wrapper object attached by DDX_Control, not a second one for
        // the same window.
        EXPECT_EQ(CWnd::FromHandle(dlg.m_list.GetSafeHwnd()), &dlg.m_list);
        EXPECT_EQ(dlg.m_list.GetParent(), &dlg);
    });
}
}  // namespace
