// CLinkLabel: a static text that behaves as a hyperlink (the About box's links): drawn in the
// link colour, underlined in underline mode 1, with its target as tool tip and the hand cursor;
// a click opens the target as Home does (OpenAddress), with show mode 5.
//
// Ownership: a member of its dialog, bound to a Custom item by DDX_Control.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/controls.h"

class CLinkLabel : public CStatic {
    DECLARE_DYNAMIC(CLinkLabel)
public:
    // What a click opens; also the tool tip.
    void SetTarget(const std::string& target);
    const std::string& GetTarget() const { return m_strTarget; }
    // 1: underlined text; any other value: the normal font.
    void SetUnderlineMode(int mode);
    BOOL IsVisited() const { return m_bVisited; }

    BOOL OnOwnerPaint(CDC* dc) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

    static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
    static constexpr COLORREF kVisitedColour = RGB(85, 26, 139);

private:
    std::string m_strTarget;
    int m_nUnderlineMode = 0;
    BOOL m_bVisited = FALSE;
};
