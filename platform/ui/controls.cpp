// Wrappers of buttons, edits, statics, combo boxes, list boxes, progress bars and sliders.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/detail/ui_internal.h"

// Carries out the calls of the control wrappers on Qt widgets. MakeItemWrapper picks the wrapper
// class for a control kind; the wrapper then casts its widget to the Qt type it needs and falls
// back to an error code, a default value or no action when the cast fails. Changes made by the
// program to lists, combo boxes and sliders block the widget's signals, so they are not taken for
// user input. Values Qt has no place for, such as icon handles and the progress step, are kept as
// widget properties and so live as long as the widget, not the wrapper.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

std::unique_ptr<CWnd> MakeItemWrapper(CtlKind kind)
{
    // Group boxes count as buttons and icons as statics, as in the Windows control classes. A kind
    // not listed gets a plain CWnd, which still offers the general window calls.
    switch (kind) {
        case CtlKind::Button:
        case CtlKind::DefButton:
        case CtlKind::CheckBox:
        case CtlKind::Radio:
        case CtlKind::GroupBox:
            return std::make_unique<CButton>();
        case CtlKind::Edit:
            return std::make_unique<CEdit>();
        case CtlKind::Static:
        case CtlKind::Icon:
            return std::make_unique<CStatic>();
        case CtlKind::ComboBox:
            return std::make_unique<CComboBox>();
        case CtlKind::ListBox:
            return std::make_unique<CListBox>();
        case CtlKind::ListView:
            return std::make_unique<CListCtrl>();
        case CtlKind::Progress:
            return std::make_unique<CProgressCtrl>();
        case CtlKind::Slider:
            return std::make_unique<CSliderCtrl>();
        default:
            return std::make_unique<CWnd>();
    }
}

// Sets a radio button inside its exclusive group (which refuses to clear the checked one).
static void SetRadioChecked(QRadioButton* radio, bool checked)
{
    // Exclusivity is lifted just long enough to clear the button. Turning it on again does not
    // check another one, so the group may end with no choice at all.
    QButtonGroup* group = radio->group();
    if (!checked && group && group->exclusive()) {
        group->setExclusive(false);
        radio->setChecked(false);
        group->setExclusive(true);
    } else {
        radio->setChecked(checked);
    }
}

// Handles the button messages that CButton's own methods also go through, so a sent message and a
// method call act alike. Other messages, and widgets that are not buttons, give 0.
LRESULT ButtonMessage(CWnd& wnd, UINT msg, WPARAM wParam)
{
    auto* button = qobject_cast<QAbstractButton*>(wnd.GetWidget());
    if (!button) return 0;
    switch (msg) {
        case BM_CLICK:
            // click() acts like a user's click and emits clicked, unlike setChecked below, which
            // emits only toggled.
            if (button->isEnabled()) button->click();
            return 0;
        // There is no third state: a nonzero value means checked, so setting 2 reads back as
        // BST_CHECKED. Push buttons that are not checkable ignore the message.
        case BM_SETCHECK:
            if (auto* radio = qobject_cast<QRadioButton*>(button))
                SetRadioChecked(radio, wParam != 0);
            else if (button->isCheckable())
                button->setChecked(wParam != 0);
            return 0;
        case BM_GETCHECK:
            return button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        default:
            return 0;
    }
}

// --- CButton ------------------------------------------------------------------------------

void CButton::SetCheck(int check)
{
    ButtonMessage(*this, BM_SETCHECK, static_cast<WPARAM>(check));
}
int CButton::GetCheck() const
{
    return static_cast<int>(ButtonMessage(const_cast<CButton&>(*this), BM_GETCHECK, 0));
}

// Returns the previous handle so that the caller can restore or release it. The property stores
// only the handle's numeric value and does not keep the icon alive.
HICON CButton::SetIcon(HICON icon)
{
    HICON old = GetIcon();
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) {
        button->setIcon(IconOf(icon));
        if (icon) button->setIconSize(QSize(icon->size, icon->size));
        button->setProperty("morvane_icon", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(icon)));
    }
    return old;
}

HICON CButton::GetIcon() const
{
    // A widget that was never given an icon has no such property; the empty variant converts to 0
    // and so to a null handle.
    QWidget* w = GetWidget();
    return w ? reinterpret_cast<HICON>(w->property("morvane_icon").value<quintptr>()) : nullptr;
}

// Tells only default from ordinary: whatever is not a default QPushButton, even a missing widget,
// reads as BS_PUSHBUTTON.
UINT CButton::GetButtonStyle() const
{
    auto* b = qobject_cast<QPushButton*>(GetWidget());
    return b && b->isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    if (auto* b = qobject_cast<QPushButton*>(GetWidget())) {
        // Only the type bits are compared; the other style bits in the argument have no effect.
        b->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (redraw) b->update();
    }
}

void CButton::Click()
{
    ButtonMessage(*this, BM_CLICK, 0);
}

// --- CEdit --------------------------------------------------------------------------------

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    if (!e) return FALSE;
    e->setReadOnly(readOnly != FALSE);
    return TRUE;
}

void CEdit::LimitText(int maxChars)
{
    // Zero or less restores 32767, QLineEdit's own default limit. Qt cuts text that is already
    // longer than the new limit.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) e->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

// Positions count UTF-16 units of the Qt text, not bytes of the UTF-8 strings used elsewhere in
// this class. A negative start removes the selection, and a negative or too large end means the
// end of the text: (0, -1) on "hello" selects all five. An end before start gives a negative
// length, which Qt selects backwards.
void CEdit::SetSel(int start, int end, BOOL)
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    if (!e) return;
    int len = static_cast<int>(e->text().size());
    if (start < 0) {
        e->deselect();
        return;
    }
    if (end < 0 || end > len) end = len;
    e->setSelection(start, end - start);
}

void CEdit::ReplaceSel(const std::string& text)
{
    // insert() replaces the selected text, or inserts at the cursor when nothing is selected.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) e->insert(QString::fromStdString(text));
}

// --- CStatic ------------------------------------------------------------------------------

HICON CStatic::SetIcon(HICON icon)
{
    HICON old = GetIcon();
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
        // A QLabel shows either a pixmap or text, so setting an icon removes the text, and clear()
        // with a null icon leaves the label empty.
        if (icon)
            label->setPixmap(IconOf(icon).pixmap(icon->size, icon->size));
        else
            label->clear();
        label->setProperty("morvane_icon", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(icon)));
    }
    return old;
}

HICON CStatic::GetIcon() const
{
    QWidget* w = GetWidget();
    return w ? reinterpret_cast<HICON>(w->property("morvane_icon").value<quintptr>()) : nullptr;
}

// --- CComboBox ----------------------------------------------------------------------------

namespace {
// Null when the wrapper has no widget or one of another type; the callers below turn that into
// their failure value.
QComboBox* Combo(const CWnd* w)
{
    return qobject_cast<QComboBox*>(w->GetWidget());
}
QListWidget* List(const CWnd* w)
{
    return qobject_cast<QListWidget*>(w->GetWidget());
}
}  // namespace

int CComboBox::AddString(const std::string& text)
{
    return InsertString(-1, text);
}

// A negative index or one past the end appends. The result is the position actually used.
int CComboBox::InsertString(int index, const std::string& text)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    // Qt selects the first item added to an empty combo box and may report the change; the block
    // keeps that quiet until the selection is restored.
    QSignalBlocker block(c);
    int count = c->count();
    if (index < 0 || index > count) index = count;
    int current = c->currentIndex();
    c->insertItem(index, QString::fromStdString(text));
    // A new entry never becomes the selection by itself.
    c->setCurrentIndex(current < 0 ? -1 : (current >= index ? current + 1 : current));
    return index;
}

// Deleting the selected entry leaves nothing selected, where Qt would move on to a neighbour. With
// entry 3 selected, deleting entry 1 makes the selection 2, the same entry as before. The result
// is the number of entries left.
int CComboBox::DeleteString(int index)
{
    QComboBox* c = Combo(this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    QSignalBlocker block(c);
    int current = c->currentIndex();
    c->removeItem(index);
    c->setCurrentIndex(current == index ? -1 : (current > index ? current - 1 : current));
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = Combo(this)) {
        QSignalBlocker block(c);
        c->clear();
    }
}

// A negative index clears the selection and still returns CB_ERR, so that result does not always
// mean the call had no effect.
int CComboBox::SetCurSel(int index)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    QSignalBlocker block(c);
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = Combo(this);
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::GetCount() const
{
    QComboBox* c = Combo(this);
    return c ? c->count() : CB_ERR;
}

// The result is the length in UTF-8 bytes, so a single "é" counts as 2. On failure the caller's
// string is left untouched.
int CComboBox::GetLBText(int index, std::string& text) const
{
    QComboBox* c = Combo(this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    text = c->itemText(index).toStdString();
    return static_cast<int>(text.size());
}

int CComboBox::GetLBTextLen(int index) const
{
    std::string text;
    return GetLBText(index, text);
}

// Compares whole entries without regard to case and searches in a circle, ending with startAfter
// itself. With three entries, -1 tries 0, 1, 2 and 1 tries 2, 0, 1. An empty box skips the loop,
// so the remainder is never taken by zero.
int CComboBox::FindStringExact(int startAfter, const std::string& text) const
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    QString t = QString::fromStdString(text);
    int n = c->count();
    for (int k = 1; k <= n; ++k) {
        int i = (startAfter + k) % n;
        if (i < 0) i += n;
        if (c->itemText(i).compare(t, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    QComboBox* c = Combo(this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    c->setItemData(index, QVariant::fromValue<quintptr>(data));
    return 0;
}

// An entry without data gives 0. The error value is CB_ERR widened to DWORD_PTR, so an entry
// storing that same number cannot be told from a failure.
DWORD_PTR CComboBox::GetItemData(int index) const
{
    QComboBox* c = Combo(this);
    if (!c || index < 0 || index >= c->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return c->itemData(index).value<quintptr>();
}

int CComboBox::SetDroppedWidth(int width)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    // This is a lower bound for the list's width, not a fixed width; Qt may still make the popup
    // wider.
    c->view()->setMinimumWidth(width);
    return width;
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* c = Combo(this);
    return c && c->view()->isVisible() ? TRUE : FALSE;
}

void CComboBox::ShowDropDown(BOOL show)
{
    if (QComboBox* c = Combo(this)) {
        if (show)
            c->showPopup();
        else
            c->hidePopup();
    }
}

// --- CListBox -----------------------------------------------------------------------------

int CListBox::AddString(const std::string& text)
{
    return InsertString(-1, text);
}

// Unlike the combo box, no selection has to be restored here: the list's selection model moves
// with its items when one is inserted above them.
int CListBox::InsertString(int index, const std::string& text)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    QSignalBlocker block(l);
    int count = l->count();
    if (index < 0 || index > count) index = count;
    l->insertItem(index, QString::fromStdString(text));
    return index;
}

int CListBox::DeleteString(int index)
{
    QListWidget* l = List(this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    QSignalBlocker block(l);
    // takeItem only detaches the item and hands over ownership, so it must be deleted here.
    delete l->takeItem(index);
    return l->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* l = List(this)) {
        QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::SetCurSel(int index)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    QSignalBlocker block(l);
    if (index < 0 || index >= l->count()) {
        // The current row and the selection are separate in Qt, so both are cleared.
        l->setCurrentRow(-1);
        l->clearSelection();
        return LB_ERR;
    }
    l->setCurrentRow(index);
    return index;
}

int CListBox::GetCurSel() const
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    // Reads the selection rather than the current row, because a row can have the focus without
    // being selected. With several rows selected, the first one reported by the model is returned.
    auto rows = l->selectionModel() ? l->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? LB_ERR : rows.first().row();
}

int CListBox::GetCount() const
{
    QListWidget* l = List(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetText(int index, std::string& text) const
{
    QListWidget* l = List(this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    text = l->item(index)->text().toStdString();
    return static_cast<int>(text.size());
}

int CListBox::GetTextLen(int index) const
{
    std::string text;
    return GetText(index, text);
}

// Qt gives the rectangle relative to the viewport; adding the viewport's position makes it
// relative to the list box, frame included. The right and bottom edges are exclusive as in RECT,
// hence left plus width: QRect::right() would be one pixel short.
int CListBox::GetItemRect(int index, RECT* rect) const
{
    QListWidget* l = List(this);
    if (!l || !rect || index < 0 || index >= l->count()) return LB_ERR;
    QRect r = l->visualItemRect(l->item(index));
    r.translate(l->viewport()->pos());
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return 0;
}

// The point is relative to the list box, the reverse of the shift in GetItemRect. When no item
// lies there, outside stays TRUE and the last index is returned, or 0 for an empty list, so
// callers must check outside before using the index.
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    QListWidget* l = List(this);
    outside = TRUE;
    if (!l) return 0;
    QPoint p = QPoint(point.x, point.y) - l->viewport()->pos();
    QListWidgetItem* item = l->itemAt(p);
    if (item) {
        outside = FALSE;
        return static_cast<UINT>(l->row(item));
    }
    return l->count() > 0 ? static_cast<UINT>(l->count() - 1) : 0;
}

int CListBox::GetTopIndex() const
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    // Probes one pixel inside the viewport's corner, so a partly scrolled row counts as the top
    // one. An empty list gives 0, not an error.
    QListWidgetItem* item = l->itemAt(QPoint(1, 1));
    return item ? l->row(item) : 0;
}

// --- CProgressCtrl ------------------------------------------------------------------------

namespace {
QProgressBar* Bar(const CWnd* w)
{
    return qobject_cast<QProgressBar*>(w->GetWidget());
}
}  // namespace

void CProgressCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

// For SetRange32(50, 20) Qt holds 50 to 50, while the property keeps 20 so that GetRange can
// return what was asked for.
void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (State().painted) {
        PaintedProgressRange(State(), lower, upper);
        return;
    }
    if (QProgressBar* b = Bar(this)) {
        // Qt refuses an empty range; the framework keeps it and shows an empty bar.
        b->setRange(lower, upper > lower ? upper : lower);
        b->setProperty("morvane_upper", upper);
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    if (State().painted) {
        PaintedProgressGetRange(State(), &lower, &upper);
        return;
    }
    QProgressBar* b = Bar(this);
    lower = b ? b->minimum() : 0;
    QVariant up = b ? b->property("morvane_upper") : QVariant();
    // Without a bar the range reads as 0 to 100.
    upper = b ? (up.isValid() ? up.toInt() : b->maximum()) : 100;
}

// Returns the position before the change. A fresh or reset QProgressBar holds a value below its
// minimum, which is reported as the minimum. The clamp is needed because Qt ignores values outside
// the range instead of limiting them.
int CProgressCtrl::SetPos(int pos)
{
    if (State().painted) return PaintedProgressSetPos(State(), pos);
    QProgressBar* b = Bar(this);
    if (!b) return 0;
    int old = b->value() < b->minimum() ? b->minimum() : b->value();
    b->setValue(std::clamp(pos, b->minimum(), b->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    if (State().painted) return PaintedProgressGetPos(State());
    QProgressBar* b = Bar(this);
    if (!b) return 0;
    return b->value() < b->minimum() ? b->minimum() : b->value();
}

int CProgressCtrl::OffsetPos(int delta)
{
    return SetPos(GetPos() + delta);
}

// The step is only remembered here for StepIt; it is 10 until set.
int CProgressCtrl::SetStep(int step)
{
    QWidget* w = GetWidget();
    int old = w && w->property("morvane_step").isValid() ? w->property("morvane_step").toInt() : 10;
    if (w) w->setProperty("morvane_step", step);
    return old;
}

int CProgressCtrl::StepIt()
{
    QWidget* w = GetWidget();
    int step = w && w->property("morvane_step").isValid() ? w->property("morvane_step").toInt() : 10;
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    // In a range of 0 to 100, position 95 with step 10 gives 105 and wraps to 5; exactly 100 does
    // not wrap. A negative step does not wrap either, and on a Qt bar SetPos stops it at the lower
    // bound.
    int next = GetPos() + step;
    // Stepping past the end wraps to the start, as the common control does.
    if (next > upper) next = lower + (next - upper);
    return SetPos(next);
}

// The filled part takes its colour from the palette's Highlight role. A result of 0 can mean black
// as well as no bar.
COLORREF CProgressCtrl::SetBarColor(COLORREF colour)
{
    QProgressBar* b = Bar(this);
    if (!b) return 0;
    QPalette p = b->palette();
    COLORREF old = FromQColor(p.color(QPalette::Highlight));
    p.setColor(QPalette::Highlight, ToQColor(colour));
    b->setPalette(p);
    return old;
}

COLORREF CProgressCtrl::SetBkColor(COLORREF colour)
{
    QProgressBar* b = Bar(this);
    if (!b) return 0;
    QPalette p = b->palette();
    COLORREF old = FromQColor(p.color(QPalette::Base));
    p.setColor(QPalette::Base, ToQColor(colour));
    // Both background roles get the colour, but the old colour returned is that of Base alone.
    p.setColor(QPalette::Window, ToQColor(colour));
    b->setPalette(p);
    return old;
}

// --- CSliderCtrl --------------------------------------------------------------------------

namespace {
QSlider* Slider(const CWnd* w)
{
    return qobject_cast<QSlider*>(w->GetWidget());
}
}  // namespace

// Qt moves a value that falls outside the new range to the nearest bound; with signals blocked,
// that move is silent too.
void CSliderCtrl::SetRange(int minVal, int maxVal, BOOL redraw)
{
    if (QSlider* s = Slider(this)) {
        QSignalBlocker block(s);
        s->setRange(minVal, maxVal);
        if (redraw) s->update();
    }
}

void CSliderCtrl::SetRangeMin(int minVal, BOOL redraw)
{
    SetRange(minVal, GetRangeMax(), redraw);
}
// Qt does not let the maximum fall below the minimum: with 0 to 100, asking for -10 gives 0 to 0.
// To reach -50 to -10, set the minimum first or use SetRange.
void CSliderCtrl::SetRangeMax(int maxVal, BOOL redraw)
{
    SetRange(GetRangeMin(), maxVal, redraw);
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* s = Slider(this);
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* s = Slider(this);
    return s ? s->maximum() : 0;
}

void CSliderCtrl::SetPos(int pos)
{
    if (QSlider* s = Slider(this)) {
        // Without the block, a position set by the program would reach the slider's listeners like
        // a drag by the user.
        QSignalBlocker block(s);
        s->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const
{
    QSlider* s = Slider(this);
    return s ? s->value() : 0;
}

void CSliderCtrl::SetTicFreq(int freq)
{
    if (QSlider* s = Slider(this)) s->setTickInterval(freq > 0 ? freq : 1);
}

// The line size is Qt's single step, used by the arrow keys; the page size below is its page step.
// Both setters return the previous size, or 0 without a slider.
int CSliderCtrl::SetLineSize(int size)
{
    QSlider* s = Slider(this);
    if (!s) return 0;
    int old = s->singleStep();
    s->setSingleStep(size);
    return old;
}

int CSliderCtrl::SetPageSize(int size)
{
    QSlider* s = Slider(this);
    if (!s) return 0;
    int old = s->pageStep();
    s->setPageStep(size);
    return old;
}

int CSliderCtrl::GetLineSize() const
{
    QSlider* s = Slider(this);
    return s ? s->singleStep() : 0;
}

int CSliderCtrl::GetPageSize() const
{
    QSlider* s = Slider(this);
    return s ? s->pageStep() : 0;
}
