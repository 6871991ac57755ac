// Shorthands for dialog-template items, used by the template tables of this folder.
#pragma once

#include "ui/resources.h"

// An item of `kind` at x, y, cx, cy (dialog units).
inline DialogControl TemplateItem(CtlKind kind, int id, const char* text, short x, short y, short cx, short cy,
                                  DWORD flags = 0)
{
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.flags = flags;
    return c;
}
