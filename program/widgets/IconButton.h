// CIconButton: a flat push button that draws its icon and caption itself (the toolbar buttons
// and the output-folder button of the main window). Layout 1 puts the icon above the caption;
// layout 0 puts it left of the caption, or centred when there is none. While pressed, icon and
// caption move by one pixel and a sunken border shows.
//
// Ownership: a member of its dialog, bound to a Button item by DDX_Control; icons are
// process-wide resources (never freed).
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/controls.h"

class CIconButton : public CButton {
    DECLARE_DYNAMIC(CIconButton)
public:
    // The icon resource at its own size; repaints. Without a loadable icon the caption is drawn alone.
    void SetButtonIcon(UINT iconId);
    // The tool tip (null: nothing changes; activate FALSE removes it).
    void SetTipText(const char* text, BOOL activate = TRUE);
    // 0 to 3; another value is refused with 4 and changes nothing; 0 otherwise.
    int SetIconLayout(int layout, BOOL repaint = TRUE);
    // Leaves the parent's pixels under the button instead of filling it.
    void UseParentBackground(BOOL repaint = TRUE);
    int GetIconLayout() const { return m_nLayout; }
    HICON GetButtonIcon() const { return m_hIcon; }

    BOOL OnOwnerPaint(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

private:
    HICON m_hIcon = nullptr;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    int m_nLayout = 0;
    BOOL m_bParentBackground = FALSE;
    BOOL m_bPressed = FALSE;

    static constexpr int kImageOrigin = 3;
};
