#include "widgets/IconButton.h"

#include "ui/dc.h"
#include "ui/resources.h"

IMPLEMENT_DYNAMIC(CIconButton, CButton)

void CIconButton::SetButtonIcon(UINT iconId)
{
    m_hIcon = AfxLoadIcon(iconId);
    m_nIconWidth = m_nIconHeight = 0;
    if (m_hIcon && !GetIconSize(m_hIcon, &m_nIconWidth, &m_nIconHeight)) m_hIcon = nullptr;
    if (m_hWnd) Invalidate();
}

void CIconButton::SetTipText(const char* text, BOOL activate)
{
    if (!text) return;
    SetToolTipText(activate ? text : "");
}

int CIconButton::SetIconLayout(int layout, BOOL repaint)
{
    if (layout < 0 || layout > 3) return 4;
    m_nLayout = layout;
    if (repaint && m_hWnd) Invalidate();
    return 0;
}

void CIconButton::UseParentBackground(BOOL repaint)
{
    m_bParentBackground = TRUE;
    if (repaint && m_hWnd) Invalidate();
}

BOOL CIconButton::OnOwnerPaint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (!m_bParentBackground) dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    if (m_bPressed) dc->Draw3dRect(client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));

    const int shift = m_bPressed ? 1 : 0;
    const BOOL enabled = IsWindowEnabled();
    CString caption = GetWindowText();
    CRect text = client;
    if (m_hIcon) {
        int x = 0, y = 0;
        if (m_nLayout == 1) {
            x = (client.Width() - m_nIconWidth) / 2;
            y = caption.IsEmpty() ? (client.Height() - m_nIconHeight) / 2 : kImageOrigin;
            text.top = y + m_nIconHeight;
        } else if (caption.IsEmpty()) {
            x = (client.Width() - m_nIconWidth) / 2;
            y = (client.Height() - m_nIconHeight) / 2;
        } else {
            x = kImageOrigin;
            y = (client.Height() - m_nIconHeight) / 2;
            text.left = x + m_nIconWidth + kImageOrigin;
        }
        dc->DrawIcon(x + shift, y + shift, m_hIcon, 0, 0, !enabled);
    }
    if (!caption.IsEmpty()) {
        text.OffsetRect(shift, shift);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        dc->DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    return TRUE;
}

void CIconButton::OnLButtonDown(UINT flags, CPoint point)
{
    m_bPressed = TRUE;
    Invalidate();
    CButton::OnLButtonDown(flags, point);
}

void CIconButton::OnLButtonUp(UINT flags, CPoint point)
{
    m_bPressed = FALSE;
    Invalidate();
    CButton::OnLButtonUp(flags, point);
}

void CIconButton::OnMouseLeave()
{
    if (m_bPressed) {
        m_bPressed = FALSE;
        Invalidate();
    }
    CButton::OnMouseLeave();
}
