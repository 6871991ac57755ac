// CIconButton: a flat push button that draws its icon and caption itself (the toolbar buttons
// and the output-folder button of the main window). Flat by default: no border until the mouse
// is over it (raised), sunken while pressed; icon and caption move by the pressed offset while
// pressed. With the parent background it shows the parent's pixels under it, captured once.
// Disabled, the icon is drawn embossed and the caption in highlight, then shadow.
//
// Ownership: a member of its dialog, bound to a Button item by DDX_Control; owns its tool tip
// and its captured background. Icons are process-wide resources (never freed). The button's
// attachment work (default flag, owner drawing, event watch) happens on first use.
// Threads: the user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "ui/controls.h"

class IconButtonWatch;
class QImage;

class CIconButton : public CButton {
    DECLARE_DYNAMIC(CIconButton)
public:
    CIconButton();
    ~CIconButton() override;

    // The icon resource at its own size; repaints. Without a loadable icon the caption is drawn alone.
    void SetButtonIcon(UINT iconId);
    // The tool tip, created on first need (tips up to 400 pixels wide); activate FALSE keeps
    // the text but shows no tip. A null text does nothing.
    void SetTipText(const char* text, BOOL activate = TRUE);
    // 0 to 3; another value is refused with 4 and changes nothing; 0 otherwise.
    int SetIconLayout(int layout, BOOL repaint = TRUE);
    // Draws the parent's pixels under the button instead of a filled background; drops any
    // image captured before.
    void UseParentBackground(BOOL repaint = TRUE);
    // Keeps the default flag in step with the style (BS_PUSHBUTTON clears, BS_DEFPUSHBUTTON sets).
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

    void SetFlat(BOOL flat, BOOL repaint = TRUE);
    void SetDrawBorder(BOOL drawBorder, BOOL repaint = TRUE);
    void SetFlatFocus(BOOL flatFocus, BOOL repaint = TRUE);
    BOOL GetFlatFocus() const { return m_bFlatFocus; }
    void SetAlwaysTrack(BOOL alwaysTrack) { m_bAlwaysTrack = alwaysTrack; }

    int GetIconLayout() const { return m_nLayout; }
    HICON GetButtonIcon() const { return m_hIcon; }
    BOOL IsHovering() const { return m_bHovering; }
    BOOL IsDefault() const;
    BOOL HasCapturedBackground() const { return m_pBackground ? TRUE : FALSE; }
    CPoint GetImageOrigin() const { return m_ptImageOrigin; }
    CPoint GetPressedOffset() const { return m_ptPressedOffset; }

    // Framework calls.
    BOOL OnOwnerPaint(CDC* dc) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnEnable(BOOL enable) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    // Window deactivated, cancel mode: the hover state ends.
    void LeaveHover();
    // The desktop's colours changed: the captured background goes, the six colours return to
    // the system's.
    void OnSysColorChange();

    static constexpr int kMaxTipWidth = 400;

private:
    void EnsureAttached();
    void ResetColours();
    void CaptureParentBackground(const CRect& client);

    HICON m_hIcon = nullptr;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    BOOL m_bFlat = TRUE;
    BOOL m_bDrawBorder = TRUE;
    BOOL m_bFlatFocus = FALSE;
    BOOL m_bAlwaysTrack = TRUE;
    int m_nLayout = 0;
    CPoint m_ptImageOrigin{3, 3};
    CPoint m_ptPressedOffset{1, 1};
    // Backgrounds and texts: hovered-or-pressed, normal, focused.
    COLORREF m_crBkIn = 0, m_crBkOut = 0, m_crBkFocus = 0;
    COLORREF m_crFgIn = 0, m_crFgOut = 0, m_crFgFocus = 0;
    BOOL m_bParentBackground = FALSE;
    std::unique_ptr<QImage> m_pBackground;  // the parent's pixels, captured at the first frame
    BOOL m_bHovering = FALSE;
    int m_nDefault = -1;  // -1: not read from the style yet
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    bool m_bToolAdded = false;
    std::unique_ptr<IconButtonWatch> m_pWatch;
};
