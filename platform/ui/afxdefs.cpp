// Text helpers, run-time classes, colours.
#include <QApplication>
#include <QPalette>

#include <cstdio>
#include <vector>

#include "ui/detail/ui_internal.h"

// Formats in two passes, first to measure and then to write. The string itself is untouched until
// the final assign, so an argument may point into its own text, as in s.Format("%s!", s.c_str()).
void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and the second
    // pass gets the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative count is a formatting error; the string is then left empty.
    if (n < 0) {
        clear();
        return;
    }
    // One extra byte for the terminator: "abc" measures 3 and needs 4. The assign below leaves it
    // out.
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    assign(buffer.data(), static_cast<size_t>(n));
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// An entry whose text is empty also returns FALSE, the same as a missing one.
BOOL CString::LoadString(UINT id)
{
    *this = AfxLoadString(id);
    return empty() ? FALSE : TRUE;
}

CString FormatString(const char* format, ...)
{
    CString s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}

// The product is formed in 64 bits, so two large ints do not overflow before the division. As -1
// can also be a true quotient, callers that may pass a zero divisor have to check it themselves.
int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    int64_t product = int64_t(a) * b;
    // Round half away from zero, as Windows does.
    int64_t half = (c < 0 ? -c : c) / 2;
    // The sign is set aside and rounding done on magnitudes: for -7 * 1 / 2, (7 + 1) / 2 gives 4
    // and the result is -4.
    bool negative = (product < 0) != (c < 0);
    int64_t absProduct = product < 0 ? -product : product;
    int64_t absC = c < 0 ? -int64_t(c) : c;
    int64_t q = (absProduct + half) / absC;
    return static_cast<int>(negative ? -q : q);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
// Alpha is dropped, so a translucent colour comes back opaque from ToQColor.
COLORREF FromQColor(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

// Keys other than the three modifiers report 0, as if up.
int16_t GetKeyState(int virtualKey)
{
    const Qt::KeyboardModifiers held = qApp ? QGuiApplication::keyboardModifiers() : Qt::NoModifier;
    Qt::KeyboardModifier modifier = Qt::NoModifier;
    switch (virtualKey) {
        case VK_SHIFT:
            modifier = Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            modifier = Qt::ControlModifier;
            break;
        case VK_MENU:
            modifier = Qt::AltModifier;
            break;
        default:
            return 0;
    }
    // -32768 sets just the top bit, which makes the value negative; the toggle state in the low
    // bit is not reported.
    return (held & modifier) ? int16_t(-32768) : int16_t(0);
}

COLORREF GetSysColor(int index)
{
    // Before the application object exists, a default palette is used.
    QPalette p = qApp ? QApplication::palette() : QPalette();
    switch (index) {
        case COLOR_WINDOW:
            return FromQColor(p.color(QPalette::Base));
        case COLOR_WINDOWTEXT:
            return FromQColor(p.color(QPalette::Text));
        case COLOR_HIGHLIGHT:
            return FromQColor(p.color(QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return FromQColor(p.color(QPalette::HighlightedText));
        case COLOR_BTNFACE:
            return FromQColor(p.color(QPalette::Button));
        case COLOR_BTNSHADOW:
            return FromQColor(p.color(QPalette::Mid));
        case COLOR_GRAYTEXT:
            return FromQColor(p.color(QPalette::Disabled, QPalette::Text));
        case COLOR_BTNTEXT:
            return FromQColor(p.color(QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return FromQColor(p.color(QPalette::Light));
        case COLOR_3DDKSHADOW:
            return FromQColor(p.color(QPalette::Shadow));
        case COLOR_3DLIGHT:
            return FromQColor(p.color(QPalette::Midlight));
        case COLOR_INFOTEXT:
            return FromQColor(p.color(QPalette::ToolTipText));
        case COLOR_INFOBK:
            return FromQColor(p.color(QPalette::ToolTipBase));
        default:
            // An index without a case gets the window background, not an error.
            return FromQColor(p.color(QPalette::Window));
    }
}

// Compares descriptor addresses, not names, along the base chain. A class counts as derived from
// itself, and a null base gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

// The root of each chain: its null base ends the walk in IsDerivedFrom, and its null creator makes
// CreateObject return null.
const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}
