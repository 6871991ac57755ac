/*
 * Works out both rectangles by arithmetic alone: the layout picks the icon's top-left corner and
 * trims the caption area, then the pressed offset moves that corner and the icon's size gives the
 * far edges.
 */
#include "widgets/IconButtonLayout.h"

IconButtonPlacement PlaceIconAndCaption(int layout, const CRect& item, CSize iconSize, bool hasCaption,
                                        CPoint imageOrigin, bool pressed, CPoint pressedOffset)
{
    IconButtonPlacement place;
    place.caption = item;
    const LONG w = iconSize.cx, h = iconSize.cy;
    // Without an icon the caption keeps the whole item rectangle, whatever the layout.
    if (w <= 0 || h <= 0) return place;

    LONG left = item.left, top = item.top;
    // An icon 16 wide in an item 100 wide starts 42 from the left; one wider than the item gets a
    // negative offset and sticks out on both sides.
    const LONG centredX = item.left + (item.Width() - w) / 2;
    const LONG centredY = item.top + (item.Height() - h) / 2;
    switch (layout) {
        case 1:
            left = centredX;
            if (hasCaption) {
                top = item.top + imageOrigin.y;
                place.caption.top = top + h;
            } else {
                top = centredY;
            }
            break;
        case 2:
            if (hasCaption) {
                left = item.right - w - imageOrigin.x;
                top = centredY;
                const LONG formerWidth = place.caption.Width();
                place.caption.left = imageOrigin.x;
                place.caption.right = formerWidth - w - imageOrigin.x;
            } else {
                left = centredX;
                top = item.top;
            }
            break;
        case 3:
            break;
        default:
            if (hasCaption) {
                left = item.left + imageOrigin.x;
                // The gap is kept on both sides of the icon: with item.left 0, an origin of 4 and
                // a width of 16, the caption starts at 24.
                place.caption.left = left + w + imageOrigin.x;
            } else {
                left = centredX;
            }
            top = centredY;
            break;
    }
    if (pressed) {
        left += pressedOffset.x;
        top += pressedOffset.y;
    }
    place.icon = CRect(left, top, left + w, top + h);
    return place;
}
