/*
 * Keeps a position, a range and a caption, and paints them as a two-coloured bar. SetBarPos and
 * SetWindowText repaint synchronously when something visible changes; the range and colour setters
 * only store, so their effect shows at the next paint. FillWidth serves both the repaint test and
 * the painting, which keeps the two in agreement.
 */
#include "widgets/CaptionProgress.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <utility>

#include "ui/dc.h"

IMPLEMENT_DYNAMIC(CCaptionProgress, CProgressCtrl)

int CCaptionProgress::FillWidth(int position, int lower, int upper, int width)
{
    if (lower >= upper) return 0;
    // Doubles keep the subtraction from overflowing. Position 50 in 0..200 over 300 pixels gives
    // 0.25 and so 75 pixels; the result lies within the width as long as the position lies within
    // the range.
    double fraction = (static_cast<double>(position) - lower) / (static_cast<double>(upper) - lower);
    return static_cast<int>(fraction * width);
}

void CCaptionProgress::SetBarRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

int CCaptionProgress::SetBarPos(int position)
{
    // Without a window the new position is not stored either.
    if (!m_hWnd) return -1;
    int previous = std::exchange(m_nPos, position);
    CRect client;
    GetClientRect(&client);
    int width = FillWidth(position, m_nLower, m_nUpper, client.Width());
    // With a range of 0..1000 over 200 pixels, positions 500 to 504 all give 100, so at most the
    // first of them repaints.
    if (width != m_nDrawnWidth) {
        m_nDrawnWidth = width;
        // At once: the driver's timer may not return to the event loop before the next step.
        if (QWidget* w = GetWidget()) w->repaint();
    }
    return previous;
}

void CCaptionProgress::SetWindowText(const std::string& text)
{
    if (text == m_strCaption) return;
    m_strCaption = text;
    if (QWidget* w = GetWidget()) w->repaint();
}

COLORREF CCaptionProgress::SetBarColor(COLORREF colour)
{
    return std::exchange(m_crFill, colour);
}

COLORREF CCaptionProgress::SetBkColor(COLORREF colour)
{
    return std::exchange(m_crEmpty, colour);
}

void CCaptionProgress::OnSize(UINT type, int cx, int cy)
{
    CProgressCtrl::OnSize(type, cx, cy);
    // No position inside the range gives -1, so the next SetBarPos repaints even if the width
    // comes out as before.
    m_nDrawnWidth = -1;
}

BOOL CCaptionProgress::OnOwnerPaint(CDC* dc)
{
    // An empty range draws nothing, but the paint request counts as answered.
    if (m_nLower >= m_nUpper) return TRUE;
    QWidget* w = GetWidget();
    if (!w) return TRUE;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return TRUE;

    const qreal ratio = w->devicePixelRatioF();
    // The image is sized in device pixels while drawing stays in logical ones: 200 by 20 at ratio
    // 1.5 makes 300 by 30.
    QImage image(QSize(client.Width(), client.Height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
        // The enclosing block ends this painter before the image is drawn to the screen. A painter
        // on an image does not take the widget's font, so it is set here.
        QPainter painter(&image);
        painter.setFont(w->font());
        CDC memory(&painter);
        CRect fill = client;
        fill.right = fill.left + FillWidth(m_nPos, m_nLower, m_nUpper, client.Width());
        CRect rest = client;
        rest.left = fill.right;
        memory.FillSolidRect(fill, m_crFill);
        memory.FillSolidRect(rest, m_crEmpty);
        if (m_bShowCaption && !m_strCaption.empty()) {
            memory.SetBkMode(TRANSPARENT);
            const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
            // Both passes centre the text in the whole client area, so the two halves of a letter
            // cut by the fill's edge line up.
            CRect text = client;
            int saved = memory.SaveDC();
            memory.IntersectClipRect(fill);
            memory.SetTextColor(m_crTextOverFill);
            memory.DrawText(m_strCaption, &text, format);
            // Drops the clip to the fill; otherwise the next intersection would be empty and no
            // caption would appear over the rest.
            memory.RestoreDC(saved);
            saved = memory.SaveDC();
            memory.IntersectClipRect(rest);
            memory.SetTextColor(m_crTextOverEmpty);
            memory.DrawText(m_strCaption, &text, format);
            memory.RestoreDC(saved);
        }
    }
    dc->GetPainter()->drawImage(QPoint(0, 0), image);
    return TRUE;
}
