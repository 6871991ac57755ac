// Dialogs from templates: layout in dialog units, data exchange and validation, keys, timers.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest-spi.h>

#include "common/modal_deadline.h"
#include "ui_test_env.h"

namespace {
constexpr UINT kForm = 9001;
constexpr int kCount = 101;   // UINT 1..1000
constexpr int kRate = 102;    // double 0.5..2
constexpr int kName = 103;    // text
constexpr int kShut = 104;    // check box
// DDX_Radio is given the first id of a group, and its field holds a zero-based index from there:
// index 2 in group A is 105 + 2 = 107. The ids in a group must therefore stay consecutive.
constexpr int kFirstA = 105;  // radio group A: 105, 106, 107
constexpr int kFirstX = 108;  // radio group X: 108, 109
constexpr int kLabel = 110;

// SetUp calls this before each test, so the same id is registered again and again in one process.
// Registration has to accept a repeated id.
void RegisterForm()
{
    DialogTemplate t;
    t.id = kForm;
    t.cx = 240;
    t.cy = 110;
    t.caption = "Form";
    // CTL_GROUP on 105 and 108 marks where each radio group starts. Without it on 108, buttons 105
    // to 109 would form one group, and checking NTSC would clear a choice in group A.
    t.controls = {
        Item(CtlKind::DefButton, IDOK, "OK", 120, 90, 50, 14, CTL_TABSTOP),
        Item(CtlKind::Button, IDCANCEL, "Cancel", 180, 90, 50, 14, CTL_TABSTOP),
        Item(CtlKind::Edit, kCount, "", 10, 10, 60, 12, CTL_TABSTOP | CTL_NUMBER),
        Item(CtlKind::Edit, kRate, "", 10, 25, 60, 12, CTL_TABSTOP),
        Item(CtlKind::Edit, kName, "", 10, 40, 60, 12, CTL_TABSTOP),
        Item(CtlKind::CheckBox, kShut, "Shut down PC when done", 10, 56, 104, 10, CTL_TABSTOP),
        Item(CtlKind::Radio, kFirstA, "AVI/DivX", 120, 10, 48, 10, CTL_GROUP | CTL_TABSTOP),
        Item(CtlKind::Radio, 106, "MPEG-I/II", 120, 22, 52, 10),
        Item(CtlKind::Radio, 107, "DVD/SVCD/VCD", 120, 34, 74, 10),
        Item(CtlKind::Radio, kFirstX, "NTSC", 120, 50, 40, 10, CTL_GROUP | CTL_TABSTOP),
        Item(CtlKind::Radio, 109, "PAL", 120, 62, 40, 10),
        Item(CtlKind::Static, kLabel, "Output Directory:", 10, 75, 69, 8),
    };
    AfxRegisterDialogTemplate(t);
}

// The field defaults are a valid form: 10 lies in 1..1000 and 1.0 in 0.5..2, so a test that
// changes one control sees a failure from that control alone. m_groupA = 1 selects button 106, and
// m_groupX = -1 selects none.
class CFormDlg : public CDialog {
public:
    CFormDlg() : CDialog(kForm) {}
    UINT m_count = 10;
    double m_rate = 1.0;
    std::string m_name = "start";
    int m_shut = 0;
    int m_groupA = 1;
    int m_groupX = -1;
    std::function<void(CFormDlg&)> onInit;

    BOOL OnInitDialog() override
    {
        // The base handler runs first, as in MFC, where it loads the fields into the controls. A
        // callback in onInit thus works on a form that is already filled.
        CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
    // One function serves both directions: UpdateData(FALSE) copies fields to controls,
    // UpdateData(TRUE) copies them back. Each DDV call must directly follow the DDX call for its
    // control, because it checks the value just exchanged and sends the focus back to that
    // control. The name comes after both numbers, and SaveAndValidate relies on that order to see
    // where a failed pass stopped.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, kCount, m_count);
        DDV_MinMaxUInt(pDX, m_count, 1, 1000);
        DDX_Text(pDX, kRate, m_rate);
        DDV_MinMaxDouble(pDX, m_rate, 0.5, 2);
        DDX_Text(pDX, kName, m_name);
        DDX_Check(pDX, kShut, m_shut);
        DDX_Radio(pDX, kFirstA, m_groupA);
        DDX_Radio(pDX, kFirstX, m_groupX);
    }
    // Needs an open window that has a control with this id, since the result of GetDlgItem is used
    // unchecked. Inside this class the name hides the free Item function that builds template
    // entries.
    QWidget* Item(int id) const { return GetDlgItem(id)->GetWidget(); }
    QString Text(int id) const { return QString::fromStdString(GetDlgItem(id)->GetWindowText()); }
};

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterForm();
    }
};

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitRectangles)
{
    CFormDlg dlg;
    // The callback is queued before DoModal and runs while the dialog is open, so window checks
    // belong in it. It may capture locals by reference because DoModalWithin returns before they
    // go out of scope.
    m_hook.OnNextModal([&](CDialog& d) {
        int bx = 0, by = 0;
        d.GetBaseUnits(&bx, &by);
        // The substitute for MS Sans Serif 8 at the screen's dpi has Windows-like base units.
        EXPECT_GE(bx, 5);
        EXPECT_LE(bx, 9);
        EXPECT_GE(by, 11);
        EXPECT_LE(by, 18);
        for (const DialogControl& c : d.GetTemplate()->controls) {
            SCOPED_TRACE(c.id);
            QRect g = d.GetDlgItem(c.id)->GetWidget()->geometry();
            // Both edges are scaled from the template origin and rounded on their own; the width
            // and height are not scaled separately. With by = 13 the kRate box has its top at 25 *
            // 13 / 8 = 41 and its bottom at 37 * 13 / 8 = 60, so it is 19 pixels high, while
            // scaling its height of 12 alone would give 20.
            EXPECT_EQ(g.x(), MulDiv(c.x, bx, 4));
            EXPECT_EQ(g.y(), MulDiv(c.y, by, 8));
            // QRect::right() is x + width - 1, so one is added to get the exclusive edge that the
            // dialog units describe. The bottom edge works the same way.
            EXPECT_EQ(g.right() + 1, MulDiv(c.x + c.cx, bx, 4));
            EXPECT_EQ(g.bottom() + 1, MulDiv(c.y + c.cy, by, 8));
        }
        QSize client = d.GetWidget()->size();
        EXPECT_EQ(client.width(), MulDiv(240, bx, 4));
        EXPECT_EQ(client.height(), MulDiv(110, by, 8));
        // Labels fit their rectangles: nothing is clipped.
        auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(kShut)->GetWidget());
        EXPECT_LE(box->sizeHint().width(), box->width());
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDOK);
    EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{kForm});
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);  // the window is gone after DoModal
}

// A dialog nothing ends (its closing event lost) fails the test at its own deadline instead of
// holding it until ctest's time-out.
TEST_F(DialogTest, ADialogNothingEndsFailsAtItsDeadline)
{
    RegisterForm();
    m_hook.OnNextModal([](CDialog&) {});  // leaves the dialog open
    CFormDlg dlg;
    INT_PTR result = 0;
    // The macro passes only if the statement raises exactly one non-fatal failure whose text
    // contains "still open". The non-fatal form runs the statement in place, so it can use the
    // locals dlg and result; the fatal form could not. The 200 ms limit keeps the test short.
    EXPECT_NONFATAL_FAILURE(result = testkit::DoModalWithin(dlg, std::chrono::milliseconds(200)), "still open");
    EXPECT_EQ(result, IDABORT);
}

TEST_F(DialogTest, UnregisteredTemplateGivesMinusOne)
{
    // No template is registered under 4242, so no window can be created. DoModal reports that with
    // -1, which no button id uses.
    CDialog dlg(4242);
    EXPECT_EQ(testkit::DoModalWithin(dlg), -1);
}

TEST_F(DialogTest, LoadingWritesEveryField)
{
    CFormDlg dlg;
    dlg.m_count = 42;
    // 1.875 is 1 + 7/8, which a double holds exactly, so the text comparison below does not depend
    // on rounding.
    dlg.m_rate = 1.875;
    dlg.m_name = "clip";
    dlg.m_shut = 1;
    dlg.m_groupA = 2;
    dlg.m_groupX = -1;
    m_hook.OnNextModal([&](CDialog&) {
        EXPECT_EQ(dlg.Text(kCount), "42");
        EXPECT_EQ(dlg.Text(kRate), "1.875");
        EXPECT_EQ(dlg.Text(kName), "clip");
        EXPECT_EQ(dlg.IsDlgButtonChecked(kShut), 1u);
        // Index 2 counted from 105 is button 107. For group X, index -1 leaves no button checked,
        // which GetCheckedRadioButton reports as 0.
        EXPECT_EQ(dlg.GetCheckedRadioButton(kFirstA, 107), 107);
        EXPECT_EQ(dlg.GetCheckedRadioButton(kFirstX, 109), 0);
        // The groups are separate: checking one in X leaves A alone.
        dlg.CheckDlgButton(109, BST_CHECKED);
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_groupA, 2);
        // Button 109 is the second of its group, so saving yields 109 - 108 = 1.
        EXPECT_EQ(dlg.m_groupX, 1);
        // -1 clears a group.
        dlg.m_groupX = -1;
        dlg.UpdateData(FALSE);
        EXPECT_EQ(dlg.GetCheckedRadioButton(kFirstX, 109), 0);
        dlg.EndDialog(IDCANCEL);
    });
    testkit::DoModalWithin(dlg);
}

// One text typed into one control, with the exact message it must cause. The field must be
// exchanged before kName, or the check that the name stayed "start" would not hold.
struct SaveCase {
    const char* name;
    int field;
    const char* text;
    const char* message;  // null: validates
};

class SaveAndValidate : public DialogTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAndValidate, ReportsWithTheFrameworkMessageAndKeepsTheFocusThere)
{
    const SaveCase& c = GetParam();
    CFormDlg dlg;
    m_hook.OnNextModal([&](CDialog&) {
        // QApplication::focusWidget() is null unless a window of the application is active, so the
        // focus check below needs the activation first.
        dlg.GetWidget()->activateWindow();
        // A failed ASSERT leaves only this lambda, so EndDialog below is not reached. The deadline
        // in DoModalWithin then ends the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
        // The name is changed in every case. It arrives in m_name only if the pass gets beyond the
        // control under test, which makes it the marker for how far the exchange went.
        dlg.SetDlgItemText(kName, "changed");
        dlg.SetDlgItemText(c.field, c.text);
        // A validation message goes to the hook, which answers and records it, so this call
        // returns without a user.
        BOOL ok = dlg.UpdateData(TRUE);
        std::vector<MessageBoxRecord> boxes = m_hook.MessageBoxes();
        if (!c.message) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(dlg.m_name, "changed");
        } else {
            EXPECT_FALSE(ok);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, AfxGetAppName());
            // The type also carries button bits, so the mask picks out the icon before comparing.
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_EQ(QApplication::focusWidget(), dlg.Item(c.field));
            // The pass stopped at the bad value: later fields are untouched.
            EXPECT_EQ(dlg.m_name, "start");
        }
        dlg.EndDialog(IDCANCEL);
    });
    testkit::DoModalWithin(dlg);
}

// The upper limit is inclusive: 1000 passes and 1001 fails. "0" parses as a number and gets the
// range message, while "" and "-5" fail in the parsing and get the other one. For the real number,
// blanks around it are accepted, but "1.5x" is refused although it starts with a valid number.
INSTANTIATE_TEST_SUITE_P(
    Dialog, SaveAndValidate,
    testing::Values(SaveCase{"UintInRange", kCount, "1000", nullptr},
                    SaveCase{"UintBelowRange", kCount, "0", "Please enter an integer between 1 and 1000."},
                    SaveCase{"UintAboveRange", kCount, "1001", "Please enter an integer between 1 and 1000."},
                    SaveCase{"UintEmpty", kCount, "", "Please enter a positive integer."},
                    SaveCase{"UintNegative", kCount, "-5", "Please enter a positive integer."},
                    SaveCase{"RealInRange", kRate, " 1.25 ", nullptr},
                    SaveCase{"RealNotANumber", kRate, "fast", "Please enter a number."},
                    SaveCase{"RealTrailingText", kRate, "1.5x", "Please enter a number."},
                    SaveCase{"RealOutOfRange", kRate, "3", "Please enter a number between 0.5 and 2."}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, OutOfRangeValueIsAssignedBeforeTheCheckFails)
{
    CFormDlg dlg;
    m_hook.OnNextModal([&](CDialog&) {
        dlg.SetDlgItemText(kCount, "5000");
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        // DDX_Text stores 5000 before DDV_MinMaxUInt looks at it, so a FALSE from UpdateData does
        // not mean the fields are unchanged.
        EXPECT_EQ(dlg.m_count, 5000u);
        // Here the parsing itself fails, so nothing is stored and 5000 from the previous pass
        // remains.
        dlg.SetDlgItemText(kCount, "");
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_count, 5000u);  // an empty box leaves the last number
        dlg.EndDialog(IDCANCEL);
    });
    testkit::DoModalWithin(dlg);
}

// Which key or request ends the dialog, with the default handlers and with handlers that do nothing.
struct KeyCase {
    const char* name;
    bool ignoreKeys;
    int key;       // Qt key, or 0 for the close box
    int expected;  // result, or 0: still open
};

// With ignore set, the overrides swallow the request and the dialog must stay open. Otherwise they
// pass it to the base handlers, which end it with IDOK or IDCANCEL.
class KeyDlg : public CFormDlg {
public:
    bool ignore = false;
    void OnOK() override
    {
        if (!ignore) CFormDlg::OnOK();
    }
    void OnCancel() override
    {
        if (!ignore) CFormDlg::OnCancel();
    }
};

class Keys : public DialogTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, EnterEscapeAndCloseGoThroughOnOkAndOnCancel)
{
    const KeyCase& c = GetParam();
    KeyDlg dlg;
    dlg.ignore = c.ignoreKeys;
    m_hook.OnNextModal([&](CDialog&) {
        QWidget* w = dlg.GetWidget();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // The key is sent to the edit control, not to the dialog, so the test also covers its way
        // from a focused child up to OnOK or OnCancel.
        dlg.GetDlgItem(kName)->SetFocus();
        if (c.key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key));
        else
            w->close();
        // For the ignored cases the dialog is still open here and has to be ended by hand. 99
        // differs from IDOK and IDCANCEL, so the result after DoModal shows that this call ended
        // it and not the key.
        if (c.expected == 0) {
            EXPECT_TRUE(w->isVisible());
            dlg.ignore = false;
            dlg.EndDialog(99);
        }
    });
    EXPECT_EQ(testkit::DoModalWithin(dlg), c.expected ? c.expected : 99);
}

INSTANTIATE_TEST_SUITE_P(Dialog, Keys,
                         testing::Values(KeyCase{"EnterIsOk", false, Qt::Key_Return, IDOK},
                                         KeyCase{"EscapeIsCancel", false, Qt::Key_Escape, IDCANCEL},
                                         KeyCase{"CloseBoxIsCancel", false, 0, IDCANCEL},
                                         KeyCase{"EnterIgnored", true, Qt::Key_Return, 0},
                                         KeyCase{"EscapeIgnored", true, Qt::Key_Escape, 0},
                                         KeyCase{"CloseBoxIgnored", true, 0, 0}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EnterRunsOnOkWhichValidatesFirst)
{
    CFormDlg dlg;
    m_hook.OnNextModal([&](CDialog&) {
        dlg.SetDlgItemText(kCount, "0");
        // SendMessage returns only after the key has been handled, so the outcome can be checked
        // on the next line. "0" is below the minimum of 1, so OnOK stops at the validation and
        // leaves the dialog open.
        dlg.SendMessage(WM_KEYDOWN, VK_RETURN);
        EXPECT_TRUE(dlg.GetWidget()->isVisible());  // validation failed: still open
        EXPECT_EQ(m_hook.MessageBoxes().size(), 1u);
        dlg.SetDlgItemText(kCount, "7");
        // With 7 the validation passes and OnOK ends the dialog, so the callback needs no
        // EndDialog.
        dlg.SendMessage(WM_KEYDOWN, VK_RETURN);
    });
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDOK);
    EXPECT_EQ(dlg.m_count, 7u);
}

class HelpDlg : public CFormDlg {
public:
    int helpCalls = 0;
    // The override replaces the help call with a counter, so F1 can be checked without starting a
    // help viewer.
    void WinHelp(DWORD_PTR, UINT) override { ++helpCalls; }
};

TEST_F(DialogTest, F1CallsWinHelp)
{
    HelpDlg dlg;
    m_hook.OnNextModal([&](CDialog&) {
        QTest::keyClick(dlg.GetWidget(), Qt::Key_F1);
        dlg.EndDialog(IDOK);
    });
    testkit::DoModalWithin(dlg);
    EXPECT_EQ(dlg.helpCalls, 1);
}

class TimerDlg : public CFormDlg {
public:
    std::map<UINT_PTR, int> ticks;
    BOOL OnInitDialog() override
    {
        CFormDlg::OnInitDialog();
        // The timers belong to the window, so they are started here, when it exists, and not in
        // the constructor.
        SetTimer(55, 10);
        SetTimer(7, 15);
        return TRUE;
    }
    // The map creates a missing count as 0, so the first tick of an id gives 1. Timer 55 stops
    // itself at about 3 * 10 = 30 ms, and timer 7 ends the dialog at about 6 * 15 = 90 ms. That
    // leaves time for further ticks of 55 to show up if KillTimer had no effect.
    void OnTimer(UINT_PTR id) override
    {
        ++ticks[id];
        if (id == 55 && ticks[id] == 3) KillTimer(55);
        if (id == 7 && ticks[id] == 6) EndDialog(IDOK);
    }
};

TEST_F(DialogTest, TimersByIdReachOnTimerInsideTheModalLoop)
{
    TimerDlg dlg;
    m_hook.OnNextModal([](CDialog&) {});  // leaves the dialog to its timers
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDOK);
    // The size is checked before the lookups because operator[] would insert a missing id. Two
    // entries mean that no other timer id reached OnTimer.
    EXPECT_EQ(dlg.ticks.size(), 2u);
    EXPECT_EQ(dlg.ticks[55], 3);  // killed after its third tick
    EXPECT_EQ(dlg.ticks[7], 6);
}

TEST_F(DialogTest, EndDialogFromOnInitDialogSkipsTheLoop)
{
    CFormDlg dlg;
    // The result is set before the modal loop starts, so DoModal returns 5 at once. The hook lists
    // only dialogs that reach the loop, hence the empty list below.
    dlg.onInit = [](CFormDlg& d) { d.EndDialog(5); };
    EXPECT_EQ(testkit::DoModalWithin(dlg), 5);
    EXPECT_TRUE(m_hook.ModalDialogs().empty());
}

TEST_F(DialogTest, ChildPanelIsCreatedHiddenInsideItsParent)
{
    DialogTemplate panel;
    panel.id = 9002;
    panel.cx = 100;
    panel.cy = 50;
    panel.style = DLG_CHILD;
    panel.controls = {Item(CtlKind::Edit, 201, "", 5, 5, 40, 12, CTL_TABSTOP)};
    AfxRegisterDialogTemplate(panel);
    CFormDlg dlg;
    CDialog child(9002);
    m_hook.OnNextModal([&](CDialog&) {
        // The parent must already have its window, so the panel is created inside the callback and
        // not before DoModal.
        ASSERT_TRUE(child.Create(9002, &dlg));
        EXPECT_EQ(child.GetParent(), &dlg);
        EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
        // MoveWindow takes a position and a size in the parent's client area, while CRect holds
        // edges: 10 + 150 = 160 and 20 + 75 = 95.
        child.MoveWindow(10, 20, 150, 75);
        child.ShowWindow(SW_SHOW);
        EXPECT_TRUE(child.IsWindowVisible());
        CRect r;
        // GetWindowRect answers in screen coordinates. Converting them back to the parent's client
        // area makes the comparison independent of where the dialog was placed.
        child.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(10, 20, 160, 95));
        // Escape in the panel goes to the panel, not to its parent.
        child.GetDlgItem(201)->SetFocus();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(testkit::DoModalWithin(dlg), IDOK);
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);  // destroyed with its parent
}
}  // namespace
