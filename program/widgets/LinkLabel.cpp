/*
 * Draws a static text as a link and opens its target on a click. EnsureAttached prepares the
 * fonts, size, cursor and tip once, and the other methods call it before they rely on them. The
 * colour follows from two flags: m_bOver, set by a mouse move and cleared by a timer or a click,
 * and m_bVisited, set when an open succeeds.
 */
#include "widgets/LinkLabel.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QWidget>

#include "ui/msgbox.h"
#include "workbench/OpenAddress.h"

IMPLEMENT_DYNAMIC(CLinkLabel, CStatic)

std::string HyperlinkErrorReason(int code)
{
    // These are the failure values of ShellExecute, which are at most 32; OnLButtonUp takes
    // anything greater as success.
    switch (code) {
        case 0:
            return "The operating system is out\nof memory or resources.";
        case 2:
            return "The specified file was not found.";
        case 3:
            return "The specified path was not found.";
        case 5:
            return "The operating system denied\naccess to the specified file.";
        case 8:
            return "There was not enough memory to complete the operation.";
        case 11:
            return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        case 26:
            return "A sharing violation occurred. ";
        case 27:
            return "The filename association is\nincomplete or invalid.";
        case 28:
            return "The DDE transaction could not\nbe completed because the request timed out.";
        case 29:
            return "The DDE transaction failed.";
        case 30:
            return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
        case 31:
            return "There is no application associated\nwith the given filename extension.";
        case 32:
            return "The specified dynamic-link library was not found.";
        default:
            return FormatString("Unknown Error (%d) occurred.", code);
    }
}

std::string HyperlinkErrorText(int code)
{
    return "Unable to open hyperlink:\n" + HyperlinkErrorReason(code);
}

void CLinkLabel::EnsureAttached()
{
    QWidget* w = GetWidget();
    // Nothing is done until a widget exists, so a target set earlier just waits in m_strTarget.
    if (!w || m_bAttached) return;
    m_bAttached = true;
    // Text and target each stand in for the other when empty: a label without a target opens its
    // own text, and one without text shows its target.
    if (m_strTarget.empty()) m_strTarget = GetWindowText();
    if (GetWindowText().empty()) CStatic::SetWindowText(m_strTarget);
    // The control's font, else the application's (the desktop's GUI font).
    CFont* own = GetFont();
    if (own && own->IsCreated())
        m_fontNormal = *own;
    else
        m_fontNormal.SetQFont(QApplication::font());
    QFont underlined = m_fontNormal.GetQFont();
    underlined.setUnderline(true);
    m_fontUnderline.SetQFont(underlined);
    w->setMouseTracking(true);
    FitToText();
    // The desktop's pointing hand, from the cursor theme.
    SetWindowCursor(IDC_HAND);
    SetToolTipText(m_strTarget);
}

void CLinkLabel::FitToText()
{
    QWidget* w = GetWidget();
    if (!w || !m_bFitToText) return;
    // Measured with the underlined font in either mode, so SetUnderlineMode needs only a repaint
    // and no new fit.
    QFontMetrics metrics(m_fontUnderline.GetQFont());
    QString text = QString::fromStdString(GetWindowText());
    QSize size = metrics.size(Qt::TextSingleLine, text);
    // What the frame takes from the width is added to both dimensions: 100 outside and 98 inside
    // gives 2.
    const int border = w->width() - w->contentsRect().width();
    QRect g = w->geometry();
    // Keeps its left and top edges: the About box's links are left-aligned labels.
    w->setGeometry(g.left(), g.top(), size.width() + border, size.height() + border);
}

void CLinkLabel::SetTarget(const std::string& target)
{
    m_strTarget = target;
    if (!GetWidget()) return;
    // The first attachment already fits the label and sets its tip, so the steps below are for
    // later changes of target.
    if (!m_bAttached) {
        EnsureAttached();
        return;
    }
    FitToText();
    SetToolTipText(m_strTarget);
}

void CLinkLabel::SetUnderlineMode(int mode)
{
    if (mode != m_nUnderlineMode && GetWidget()) {
        m_nUnderlineMode = mode;
        EnsureAttached();
        Invalidate();
        return;
    }
    m_nUnderlineMode = mode;
}

COLORREF CLinkLabel::GetTextColour() const
{
    // Hovering wins over visited, so a visited link also turns to the hover colour under the
    // mouse.
    if (m_bOver) return kHoverColour;
    return m_bVisited ? kVisitedColour : kLinkColour;
}

BOOL CLinkLabel::OnOwnerPaint(CDC* dc)
{
    EnsureAttached();
    dc->SelectFont(&CurrentFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetTextColour());
    CRect rect;
    GetClientRect(&rect);
    // DT_NOPREFIX draws an ampersand in an address as it is instead of underlining the next
    // letter.
    dc->DrawText(GetWindowText(), &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    return TRUE;
}

void CLinkLabel::OnMouseMove(UINT, CPoint)
{
    EnsureAttached();
    // Further moves while hovering change nothing; the timer started below finds out when the
    // mouse has gone.
    if (m_bOver) return;
    m_bOver = TRUE;
    Invalidate();
    SetTimer(kHoverTimer, kHoverTimerMs);
}

void CLinkLabel::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer) {
        CStatic::OnTimer(id);
        return;
    }
    QWidget* w = GetWidget();
    if (w && w->rect().contains(w->mapFromGlobal(QCursor::pos()))) return;
    m_bOver = FALSE;
    KillTimer(kHoverTimer);
    Invalidate();
}

void CLinkLabel::OnLButtonUp(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // A press that is dragged off the label and released there does not count as a click.
    if (!client.PtInRect(point)) return;
    // Cleared so that the repaint after a successful open shows the visited colour, even with the
    // mouse still on the label.
    m_bOver = FALSE;
    HINSTANCE_RESULT result = OpenAddress(m_strTarget, kShowMode);
    if (result > 32) {
        m_bVisited = TRUE;
        Invalidate();
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    // The table's text for code 31 blames a file extension; here it means xdg-open failed.
    // Either way the target follows, so that it can be copied and opened by hand.
    const std::string text = result == 31 ? OpenFailureText(m_strTarget, result)
                                          : HyperlinkErrorText(static_cast<int>(result)) + "\n\n" + m_strTarget;
    MessageBox(text, nullptr, MB_ICONEXCLAMATION);
}
