// Dialog data exchange and validation.
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "ui/detail/ui_internal.h"

namespace {
// Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives:
// set, the control is read into the variable; clear, the variable is shown in the control. Most
// exchange functions first fetch their control through the CDataExchange, which remembers it as
// the last one used. A failed conversion or range check shows a message, returns the focus to that
// remembered control and throws CUserException, which ends the exchange. A DDV check must
// therefore directly follow the DDX call for the same control.
std::string Trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A whole integer (optional sign, blanks around); false for anything else or an overflow.
bool ParseInteger(const std::string& text, int64_t minVal, int64_t maxVal, int64_t* out)
{
    std::string t = Trimmed(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (*b == '+') ++b;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Stopping before the end means trailing characters, as in "12abc"; a number too large for 64
    // bits sets ec. On failure *out is left untouched.
    if (ec != std::errc() || p != e) return false;
    if (v < minVal || v > maxVal) return false;
    *out = v;
    return true;
}

// Works like ParseInteger for a real number. from_chars ignores the locale, so the decimal
// separator is a point, matching what FormatReal writes.
bool ParseReal(const std::string& text, double* out)
{
    std::string t = Trimmed(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e) return false;
    *out = v;
    return true;
}

// %.15g without the locale's decimal separator.
std::string FormatReal(double v)
{
    char buffer[64];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so the string is cut at p. With 15 significant digits,
    // 0.1 + 0.2 shows as 0.3.
    return ec == std::errc() ? std::string(buffer, p) : std::string("0");
}

// The message comes first, so the focus set by Fail is not lost to the message box. It never
// returns because Fail ends in a throw.
[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// The radio buttons of the group that starts at `first`, in template order.
std::vector<QRadioButton*> RadioGroup(QWidget* first)
{
    std::vector<QRadioButton*> radios;
    auto* start = qobject_cast<QRadioButton*>(first);
    if (!start || !first->parentWidget()) return radios;
    // Children are walked in order, skipping those before `first` and those without an item id.
    // The group ends at the first control that is not a radio button or at a radio button that
    // starts a new group. A label placed between two radio buttons therefore splits them.
    bool inGroup = false;
    for (QObject* o : first->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->property(kPropCtrlId).isValid()) continue;
        if (w == first) {
            inGroup = true;
            radios.push_back(start);
            continue;
        }
        if (!inGroup) continue;
        auto* r = qobject_cast<QRadioButton*>(w);
        if (!r || w->property(kPropGroup).toBool()) break;
        radios.push_back(r);
    }
    return radios;
}

// Shared by the int, long and UINT exchanges: 64 bits hold their full ranges, so one parser serves
// them all and the limits make the narrowing cast back lossless.
void IntegerText(CDataExchange* pDX, int id, int64_t& value, int64_t minVal, int64_t maxVal, bool isUnsigned)
{
    CWnd* item = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        int64_t v = 0;
        std::string text = item->GetWindowText();
        // The sign is tested before parsing because "-0" would parse as 0 and pass the range
        // check.
        if (isUnsigned && Trimmed(text).rfind('-', 0) == 0) FailWith(pDX, "Please enter a positive integer.");
        if (!ParseInteger(text, minVal, maxVal, &v))
            FailWith(pDX, isUnsigned ? "Please enter a positive integer." : "Please enter an integer.");
        value = v;
    } else {
        item->SetWindowText(std::to_string(value));
    }
}
}  // namespace

CWnd* CDataExchange::PrepareCtrl(int id)
{
    CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    // A missing item ends the exchange without a message, and the remembered control stays as it
    // was.
    if (!item) throw CUserException();
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return item;
}

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* item = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return item;
}

// Throws whether or not a control was found. An id of 0 means none has been prepared yet. Text is
// selected only for a single-line edit prepared through PrepareEditCtrl, so that typing replaces
// the bad entry.
void CDataExchange::Fail()
{
    if (m_pDlgWnd && m_idLastControl) {
        if (CWnd* item = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            item->SetFocus();
            if (m_bEditLastControl)
                if (auto* edit = qobject_cast<QLineEdit*>(item->GetWidget())) edit->selectAll();
        }
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    CWnd* item = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        item->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    int64_t v = value;
    IntegerText(pDX, id, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
    // Not reached when parsing fails, so the caller's variable keeps its old value.
    value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* pDX, int id, long& value)
{
    int64_t v = value;
    IntegerText(pDX, id, v, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), false);
    value = static_cast<long>(v);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    int64_t v = value;
    IntegerText(pDX, id, v, 0, std::numeric_limits<UINT>::max(), true);
    value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    CWnd* item = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(item->GetWindowText(), &v)) FailWith(pDX, "Please enter a number.");
        value = v;
    } else {
        item->SetWindowText(FormatReal(value));
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    CWnd* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(ButtonMessage(*item, BM_GETCHECK, 0));
    else
        ButtonMessage(*item, BM_SETCHECK, static_cast<WPARAM>(value));
}

// The id must be that of the group's first radio button; value is the zero-based position in the
// group, -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    CWnd* item = pDX->PrepareCtrl(id);
    std::vector<QRadioButton*> radios = RadioGroup(item->GetWidget());
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        return;
    }
    QButtonGroup* group = radios.empty() ? nullptr : radios[0]->group();
    // An exclusive QButtonGroup will not let its checked button be unchecked, so exclusivity is
    // lifted while the states are set. Without this, a value of -1 could not clear the group.
    if (group) group->setExclusive(false);
    for (size_t i = 0; i < radios.size(); ++i) radios[i]->setChecked(static_cast<int>(i) == value);
    if (group) group->setExclusive(true);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // An already bound control is left alone, so the same exchange code can run repeatedly in both
    // directions.
    if (control.m_hWnd) return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd)) throw CUserException();
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    // The cast is unchecked, so the id must belong to a combo box; the list box and slider
    // exchanges rely on their kinds in the same way.
    auto* combo = static_cast<CComboBox*>(pDX->PrepareCtrl(id));
    if (pDX->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index)
{
    auto* list = static_cast<CListBox*>(pDX->PrepareCtrl(id));
    if (pDX->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value)
{
    auto* combo = static_cast<CComboBox*>(pDX->PrepareCtrl(id));
    if (pDX->m_bSaveAndValidate) {
        int sel = combo->GetCurSel();
        // Cleared first, so having no selection yields an empty string.
        value.clear();
        if (sel >= 0) combo->GetLBText(sel, value);
    } else {
        // A search result of -1 clears the selection.
        combo->SetCurSel(combo->FindStringExact(-1, value));
    }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value)
{
    auto* slider = static_cast<CSliderCtrl*>(pDX->PrepareCtrl(id));
    if (pDX->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

// Both limits are allowed, and nothing is checked while the dialog is being filled. The DDX call
// has already stored the value, so a rejected one remains in the variable.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, FormatString("Please enter an integer between %d and %d.", minVal, maxVal));
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, FormatString("Please enter an integer between %ld and %ld.", minVal, maxVal));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, FormatString("Please enter an integer between %u and %u.", minVal, maxVal));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    // Stated as "inside the range" and negated, so NaN, for which both comparisons are false, is
    // rejected too.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, "Please enter a number between " + FormatReal(minVal) + " and " + FormatReal(maxVal) + ".");
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars)
{
    // Length is counted in UTF-16 units, not UTF-8 bytes: "é" is two bytes but counts as 1, and a
    // character outside the basic plane counts as 2.
    if (!pDX->m_bSaveAndValidate || static_cast<int>(Utf8ToUtf16(value).size()) <= maxChars) return;
    FailWith(pDX, FormatString("Please enter no more than %d characters.", maxChars));
}
