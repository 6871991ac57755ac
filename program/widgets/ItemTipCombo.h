// CItemTipCombo: a drop-down list (the WMV panel's profile list 1061) whose selected text and
// whose list entries, when wider than their place, show in full in a tip laid over them.
//
// Ownership: a member of its dialog, bound to a ComboBox item by DDX_Control; owns its tip
// window and the CItemTipList of its drop-down list. Attachment (tip, drop-down list) happens
// at the control's first paint or mouse move, before the user can reach its entries.
// Threads: the user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "ui/controls.h"
#include "widgets/ItemTipList.h"

class CItemTipCombo : public CComboBox {
    DECLARE_DYNAMIC(CItemTipCombo)
public:
    CItemTipCombo();
    ~CItemTipCombo() override;

    BOOL OnOwnerPaint(CDC* dc) override;
    // Mouse over the combo box at a client point: the tip over the text area when the selected
    // text does not fit.
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

    // The tip over the text area (tests).
    BOOL IsTipShown() const;
    std::string GetTipText() const;
    CRect GetTipRect() const;
    // The drop-down list's tip handler.
    CItemTipList& GetTipList() { return m_listBox; }

    static constexpr UINT_PTR kTipTimer = 1;
    static constexpr UINT kTipTimerMs = 80;
    // The selected text needs its tip when wider than the text area less this slack.
    static constexpr int kTextSlack = 6;

private:
    void EnsureAttached();
    // The client rectangle less the drop-down button.
    CRect TextArea() const;

    CItemTipList m_listBox;
    std::unique_ptr<ItemTipWindow> m_pTip;
};
