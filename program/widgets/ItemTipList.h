// CItemTipList: a list whose entries, when their text is wider than the entry, show in full in
// a tip laid exactly over the entry while the mouse rests on it. Bound to a ListBox item by
// DDX_Control, or attached by CItemTipCombo to its drop-down list.
//
// Ownership: a member of its dialog (or of its CItemTipCombo); owns its tip window, which lives
// until the list is detached or destroyed. The list widget belongs to its dialog.
// Threads: the user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "ui/controls.h"

class QAbstractItemView;
class ItemTipWindow;
class ItemTipViewFilter;

class CItemTipList : public CListBox {
    DECLARE_DYNAMIC(CItemTipList)
public:
    CItemTipList();
    ~CItemTipList() override;

    // Attaches to a drop-down list's view (the combo box does this); tracks the mouse over its
    // entries from then on. Null detaches.
    void AttachView(QAbstractItemView* view);
    QAbstractItemView* GetView() const;

    // Mouse over the list at a point of its client area (the view's viewport).
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

    // The tip, for the combo box and tests.
    BOOL IsTipShown() const;
    std::string GetTipText() const;
    // The tip's place in screen coordinates (meaningful while shown).
    CRect GetTipRect() const;
    void HideTip();

    static constexpr UINT_PTR kTipTimer = 1;
    static constexpr UINT kTipTimerMs = 80;
    // An entry needs its tip when its text is wider than its rectangle less this slack.
    static constexpr int kEntrySlack = 3;

private:
    void EnsureTip();

    std::unique_ptr<ItemTipWindow> m_pTip;
    std::unique_ptr<ItemTipViewFilter> m_pFilter;
};
