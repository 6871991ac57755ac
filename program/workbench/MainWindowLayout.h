// The main window's layout when the user resizes it: the source list takes the extra room;
// everything below it moves down; the wide rows (output folder, frames, bars, labels) grow
// with the width; the controls at the right edge keep their distance to it; the format
// radios and panels stay centred. The Source File column grows with the list.
//
// Ownership: a member of the main window, holding pointers to its controls (which live as
// long as the window). Threads: user-interface thread.
#pragma once

#include <vector>

#include "ui/afxwin.h"

class CListCtrl;

// How a control follows the client area's growth.
enum LayoutAnchor : unsigned {
    kAnchorNone = 0,
    kMoveX = 1,     // keeps its distance to the right edge
    kMoveY = 2,     // keeps its distance to the bottom edge
    kGrowX = 4,     // takes the extra width
    kGrowY = 8,     // takes the extra height
    kCentreX = 16,  // moves by half the extra width
};

// The place of a control laid out at `base` once the client area is `dx` wider and `dy`
// higher than the template's (never less than the template's: the window's minimum).
CRect AnchoredRect(const CRect& base, unsigned anchors, int dx, int dy);

class CMainWindowLayout {
public:
    // Takes every control's place as the template laid it out, and the client size.
    void Capture(CWnd& window, CListCtrl* list, int growingColumn,
                 const std::vector<std::pair<CWnd*, unsigned>>& items);
    // Moves and sizes the controls for a client area of cx × cy.
    void Apply(int cx, int cy);
    bool IsCaptured() const { return m_captured; }
    // The client size of the template.
    CSize BaseSize() const { return m_base; }

private:
    struct Item {
        CWnd* wnd;
        CRect rect;
        unsigned anchors;
    };
    std::vector<Item> m_items;
    CSize m_base;
    CListCtrl* m_list = nullptr;
    int m_column = -1;
    int m_appliedDx = 0;  // the extra width the column has already taken
    bool m_captured = false;
};
