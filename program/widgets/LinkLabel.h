// CLinkLabel: a static text that behaves as a hyperlink (the About box's links): fitted to its
// text, drawn in the link, visited or hover colour, underlined in underline mode 1, with its
// target as tool tip and the desktop's pointing-hand cursor; a click opens the target as Home
// does (OpenAddress, show mode 5) and, when that fails, says why in a message box.
//
// Ownership: a member of its dialog, bound to a Custom item by DDX_Control; owns its fonts and
// its tip. Attachment work (fonts, fitting, cursor, tip) happens at the first SetTarget,
// SetUnderlineMode or paint. Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/dc.h"

// The reason shown for a failed open's result code ("Unknown Error (%d) occurred." for codes
// the table does not list), and the whole message-box text.
std::string HyperlinkErrorReason(int code);
std::string HyperlinkErrorText(int code);

class CLinkLabel : public CStatic {
    DECLARE_DYNAMIC(CLinkLabel)
public:
    // What a click opens; also the tool tip. Refits the window to its text.
    void SetTarget(const std::string& target);
    const std::string& GetTarget() const { return m_strTarget; }
    // 1: the underlined font; any other value: the normal font.
    void SetUnderlineMode(int mode);
    int GetUnderlineMode() const { return m_nUnderlineMode; }
    void SetFitToText(BOOL fit) { m_bFitToText = fit; }
    BOOL IsVisited() const { return m_bVisited; }
    BOOL IsOver() const { return m_bOver; }
    // The colour the text is drawn in now.
    COLORREF GetTextColour() const;

    // Framework calls. A release inside the label is the click.
    BOOL OnOwnerPaint(CDC* dc) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

    static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
    static constexpr COLORREF kVisitedColour = RGB(85, 26, 139);
    static constexpr COLORREF kHoverColour = RGB(255, 0, 0);
    static constexpr UINT_PTR kHoverTimer = 100;
    static constexpr UINT kHoverTimerMs = 100;
    static constexpr int kShowMode = 5;  // SW_SHOW

private:
    void EnsureAttached();
    void FitToText();
    const CFont& CurrentFont() const { return m_nUnderlineMode == 1 ? m_fontUnderline : m_fontNormal; }

    std::string m_strTarget;
    int m_nUnderlineMode = 0;
    BOOL m_bFitToText = TRUE;
    BOOL m_bOver = FALSE;
    BOOL m_bVisited = FALSE;
    bool m_bAttached = false;
    CFont m_fontNormal;
    CFont m_fontUnderline;
};
