#include "widgets/LinkLabel.h"

#include "ui/dc.h"
#include "workbench/OpenAddress.h"

IMPLEMENT_DYNAMIC(CLinkLabel, CStatic)

void CLinkLabel::SetTarget(const std::string& target)
{
    m_strTarget = target;
    if (!m_hWnd) return;
    SetToolTipText(target);
    SetWindowCursor(IDC_HAND);
}

void CLinkLabel::SetUnderlineMode(int mode)
{
    if (mode == m_nUnderlineMode) return;
    m_nUnderlineMode = mode;
    if (m_hWnd) Invalidate();
}

BOOL CLinkLabel::OnOwnerPaint(CDC* dc)
{
    LOGFONT lf;
    if (CFont* current = GetFont()) current->GetLogFont(&lf);
    lf.lfUnderline = m_nUnderlineMode == 1 ? 1 : 0;
    CFont font;
    font.CreateFontIndirect(&lf);
    dc->SelectFont(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_bVisited ? kVisitedColour : kLinkColour);
    CRect rect;
    GetClientRect(&rect);
    dc->DrawText(GetWindowText(), &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return TRUE;
}

void CLinkLabel::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_strTarget.empty()) return;
    if (OpenAddress(m_strTarget, SW_SHOW) > 32) {
        m_bVisited = TRUE;
        Invalidate();
    }
}
