/*
 * Shows the selected text in a tip when it is too wide for the text area, and leaves the drop-down
 * list's entries to m_listBox. Paints and mouse moves both pass through EnsureAttached, which
 * creates whatever is still missing. A mouse move then shows or hides the tip, and while it is up
 * a timer compares the real cursor position with the text area.
 */
#include "widgets/ItemTipCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QStyle>

#include "widgets/ItemTipWindow.h"

IMPLEMENT_DYNAMIC(CItemTipCombo, CComboBox)

namespace {
QComboBox* Combo(const CWnd& wnd)
{
    return qobject_cast<QComboBox*>(wnd.GetWidget());
}
}  // namespace

CItemTipCombo::CItemTipCombo() = default;

CItemTipCombo::~CItemTipCombo()
{
    m_listBox.AttachView(nullptr);
}

void CItemTipCombo::EnsureAttached()
{
    QComboBox* combo = Combo(*this);
    if (!combo) return;
    if (!m_pTip) m_pTip = std::make_unique<ItemTipWindow>(true);
    // GetView turns null again when the attached view is destroyed, so a new drop-down view is
    // picked up at the next paint or mouse move.
    if (!m_listBox.GetView() && combo->view()) m_listBox.AttachView(combo->view());
}

BOOL CItemTipCombo::OnOwnerPaint(CDC*)
{
    EnsureAttached();
    return FALSE;  // the combo box keeps its own look
}

CRect CItemTipCombo::TextArea() const
{
    CRect area;
    GetClientRect(&area);
    int button = 0;
    if (QWidget* w = GetWidget()) button = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) + 2;
    area.right -= button;
    return area;
}

void CItemTipCombo::OnMouseMove(UINT, CPoint point)
{
    EnsureAttached();
    QComboBox* combo = Combo(*this);
    if (!combo || !m_pTip) return;
    CRect area = TextArea();
    if (!area.PtInRect(point)) {
        m_pTip->hide();
        return;
    }
    QString text = combo->currentText();
    QFontMetrics metrics(combo->font());
    // With a text area 100 pixels wide and a slack of 6, text wider than 94 pixels gets the tip.
    if (metrics.horizontalAdvance(text) > area.Width() - kTextSlack) {
        const QPalette& pal = QApplication::palette();
        bool focused = combo->hasFocus();
        QColor fore = pal.color(focused ? QPalette::HighlightedText : QPalette::WindowText);
        QColor back = pal.color(focused ? QPalette::Highlight : QPalette::Window);
        m_pTip->ShowAt(text, combo->mapToGlobal(QPoint(area.left + 1, area.top + 3)), combo->font(), fore, back);
        SetTimer(kTipTimer, kTipTimerMs);
    } else {
        m_pTip->hide();
    }
}

void CItemTipCombo::OnTimer(UINT_PTR id)
{
    if (id != kTipTimer) {
        CComboBox::OnTimer(id);
        return;
    }
    QComboBox* combo = Combo(*this);
    if (combo) {
        QPoint p = combo->mapFromGlobal(QCursor::pos());
        // The timer keeps running while the cursor is over the text area. A mouse that leaves the
        // control may send it no further move, so the tip is taken down from here.
        if (TextArea().PtInRect(CPoint(p.x(), p.y()))) return;
    }
    KillTimer(kTipTimer);
    if (m_pTip) m_pTip->hide();
}

BOOL CItemTipCombo::IsTipShown() const
{
    return m_pTip && m_pTip->IsShown() ? TRUE : FALSE;
}

std::string CItemTipCombo::GetTipText() const
{
    return m_pTip ? m_pTip->text().toStdString() : std::string();
}

CRect CItemTipCombo::GetTipRect() const
{
    if (!m_pTip) return CRect();
    QRect g = m_pTip->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}
