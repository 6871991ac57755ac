// Drawing for owner-drawn controls, and font descriptions.
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

#include "ui/detail/ui_internal.h"

// Keeps a font description as an optional QFont and turns GDI-style drawing calls into QPainter
// calls. A font has no QFont until one of the create or set calls builds it, and text drawing then
// takes it from the painter once it is selected. Pen, text and background colours, background mode
// and current position live in the CDC and are applied at each drawing call, while font and
// clipping live in the painter. Saves are counted so that the painter is handed back at the depth
// it came with.
CFont::CFont() = default;
CFont::~CFont() = default;
CFont::CFont(const CFont& other) : m_font(other.m_font ? std::make_unique<QFont>(*other.m_font) : nullptr) {}
CFont& CFont::operator=(const CFont& other)
{
    if (this != &other) m_font = other.m_font ? std::make_unique<QFont>(*other.m_font) : nullptr;
    return *this;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf) return FALSE;
    QFont f = QFont();
    // These two face names keep the application's default family; only another non-empty name
    // replaces it.
    if (!lf->lfFaceName.empty() && lf->lfFaceName != "MS Sans Serif" && lf->lfFaceName != "Microsoft Sans Serif")
        f.setFamily(QString::fromStdString(lf->lfFaceName));
    // Only the magnitude counts, so -13 and 13 both give 13 pixels; 0 keeps the default font's
    // size.
    if (lf->lfHeight != 0) f.setPixelSize(lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight);
    // Weight is reduced to bold or not: 700 and above is bold, 600 is not.
    f.setBold(lf->lfWeight >= FW_BOLD);
    f.setItalic(lf->lfItalic != 0);
    f.setUnderline(lf->lfUnderline != 0);
    m_font = std::make_unique<QFont>(f);
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* faceName)
{
    QFont f = QFont();
    if (faceName && *faceName && std::string(faceName) != "MS Sans Serif") f.setFamily(QString::fromUtf8(faceName));
    f.setPointSizeF(pointSizeTenths / 10.0);
    m_font = std::make_unique<QFont>(f);
    return TRUE;
}

BOOL CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_font) return FALSE;
    QFontMetrics fm(*m_font);
    lf->lfHeight = -(fm.ascent() + fm.descent() - fm.leading());
    lf->lfWeight = m_font->bold() ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = m_font->italic() ? 1 : 0;
    lf->lfUnderline = m_font->underline() ? 1 : 0;
    lf->lfFaceName = m_font->family().toStdString();
    return TRUE;
}

BOOL CFont::IsCreated() const
{
    return m_font ? TRUE : FALSE;
}

// The reference stays valid only until this font is created again, assigned or destroyed. A font
// not yet created yields a shared default QFont.
const QFont& CFont::GetQFont() const
{
    static const QFont empty;
    return m_font ? *m_font : empty;
}

void CFont::SetQFont(const QFont& font)
{
    m_font = std::make_unique<QFont>(font);
}

// --- CDC ----------------------------------------------------------------------------------

namespace {
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
}  // namespace

CDC::CDC(QPainter* painter) : m_painter(painter) {}

CDC::~CDC()
{
    // Undoes saves the drawing code left open, so the painter's owner gets its own state back.
    while (m_saved > 0) {
        m_painter->restore();
        --m_saved;
    }
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour)
{
    // The fill colour also becomes the background colour, which a later DrawText in OPAQUE mode
    // paints behind its text.
    m_bk = colour;
    m_painter->fillRect(ToQRect(rect), ToQColor(colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    FillSolidRect(RECT{x, y, x + cx, y + cy}, colour);
}

void CDC::FrameRect(const RECT& rect, COLORREF colour)
{
    QRect r = ToQRect(rect);
    if (r.width() <= 0 || r.height() <= 0) return;
    QColor c = ToQColor(colour);
    m_painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    // QRect's bottom() and right() are the last row and column inside the rectangle, so the frame
    // stays within it: for 0,0,10,5 they are 4 and 9.
    m_painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    m_painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    m_painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    QRect r = ToQRect(rect);
    if (r.width() <= 0 || r.height() <= 0) return;
    QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
    // The top and left edges stop one pixel short, which leaves the top-right and bottom-left
    // corners to the bottomRight colour.
    m_painter->fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
    m_painter->fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
    m_painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
    m_painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
}

void CDC::MoveTo(int x, int y)
{
    m_pos = POINT{x, y};
}

void CDC::LineTo(int x, int y)
{
    QPen pen(ToQColor(m_pen));
    // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the painter's scale.
    pen.setWidth(0);
    m_painter->save();
    m_painter->setPen(pen);
    if (m_pos.x == x) {
        int y1 = std::min<int>(m_pos.y, y), y2 = std::max<int>(m_pos.y, y);
        // Qt draws both end points, so the larger coordinate is reduced by one: y 2 to 5 paints
        // rows 2, 3 and 4. Equal coordinates paint nothing.
        if (y2 > y1) m_painter->drawLine(x, y1, x, y2 - 1);
    } else if (m_pos.y == y) {
        int x1 = std::min<int>(m_pos.x, x), x2 = std::max<int>(m_pos.x, x);
        if (x2 > x1) m_painter->drawLine(x1, y, x2 - 1, y);
    } else {
        m_painter->drawLine(m_pos.x, m_pos.y, x, y);
    }
    m_painter->restore();
    m_pos = POINT{x, y};
}

COLORREF CDC::SetPenColor(COLORREF colour)
{
    return std::exchange(m_pen, colour);
}
COLORREF CDC::SetTextColor(COLORREF colour)
{
    return std::exchange(m_text, colour);
}
COLORREF CDC::SetBkColor(COLORREF colour)
{
    return std::exchange(m_bk, colour);
}
int CDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

void CDC::SelectFont(const CFont* font)
{
    if (font && font->IsCreated())
        m_painter->setFont(font->GetQFont());
    else if (m_painter->device())
        m_painter->setFont(QFont());
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    if (!rect) return 0;
    QString t = QString::fromStdString(text);
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment applies to single-line text only; other text starts at the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    QRect r = ToQRect(*rect);
    QFontMetrics fm(m_painter->font());
    // Measured with the font now selected, so SelectFont must come first. A rectangle without
    // width is measured as 32767 wide, so that DT_CALCRECT on an empty rectangle does not wrap at
    // zero.
    QRect bound = fm.boundingRect(r.width() > 0 ? r : QRect(r.left(), r.top(), 32767, 32767), flags, t);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bound.width();
        rect->bottom = rect->top + bound.height();
        return bound.height();
    }
    // Only the measured text area is filled, not the whole rectangle.
    if (m_bkMode == OPAQUE) m_painter->fillRect(bound, ToQColor(m_bk));
    m_painter->save();
    m_painter->setPen(ToQColor(m_text));
    m_painter->drawText(r, flags, t);
    m_painter->restore();
    return bound.height();
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    QFontMetrics fm(m_painter->font());
    QString t = QString::fromStdString(text);
    return CSize{fm.horizontalAdvance(t), fm.height()};
}

void CDC::DrawIcon(int x, int y, HICON icon, int cx, int cy, BOOL disabled)
{
    if (!icon) return;
    // Width and height fall back to the icon's own size independently of each other.
    int w = cx > 0 ? cx : icon->size;
    int h = cy > 0 ? cy : icon->size;
    IconOf(icon).paint(m_painter, QRect(x, y, w, h), Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
}

void CDC::IntersectClipRect(const RECT& rect)
{
    // With no clip active there is nothing to intersect, so the rectangle itself becomes the clip.
    m_painter->setClipRect(ToQRect(rect), m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

int CDC::SaveDC()
{
    m_painter->save();
    return ++m_saved;
}

void CDC::RestoreDC(int saved)
{
    // A positive value is what SaveDC returned and undoes that save and later ones: at depth 3, 2
    // leaves depth 1. A negative value counts back from the top: at depth 3, -1 leaves depth 2.
    int target = saved < 0 ? m_saved + saved : saved - 1;
    // The check against 0 keeps an oversized request from popping states this CDC did not push.
    while (m_saved > target && m_saved > 0) {
        m_painter->restore();
        --m_saved;
    }
}
