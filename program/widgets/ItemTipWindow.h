// ItemTipWindow: the tip the item-tip controls lay over an entry whose text does not fit: a
// topmost, frameless tool-tip window that lets the mouse through, in the control's font, with
// no margins around the text, placed exactly at the entry's top-left corner.
//
// Ownership: owned by its control (CItemTipCombo, CItemTipList) through a unique_ptr; a
// top-level widget of its own, destroyed with it. Threads: the user-interface thread.
#pragma once

#include <QLabel>

class ItemTipWindow : public QLabel {
public:
    // bordered: a one-pixel frame in the text colour (the combo box's tip; the list's has none).
    explicit ItemTipWindow(bool bordered);

    // Shows `text` at `screenTopLeft` in `font`, text colour on background colour.
    void ShowAt(const QString& text, const QPoint& screenTopLeft, const QFont& font, const QColor& textColour,
                const QColor& background);
    bool IsShown() const { return isVisible(); }

private:
    bool m_bBordered;
};
