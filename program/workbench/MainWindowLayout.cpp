/*
 * Works out each control's place from the rectangle stored by Capture, not from where it stands
 * now, so the rounding of halved offsets does not build up over many resizes. Until Capture has
 * run, Apply does nothing. The list column differs: it is adjusted by the change since the last
 * Apply.
 */
#include "workbench/MainWindowLayout.h"

#include <algorithm>

#include "ui/controls.h"

CRect AnchoredRect(const CRect& base, unsigned anchors, int dx, int dy)
{
    dx = std::max(0, dx);
    dy = std::max(0, dy);
    CRect r = base;
    int moveX = 0, moveY = 0;
    if (anchors & kMoveX) moveX = dx;
    if (anchors & kCentreX) moveX = dx / 2;
    if (anchors & kMoveY) moveY = dy;
    r.OffsetRect(moveX, moveY);
    if (anchors & kGrowX) r.right += dx;
    if (anchors & kGrowY) r.bottom += dy;
    return r;
}

void CMainWindowLayout::Capture(CWnd& window, CListCtrl* list, int growingColumn,
                                const std::vector<std::pair<CWnd*, unsigned>>& items)
{
    CRect client;
    window.GetClientRect(&client);
    m_base = CSize(client.Width(), client.Height());
    m_items.clear();
    for (const auto& [wnd, anchors] : items) {
        if (!wnd) continue;
        CRect rect;
        wnd->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
        // client coordinates.
        window.ScreenToClient(&rect);
        m_items.push_back({wnd, rect, anchors});
    }
    m_list = list;
    m_column = growingColumn;
    m_appliedDx = 0;
    m_captured = true;
}

void CMainWindowLayout::Apply(int cx, int cy)
{
    if (!m_captured) return;
    const int dx = std::max(0, cx - m_base.cx);
    const int dy = std::max(0, cy - m_base.cy);
    for (const Item& item : m_items) {
        const CRect r = AnchoredRect(item.rect, item.anchors, dx, dy);
        item.wnd->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
    }
    if (m_list && m_column >= 0 && dx != m_appliedDx) {
        // Adding only the change keeps a width the user has dragged: with 30 already taken, a dx
        // of 50 widens the column by 20.
        const int width = m_list->GetColumnWidth(m_column) + dx - m_appliedDx;
        m_list->SetColumnWidth(m_column, std::max(20, width));
        m_appliedDx = dx;
    }
}
