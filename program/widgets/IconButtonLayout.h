// Where an icon button draws its icon and its caption: a pure rule of the layout, the item
// rectangle, the icon's size and whether there is a caption, so it is tested without a window.
// Threads: any.
#pragma once

#include "ui/afxdefs.h"

struct IconButtonPlacement {
    CRect icon;     // empty when the button has no icon
    CRect caption;  // the area the caption is centred in
};

// layout 0 icon left of the caption, 1 above it, 2 right of it, 3 overlapping it (any other
// value is treated as 0). iconSize 0 by 0: no icon. While pressed the icon moves by
// pressedOffset (the caption moves when it is drawn, after it has been measured).
IconButtonPlacement PlaceIconAndCaption(int layout, const CRect& item, CSize iconSize, bool hasCaption,
                                        CPoint imageOrigin, bool pressed, CPoint pressedOffset);
