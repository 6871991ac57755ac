/*
 * Paints a push button with icon and caption and tracks whether the mouse hovers over it. The
 * first paint, mouse move or tip text runs EnsureAttached, which settles the default flag, turns
 * on mouse tracking and installs an event filter. From then on mouse, focus, enable and window
 * events change m_bHovering and invalidate the button, and OnOwnerPaint draws background, border,
 * icon, caption and focus rectangle, in that order, from the current state. The captured parent
 * background is kept between paints until the system colours change or UseParentBackground is
 * called again.
 */
#include "widgets/IconButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "ui/dc.h"
#include "ui/resources.h"
#include "widgets/IconButtonLayout.h"

IMPLEMENT_DYNAMIC(CIconButton, CButton)

// What the framework does not pass to the wrapper: the desktop's colour changes and the
// deactivation of the button's window, which end the hover state.
class IconButtonWatch final : public QObject {
public:
    explicit IconButtonWatch(CIconButton& button) : m_button(button) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::ApplicationPaletteChange:
                // The filter sits on the button and on its window; the test lets only the button's
                // own event through, so one change is not handled twice.
                if (object == m_button.GetWidget()) m_button.OnSysColorChange();
                break;
            case QEvent::WindowDeactivate:
                m_button.LeaveHover();
                break;
            default:
                break;
        }
        // False passes the event on: the filter only watches.
        return false;
    }

private:
    CIconButton& m_button;
};

namespace {
QAbstractButton* Button(const CWnd& wnd)
{
    return qobject_cast<QAbstractButton*>(wnd.GetWidget());
}
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
}  // namespace

CIconButton::CIconButton()
{
    ResetColours();
}

CIconButton::~CIconButton()
{
    // The watch refers back to this button, so it is taken off both widgets before the members go.
    // Qt ignores the removal of a filter that is not installed, so a button that is its own window
    // needs no extra test.
    if (m_pWatch) {
        if (QWidget* w = GetWidget()) {
            w->removeEventFilter(m_pWatch.get());
            if (QWidget* top = w->window()) top->removeEventFilter(m_pWatch.get());
        }
    }
}

void CIconButton::ResetColours()
{
    m_crBkIn = m_crBkOut = m_crBkFocus = GetSysColor(COLOR_BTNFACE);
    m_crFgIn = m_crFgOut = m_crFgFocus = GetSysColor(COLOR_BTNTEXT);
}

void CIconButton::EnsureAttached()
{
    QWidget* w = GetWidget();
    // m_pWatch also marks the work as done. Without a widget nothing is set, and a later call
    // tries again.
    if (!w || m_pWatch) return;
    // A default push button keeps that role as a flag; the button itself is drawn here.
    if (m_nDefault < 0) m_nDefault = GetButtonStyle() == BS_DEFPUSHBUTTON ? 1 : 0;
    // Without tracking, Qt reports moves only while a mouse button is held, and hovering would not
    // be noticed.
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_Hover, true);
    m_pWatch = std::make_unique<IconButtonWatch>(*this);
    w->installEventFilter(m_pWatch.get());
    if (QWidget* top = w->window(); top && top != w) top->installEventFilter(m_pWatch.get());
}

BOOL CIconButton::IsDefault() const
{
    // A flag already set wins over the style; the style is asked only while the flag is still -1
    // and a widget exists.
    if (m_nDefault >= 0) return m_nDefault == 1;
    return GetWidget() && GetButtonStyle() == BS_DEFPUSHBUTTON;
}

void CIconButton::SetButtonIcon(UINT iconId)
{
    m_hIcon = AfxLoadIcon(iconId);
    m_nIconWidth = m_nIconHeight = 0;
    // An icon whose size cannot be read is dropped too, so a non-null m_hIcon has a known size
    // when it is painted.
    if (m_hIcon && !GetIconSize(m_hIcon, &m_nIconWidth, &m_nIconHeight)) m_hIcon = nullptr;
    if (!m_hIcon) m_nIconWidth = m_nIconHeight = 0;
    if (m_hWnd) Invalidate();
}

void CIconButton::SetTipText(const char* text, BOOL activate)
{
    // Without a window the text is not kept for later, so the button must be bound before its tip
    // is set.
    if (!text || !m_hWnd) return;
    EnsureAttached();
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipCtrl>();
        m_pToolTip->Create(this);
        m_pToolTip->SetMaxTipWidth(kMaxTipWidth);
    }
    // The tool is registered once; later calls only replace its text and the active state.
    if (!m_bToolAdded) {
        m_pToolTip->AddTool(this, text);
        m_bToolAdded = true;
    }
    m_pToolTip->UpdateTipText(text, this);
    m_pToolTip->Activate(activate);
}

int CIconButton::SetIconLayout(int layout, BOOL repaint)
{
    if (layout < 0 || layout > 3) return 4;
    m_nLayout = layout;
    if (repaint && m_hWnd) Invalidate();
    return 0;
}

void CIconButton::UseParentBackground(BOOL repaint)
{
    m_bParentBackground = TRUE;
    // The next paint captures afresh. Call this again when the parent's look has changed, since a
    // repaint of the parent does not refresh the image.
    m_pBackground.reset();
    if (repaint && m_hWnd) Invalidate();
}

void CIconButton::SetButtonStyle(UINT style, BOOL redraw)
{
    UINT type = style & BS_TYPEMASK;
    // Other button types leave the flag as it is. A value set here before the first use is kept,
    // as EnsureAttached reads the style only for -1.
    if (type == BS_DEFPUSHBUTTON) m_nDefault = 1;
    if (type == BS_PUSHBUTTON) m_nDefault = 0;
    // The base class is told not to redraw, so the redraw argument is decided on below.
    CButton::SetButtonStyle(style, FALSE);
    if (redraw && m_hWnd) Invalidate();
}

void CIconButton::SetFlat(BOOL flat, BOOL repaint)
{
    m_bFlat = flat;
    if (repaint && m_hWnd) Invalidate();
}

void CIconButton::SetDrawBorder(BOOL drawBorder, BOOL repaint)
{
    m_bDrawBorder = drawBorder;
    if (repaint && m_hWnd) Invalidate();
}

void CIconButton::SetFlatFocus(BOOL flatFocus, BOOL repaint)
{
    m_bFlatFocus = flatFocus;
    if (repaint && m_hWnd) Invalidate();
}

void CIconButton::OnMouseMove(UINT flags, CPoint point)
{
    EnsureAttached();
    CButton::OnMouseMove(flags, point);
    // A drag that began elsewhere does not start a hover: the left button is down and m_bHovering
    // is still false. A press that began during a hover goes on being tracked. Buttons that are
    // not flat have no hover look to update.
    if (((flags & MK_LBUTTON) && !m_bHovering) || !m_bFlat) return;
    CRect client;
    GetClientRect(&client);
    bool over = client.PtInRect(point);
    // Without always-track, a hover counts only while one of this application's windows is active;
    // activeWindow is null otherwise.
    if (over && !m_bAlwaysTrack) over = QApplication::activeWindow() != nullptr;
    if (over) {
        // Repaints only on the change, not on each move inside the button.
        if (!m_bHovering) {
            m_bHovering = TRUE;
            Invalidate();
        }
    } else {
        LeaveHover();
    }
}

void CIconButton::LeaveHover()
{
    if (m_bFlat && m_bHovering) {
        m_bHovering = FALSE;
        if (m_hWnd) Invalidate();
    }
}

void CIconButton::OnMouseLeave()
{
    LeaveHover();
    CButton::OnMouseLeave();
}

void CIconButton::OnKillFocus(CWnd* newWindow)
{
    CButton::OnKillFocus(newWindow);
    LeaveHover();
}

void CIconButton::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    if (!enable) {
        // Qt hands the focus of a disabled widget to the next tab stop itself.
        LeaveHover();
    }
}

void CIconButton::OnLButtonDown(UINT flags, CPoint point)
{
    CButton::OnLButtonDown(flags, point);
    // Takes the focus on a press even where the widget's policy covers only the Tab key. A policy
    // of Qt::NoFocus is respected, and the focus stays where it was.
    if (QWidget* w = GetWidget(); w && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::MouseFocusReason);
}

void CIconButton::OnSysColorChange()
{
    // The captured pixels still show the old colours, so the next paint must take them again.
    m_pBackground.reset();
    ResetColours();
    if (m_hWnd) Invalidate();
}

void CIconButton::CaptureParentBackground(const CRect& client)
{
    QWidget* w = GetWidget();
    QWidget* parent = w ? w->parentWidget() : nullptr;
    // The image stays null without a parent; the paint then draws no background and tries again
    // next time.
    if (!parent) return;
    const qreal ratio = w->devicePixelRatioF();
    auto image =
        std::make_unique<QImage>(QSize(client.Width(), client.Height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(ratio);
    // Gives the image an opaque base, so that no pixel the parent leaves unpainted stays
    // undefined.
    image->fill(parent->palette().color(parent->backgroundRole()));
    // The parent alone, without its children (this button among them).
    QRect under(w->mapTo(parent, QPoint(0, 0)), QSize(client.Width(), client.Height()));
    // The region is moved to the image's origin: a 24 by 24 button at (40, 10) gets the parent's
    // pixels from there, drawn at (0, 0). Leaving out DrawChildren also keeps this call, made
    // during the button's own paint, from painting the button again.
    parent->render(image.get(), QPoint(), QRegion(under), QWidget::DrawWindowBackground);
    m_pBackground = std::move(image);
}

BOOL CIconButton::OnOwnerPaint(CDC* dc)
{
    EnsureAttached();
    QAbstractButton* button = Button(*this);
    if (!button) return FALSE;
    QPainter* painter = dc->GetPainter();
    const bool pressed = button->isDown();
    const bool focused = button->hasFocus();
    const bool disabled = !button->isEnabled();

    CRect item;
    GetClientRect(&item);
    dc->SetBkMode(TRANSPARENT);

    // Background.
    if (m_bParentBackground) {
        if (!m_pBackground) CaptureParentBackground(item);
        if (m_pBackground) painter->drawImage(QPoint(0, 0), *m_pBackground);
    } else {
        // The black frame takes one pixel on each side, and the smaller rectangle then serves the
        // border, icon, caption and focus rectangle as well.
        if (!m_bFlat && (focused || IsDefault())) {
            dc->FrameRect(item, RGB(0, 0, 0));
            item.DeflateRect(1, 1);
        }
        // Hovering or pressing outranks focus; the caption colour below follows the same order.
        COLORREF back = (m_bHovering || pressed) ? m_crBkIn : focused ? m_crBkFocus : m_crBkOut;
        dc->FillSolidRect(item, back);
    }

    // Border.
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        if (m_bFlat) {
            if (m_bDrawBorder) dc->Draw3dRect(item, shadow, highlight);
        } else {
            dc->FrameRect(item, shadow);
        }
    } else if (m_bFlat) {
        if (m_bHovering && m_bDrawBorder) dc->Draw3dRect(item, highlight, shadow);
    } else {
        // A raised edge two pixels thick. Ends follow GDI's rule that LineTo leaves out its last
        // point, hence item.right and item.top - 1. The dark lines come after the highlight and so
        // win the bottom-left and top-right corner pixels that both cover.
        const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
        dc->SetPenColor(highlight);
        dc->MoveTo(item.left, item.bottom - 1);
        dc->LineTo(item.left, item.top);
        dc->LineTo(item.right, item.top);
        dc->SetPenColor(light);
        dc->MoveTo(item.left + 1, item.bottom - 2);
        dc->LineTo(item.left + 1, item.top + 1);
        dc->LineTo(item.right - 1, item.top + 1);
        dc->SetPenColor(dark);
        dc->MoveTo(item.left, item.bottom - 1);
        dc->LineTo(item.right - 1, item.bottom - 1);
        dc->LineTo(item.right - 1, item.top - 1);
        dc->SetPenColor(shadow);
        dc->MoveTo(item.left + 1, item.bottom - 2);
        dc->LineTo(item.right - 2, item.bottom - 2);
        dc->LineTo(item.right - 2, item.top);
    }

    // Icon.
    const std::string caption = GetWindowText();
    const bool hasCaption = !caption.empty();
    // Without an icon the size is 0 by 0, so the placement reserves no icon extent from old
    // values.
    CSize iconSize{m_hIcon ? m_nIconWidth : 0, m_hIcon ? m_nIconHeight : 0};
    IconButtonPlacement place =
        PlaceIconAndCaption(m_nLayout, item, iconSize, hasCaption, m_ptImageOrigin, pressed, m_ptPressedOffset);
    if (m_hIcon)
        dc->DrawIcon(place.icon.left, place.icon.top, m_hIcon, m_nIconWidth, m_nIconHeight, disabled ? TRUE : FALSE);

    // Caption: measured with word breaks in its area, that rectangle centred in the area.
    if (hasCaption) {
        // Selected before measuring, so that the measured size belongs to the font that draws.
        dc->SelectFont(GetFont());
        CRect measured(0, 0, place.caption.Width(), place.caption.Height());
        // DT_CALCRECT draws nothing; it only fits the rectangle to the text broken at the area's
        // width.
        dc->DrawText(caption, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
        CRect text = place.caption;
        // In an area of 100 by 40, a text measured at 60 by 26 moves by 20 and 7.
        text.OffsetRect((place.caption.Width() - measured.Width()) / 2,
                        (place.caption.Height() - measured.Height()) / 2);
        text.right = text.left + measured.Width();
        text.bottom = text.top + measured.Height();
        if (pressed) text.OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
        if (disabled) {
            CRect raised = text;
            // The light copy goes one pixel right and down and is drawn first; in the other order
            // it would cover the shadow text.
            raised.OffsetRect(1, 1);
            dc->SetTextColor(highlight);
            dc->DrawText(caption, &raised, DT_WORDBREAK | DT_CENTER);
            dc->SetTextColor(shadow);
            dc->DrawText(caption, &text, DT_WORDBREAK | DT_CENTER);
        } else {
            dc->SetTextColor((m_bHovering || pressed) ? m_crFgIn : focused ? m_crFgFocus : m_crFgOut);
            dc->DrawText(caption, &text, DT_WORDBREAK | DT_CENTER);
        }
    }

    // Focus rectangle: flat buttons show none unless asked to.
    if ((!m_bFlat || m_bFlatFocus) && focused) {
        CRect focus = item;
        // Three pixels in clears the two-pixel raised edge and leaves a gap of one.
        focus.DeflateRect(3, 3);
        QStyleOptionFocusRect option;
        option.initFrom(button);
        option.rect = ToQRect(focus);
        button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, button);
    }
    return TRUE;
}
