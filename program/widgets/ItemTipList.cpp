/*
 * Watches the mouse over a list view through an event filter and lays a tip over an entry whose
 * text is too wide. AttachView both installs the filter and, given null, undoes everything. The
 * filter holds the view, so GetView is null before an attachment and after the view is destroyed.
 * OnMouseMove decides for the entry under the mouse, and a timer hides the tip once the cursor has
 * left or the view is no longer visible.
 */
#include "widgets/ItemTipList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include "ui/dc.h"
#include "widgets/ItemTipWindow.h"

IMPLEMENT_DYNAMIC(CItemTipList, CListBox)

// Mouse moves over a list go to its viewport, not to the view the wrapper is attached to.
class ItemTipViewFilter final : public QObject {
public:
    explicit ItemTipViewFilter(CItemTipList& list) : m_list(list) {}
    // Turns null by itself when the view is deleted, so neither GetView nor AttachView touches a
    // dead view.
    QPointer<QAbstractItemView> view;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::MouseMove: {
                QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
                m_list.OnMouseMove(0, CPoint(p.x(), p.y()));
                break;
            }
            case QEvent::Hide:
                // The filter sits on the view and on its viewport; only the view's own hiding
                // takes the tip down.
                if (object == view) m_list.HideTip();
                break;
            default:
                break;
        }
        // False passes the event on, so the list still selects and scrolls as usual.
        return false;
    }

private:
    CItemTipList& m_list;
};

CItemTipList::CItemTipList() = default;

CItemTipList::~CItemTipList()
{
    AttachView(nullptr);
}

void CItemTipList::AttachView(QAbstractItemView* view)
{
    // An earlier attachment is undone first, so that a second call does not leave a filter on the
    // old view.
    if (m_pFilter && m_pFilter->view) {
        m_pFilter->view->removeEventFilter(m_pFilter.get());
        if (QWidget* port = m_pFilter->view->viewport()) port->removeEventFilter(m_pFilter.get());
    }
    HideTip();
    // This has to come before Detach, while the window that has the timer is still attached.
    if (m_hWnd) KillTimer(kTipTimer);
    m_pFilter.reset();
    if (!view) {
        m_pTip.reset();
        if (GetWidget()) Detach();
        return;
    }
    if (GetWidget() != view) Attach(view);
    m_pFilter = std::make_unique<ItemTipViewFilter>(*this);
    m_pFilter->view = view;
    // Without mouse tracking Qt reports moves only while a button is held down.
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->installEventFilter(m_pFilter.get());
    view->viewport()->installEventFilter(m_pFilter.get());
    EnsureTip();
}

QAbstractItemView* CItemTipList::GetView() const
{
    return m_pFilter ? m_pFilter->view.data() : nullptr;
}

void CItemTipList::EnsureTip()
{
    // The list's tip has no border: it looks like the entry itself, highlighted.
    if (!m_pTip) m_pTip = std::make_unique<ItemTipWindow>(false);
}

void CItemTipList::OnMouseMove(UINT, CPoint point)
{
    QAbstractItemView* view = GetView();
    if (!view) return;
    QWidget* port = view->viewport();
    if (!port->rect().contains(QPoint(point.x, point.y))) {
        HideTip();
        return;
    }
    QModelIndex index = view->indexAt(QPoint(point.x, point.y));
    if (!index.isValid()) return;
    QString text = index.data(Qt::DisplayRole).toString();
    QRect entry = view->visualRect(index);
    QFontMetrics metrics(view->font());
    // For an entry 120 pixels wide, with a slack of 3, the tip appears from a text width of 118.
    if (metrics.horizontalAdvance(text) > entry.width() - kEntrySlack) {
        EnsureTip();
        const QPalette& pal = QApplication::palette();
        // visualRect is in viewport coordinates, so the viewport, not the view, maps the corner to
        // the screen.
        m_pTip->ShowAt(text, port->mapToGlobal(entry.topLeft()), view->font(), pal.color(QPalette::HighlightedText),
                       pal.color(QPalette::Highlight));
        SetTimer(kTipTimer, kTipTimerMs);
    } else {
        HideTip();
    }
}

void CItemTipList::OnTimer(UINT_PTR id)
{
    if (id != kTipTimer) {
        CListBox::OnTimer(id);
        return;
    }
    QAbstractItemView* view = GetView();
    if (view && view->isVisible() && view->viewport()->rect().contains(view->viewport()->mapFromGlobal(QCursor::pos())))
        return;
    KillTimer(kTipTimer);
    HideTip();
}

BOOL CItemTipList::IsTipShown() const
{
    return m_pTip && m_pTip->IsShown() ? TRUE : FALSE;
}

std::string CItemTipList::GetTipText() const
{
    return m_pTip ? m_pTip->text().toStdString() : std::string();
}

CRect CItemTipList::GetTipRect() const
{
    if (!m_pTip) return CRect();
    QRect g = m_pTip->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CItemTipList::HideTip()
{
    if (m_pTip && m_pTip->isVisible()) m_pTip->hide();
}
