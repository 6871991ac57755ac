// CWnd: attachment to widgets, handles, routing of messages, geometry and state.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <mutex>
#include <unordered_map>

#include "ui/detail/ui_internal.h"

namespace {
// Handle → wrapper, for FromHandle (handles are made and dropped on several threads).
std::mutex g_handlesMutex;
// The map is allocated once and not freed, so a wrapper destroyed during program exit can still
// remove its handle. Use the returned reference only while g_handlesMutex is held, as the callers
// here do.
std::unordered_map<HWND, CWnd*>& Handles()
{
    static auto* m = new std::unordered_map<HWND, CWnd*>;
    return *m;
}

// Entry point for messages that reach a wrapper's handle. WM_DESTROY is answered before the
// context is touched, because DropHandle also runs from ~CWnd, when the derived part of the object
// is already gone and its overrides must not be called.
LRESULT HandleProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context)
{
    if (msg == WM_DESTROY) return 0;
    auto* wnd = static_cast<CWnd*>(context);
    LRESULT result = 0;
    Guard([&] { result = wnd->WindowProc(msg, wParam, lParam); });
    return result;
}

// The handle is usable by FromHandle once it is in the map. Callers detach first, so a wrapper
// does not leave an older handle registered.
void MakeHandle(CWnd& wnd)
{
    wnd.m_hWnd = CreateMessageWindow(&HandleProc, &wnd);
    std::lock_guard lock(g_handlesMutex);
    Handles()[wnd.m_hWnd] = &wnd;
}

void DropHandle(CWnd& wnd)
{
    // Returning on a null handle lets Detach run any number of times.
    if (!wnd.m_hWnd) return;
    {
        // The entry goes before the handle is destroyed, so FromHandle cannot find a wrapper
        // through a dying handle. The lock covers just the erase: the mutex is not recursive, and
        // message handling looks up handles too.
        std::lock_guard lock(g_handlesMutex);
        Handles().erase(wnd.m_hWnd);
    }
    ::DestroyWindow(wnd.m_hWnd);
    wnd.m_hWnd = nullptr;
}

// Qt leaves the released button out of buttons() on a release event, so OnLButtonUp for a plain
// left click gets flags 0, while the matching OnLButtonDown gets MK_LBUTTON.
UINT MouseFlags(Qt::MouseButtons buttons)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    return f;
}

// Forwards a bound widget's events to its wrapper's virtuals.
class BoundFilter final : public QObject {
public:
    // Returning true stops the event here; returning false lets the widget handle it as well. The
    // wrapper is looked up again for each event, so a widget whose wrapper has detached simply
    // behaves as a plain widget although the filter stays installed.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget) return false;
        CWnd* wnd = BoundWnd(widget);
        if (!wnd) return false;
        switch (event->type()) {
            // The painter lives only inside this case, so it has ended before the widget's own
            // painting opens another one on the same device. An OnOwnerPaint result other than
            // FALSE suppresses the widget's own painting.
            case QEvent::Paint: {
                BOOL drawn = FALSE;
                QPainter painter(widget);
                CDC dc(&painter);
                Guard([&] { drawn = wnd->OnOwnerPaint(&dc); });
                return drawn != FALSE;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                QPoint p = e->position().toPoint();
                Guard([&] { wnd->OnMouseMove(MouseFlags(e->buttons()), CPoint(p.x(), p.y())); });
                return false;
            }
            case QEvent::MouseButtonPress:
            // Qt delivers the second press of a double click as MouseButtonDblClick, so without
            // this case OnLButtonDown would miss every second quick click.
            case QEvent::MouseButtonDblClick: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() != Qt::LeftButton) return false;
                QPoint p = e->position().toPoint();
                Guard([&] { wnd->OnLButtonDown(MouseFlags(e->buttons()), CPoint(p.x(), p.y())); });
                return false;
            }
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() != Qt::LeftButton) return false;
                QPoint p = e->position().toPoint();
                Guard([&] { wnd->OnLButtonUp(MouseFlags(e->buttons()), CPoint(p.x(), p.y())); });
                return false;
            }
            case QEvent::Leave:
                Guard([&] { wnd->OnMouseLeave(); });
                return false;
            case QEvent::FocusIn:
                Guard([&] { wnd->OnSetFocus(nullptr); });
                return false;
            case QEvent::FocusOut:
                Guard([&] { wnd->OnKillFocus(nullptr); });
                return false;
            // Qt also sends this when an ancestor is enabled or disabled, so OnEnable receives the
            // effective state, unlike IsWindowEnabled, which reports the widget's own flag.
            case QEvent::EnabledChange:
                Guard([&] { wnd->OnEnable(widget->isEnabled() ? TRUE : FALSE); });
                return false;
            case QEvent::Resize: {
                QSize s = widget->size();
                Guard([&] { wnd->OnSize(0, s.width(), s.height()); });
                return false;
            }
            case QEvent::ContextMenu: {
                // Bound controls let the event pass on to their parent; the dialog is where it is
                // answered, so the menu is raised once.
                if (!widget->property(kPropDialog).toBool()) return false;
                auto* e = static_cast<QContextMenuEvent*>(event);
                // childAt can return an inner part of a composite control. The loop climbs from
                // there to the nearest widget with a control id; if it reaches the dialog itself,
                // or there is no child at the point, the dialog's own wrapper becomes the target.
                QWidget* child = widget->childAt(e->pos());
                while (child && child != widget && CtrlIdOf(child) == 0) child = child->parentWidget();
                CWnd* target = (child && child != widget) ? WndForWidget(child) : wnd;
                QPoint g = e->globalPos();
                Guard([&] { wnd->OnContextMenu(target, CPoint(g.x(), g.y())); });
                return true;
            }
            case QEvent::DragEnter: {
                if (!wnd->State().acceptFiles) return false;
                auto* e = static_cast<QDragEnterEvent*>(event);
                // A drag without URLs is consumed but not accepted, so Qt will not offer it for
                // dropping here.
                if (e->mimeData()->hasUrls()) e->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                if (!wnd->State().acceptFiles) return false;
                auto* e = static_cast<QDropEvent*>(event);
                // Only local files are passed on. Dropping one file and one web link gives a
                // single path; dropping just the link gives none, and OnDropFiles is not called.
                std::vector<std::string> paths;
                for (const QUrl& url : e->mimeData()->urls())
                    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
                e->acceptProposedAction();
                if (!paths.empty()) Guard([&] { wnd->OnDropFiles(paths); });
                return true;
            }
            default:
                return false;
        }
    }
};

// One filter serves all bound widgets because it keeps no state of its own. It is not deleted, so
// it outlasts the widgets it is installed on.
BoundFilter* Filter()
{
    static BoundFilter* f = new BoundFilter;
    return f;
}

// Finds the wrapper that stands for a widget under the cursor or with the focus. An inner part
// with neither id nor wrapper is skipped: an edit field inside a control with id 1001 yields the
// wrapper of control 1001. Null means that no ancestor qualifies.
CWnd* WrapperOfFocus(QWidget* w)
{
    while (w && CtrlIdOf(w) == 0 && !BoundWnd(w)) w = w->parentWidget();
    if (!w) return nullptr;
    if (CWnd* b = BoundWnd(w); b && w->property(kPropDialog).toBool()) return b;
    return WndForWidget(w);
}
}  // namespace

// ------------------------------------------------------------------------------------------
// Message map

const MessageMap::CommandFn* MessageMap::FindCommand(UINT id, UINT code) const
{
    // The search starts with the most derived map and moves to the base maps, so a derived entry
    // overrides a base entry for the same id and code. Both range ends count: an entry for 100 to
    // 103 matches 103 but not 104. Within one map the first match wins.
    for (const MessageMap* m = this; m; m = m->m_base)
        for (const auto& e : m->m_commands)
            if (id >= e.first && id <= e.last && code == e.code) return &e.fn;
    return nullptr;
}

const MessageMap::NotifyFn* MessageMap::FindNotify(UINT id, int code) const
{
    for (const MessageMap* m = this; m; m = m->m_base)
        for (const auto& e : m->m_notifies)
            if (e.id == id && e.code == code) return &e.fn;
    return nullptr;
}

const MessageMap::MessageFn* MessageMap::FindMessage(UINT msg) const
{
    for (const MessageMap* m = this; m; m = m->m_base)
        for (const auto& e : m->m_messages)
            if (e.msg == msg) return &e.fn;
    return nullptr;
}

// ------------------------------------------------------------------------------------------
// Attachment helpers

void AttachWidget(CWnd& wnd, QWidget* widget, bool bound)
{
    // Detaching first ends the old connection, binding and handle. It also resets ownsWidget, so
    // code that wants the wrapper to own the widget must set that flag after attaching.
    wnd.Detach();
    WndState& st = wnd.State();
    st.widget = widget;
    MakeHandle(wnd);
    CWnd* self = &wnd;
    // When Qt destroys the widget first, the wrapper must let go of it. The pointer is cleared
    // before Detach so that Detach does not write a property on a widget in destruction. The
    // lambda holds a raw pointer to the wrapper, which is why Detach has to disconnect it before
    // the wrapper dies.
    st.destroyed = QObject::connect(widget, &QObject::destroyed, [self] {
        WndState& s = self->State();
        s.widget.clear();
        self->Detach();
    });
    // Only a bound wrapper is stored on the widget and receives its events through the filter.
    // Wrappers that WndForWidget makes are unbound, so their mouse, paint and focus virtuals are
    // not called from there.
    if (bound) {
        st.bound = true;
        widget->setProperty(kPropBound, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(self)));
        // Installing the same filter again on a widget moves it rather than adding it twice, so
        // rebinding does not deliver events double.
        widget->installEventFilter(Filter());
        // Without tracking, Qt reports mouse moves only while a button is down, and OnMouseMove
        // would miss plain hovering.
        if (!widget->property(kPropDialog).toBool()) widget->setMouseTracking(true);
    }
}

// The property holds a raw address that does not keep the wrapper alive. This works because ~CWnd
// calls Detach, which removes the property if it still names that wrapper.
CWnd* BoundWnd(const QWidget* widget)
{
    if (!widget) return nullptr;
    QVariant v = widget->property(kPropBound);
    if (!v.isValid()) return nullptr;
    return reinterpret_cast<CWnd*>(v.value<quintptr>());
}

// Zero stands for a missing id as well as for a stored zero; code that must tell them apart checks
// the property itself, as FindItem does.
int CtrlIdOf(const QWidget* widget)
{
    if (!widget) return 0;
    QVariant v = widget->property(kPropCtrlId);
    return v.isValid() ? v.toInt() : 0;
}

CtlKind CtrlKindOf(const QWidget* widget)
{
    QVariant v = widget ? widget->property(kPropCtrlKind) : QVariant();
    return v.isValid() ? static_cast<CtlKind>(v.toInt()) : CtlKind::Custom;
}

QWidget* FindItem(const QWidget* parent, int id)
{
    if (!parent) return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only direct children are searched, and child windows such as nested dialogs are left
        // out. The isValid test keeps a search for id 0 from matching widgets that have no id.
        // With duplicate ids the first child in Qt's order is returned.
        if (w && !w->isWindow() && w->property(kPropCtrlId).isValid() && CtrlIdOf(w) == id) return w;
    }
    return nullptr;
}

// The search begins at the parent, so a dialog is not its own owner, and it ends at the nearest
// dialog even if that one has no wrapper, which gives null.
CWnd* OwnerDialogOf(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w->property(kPropDialog).toBool()) return BoundWnd(w);
    return nullptr;
}

CWnd* WndForWidget(QWidget* widget)
{
    if (!widget) return nullptr;
    // The wrapper bound to the control (DDX_Control, SubclassDlgItem) is the window's own.
    if (CWnd* bound = BoundWnd(widget)) return bound;
    CWnd* parent = OwnerDialogOf(widget);
    if (!parent) return nullptr;
    int id = CtrlIdOf(widget);
    auto& items = parent->State().items;
    // IDC_STATIC items share an id: only items with their own id get a lasting wrapper.
    auto it = items.find(id);
    // An id match is not enough: the entry may belong to another widget with the same id, or to
    // one that has since been destroyed, whose wrapper now returns null from GetWidget.
    if (it != items.end() && it->second->GetWidget() == widget) return it->second.get();
    auto wrapper = MakeItemWrapper(CtrlKindOf(widget));
    AttachWidget(*wrapper, widget, false);
    CWnd* raw = wrapper.get();
    // The dialog's item map owns the wrapper. If two widgets share an id, storing the second
    // destroys the first one's wrapper, so a pointer obtained for a shared id lasts only until its
    // sibling is looked up.
    items[id] = std::move(wrapper);
    return raw;
}

void RouteCommand(QWidget* control, UINT code)
{
    CWnd* dialog = OwnerDialogOf(control);
    if (!dialog) return;
    UINT id = static_cast<UINT>(CtrlIdOf(control));
    Guard([&] { dialog->OnCommand(id, code); });
}

// Fills in the sender fields of the caller's header before dispatching, so hdr must not be null.
// The handler's result is dropped; what the caller can read back is whatever the handler writes
// into the header.
void RouteNotify(QWidget* control, int code, NMHDR* hdr)
{
    CWnd* dialog = OwnerDialogOf(control);
    if (!dialog) return;
    CWnd* item = WndForWidget(control);
    hdr->hwndFrom = item ? item->m_hWnd : nullptr;
    hdr->idFrom = static_cast<UINT_PTR>(CtrlIdOf(control));
    hdr->code = code;
    LRESULT result = 0;
    Guard([&] { dialog->OnNotify(static_cast<UINT>(hdr->idFrom), hdr, &result); });
}

void RouteHScroll(QWidget* slider, UINT code, int pos)
{
    CWnd* dialog = OwnerDialogOf(slider);
    if (!dialog) return;
    CWnd* item = WndForWidget(slider);
    // The position goes through whole here, while WM_HSCROLL in WindowProc carries it in a 16-bit
    // word and so reaches at most 65535.
    Guard([&] { dialog->OnHScroll(code, static_cast<UINT>(pos), item); });
}

// ------------------------------------------------------------------------------------------
// CWnd

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::CWnd() : m_state(std::make_unique<WndState>())
{
    m_state->self = this;
}

CWnd::~CWnd()
{
    // Item wrappers go first, while the dialog's widget still exists. The owned widget is read
    // before Detach, which clears both the pointer and ownsWidget, and is deleted afterwards, when
    // its destroyed signal is no longer connected to this object.
    m_state->items.clear();
    QWidget* owned = m_state->ownsWidget ? m_state->widget.data() : nullptr;
    Detach();
    delete owned;
}

// The lock covers only the lookup and does not keep the wrapper alive afterwards, so the caller
// must know that the window outlasts its use of the pointer.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd) return nullptr;
    std::lock_guard lock(g_handlesMutex);
    auto it = Handles().find(hwnd);
    return it == Handles().end() ? nullptr : it->second;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent) return FALSE;
    // Items of a painted dialog have no widget. This wrapper takes over the pointers to the item
    // and its painter and gets a handle of its own, but owns neither of them.
    if (parent->m_state->paintedOwner) {
        CWnd* item = PaintedDlgItem(*parent, static_cast<int>(id));
        if (!item) return FALSE;
        AttachPainted(*this, item->m_state->painted, item->m_state->paintedOwner);
        return TRUE;
    }
    QWidget* item = FindItem(parent->GetWidget(), static_cast<int>(id));
    if (!item) return FALSE;
    AttachWidget(*this, item, true);
    return TRUE;
}

void AttachPainted(CWnd& wnd, PaintedItem* item, ThreadDialogPainter* owner)
{
    wnd.Detach();
    WndState& st = wnd.State();
    st.painted = item;
    st.paintedOwner = owner;
    MakeHandle(wnd);
}

BOOL CWnd::Attach(QWidget* widget)
{
    if (!widget) return FALSE;
    AttachWidget(*this, widget, true);
    return TRUE;
}

// Returns the wrapper to its unattached state and may be called repeatedly. Item wrappers and the
// acceptFiles flag are kept; callers that end the window clear the items themselves.
void CWnd::Detach()
{
    WndState& st = *m_state;
    if (st.destroyed) QObject::disconnect(st.destroyed);
    st.destroyed = {};
    // Another wrapper may have bound the same widget since. Comparing with this keeps the older
    // wrapper from erasing the newer binding. It must run before the widget pointer is cleared.
    if (st.bound && st.widget && BoundWnd(st.widget) == this) st.widget->setProperty(kPropBound, QVariant());
    st.bound = false;
    st.widget.clear();
    st.painted = nullptr;
    st.paintedOwner = nullptr;
    st.ownsWidget = false;
    DropHandle(*this);
}

QWidget* CWnd::GetWidget() const
{
    return m_state->widget.data();
}

BOOL CWnd::DestroyWindow()
{
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    // OnDestroy runs while the widget, its items and the handle are still attached, so an override
    // can read controls for the last time. A painted window has no widget and has already returned
    // FALSE.
    Guard([&] { OnDestroy(); });
    bool owned = m_state->ownsWidget;
    m_state->items.clear();
    Detach();
    // A widget that is not owned is deleted later by the event loop, as it may still be handling
    // the event that led here; hiding it makes it disappear at once.
    w->hide();
    if (owned)
        delete w;
    else
        w->deleteLater();
    return TRUE;
}

int CWnd::GetDlgCtrlID() const
{
    if (m_state->painted) return PaintedId(*m_state);
    return CtrlIdOf(GetWidget());
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // A painted dialog has an owner but no item of its own, while a wrapper for one of its items
    // has both. Only the dialog takes this path.
    if (m_state->paintedOwner && !m_state->painted) return PaintedDlgItem(*this, id);
    QWidget* item = FindItem(GetWidget(), id);
    return item ? WndForWidget(item) : nullptr;
}

CWnd* CWnd::GetParent() const
{
    QWidget* w = GetWidget();
    if (!w) return nullptr;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        // The wrapper test comes before the window test, so a bound top-level window counts as a
        // parent. The climb ends there and does not go on to that window's owner.
        if (CWnd* b = BoundWnd(p)) return b;
        if (p->isWindow()) break;
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    QWidget* w = GetWidget();
    if (!w) return nullptr;
    return BoundWnd(w->window());
}

DWORD CWnd::GetStyle() const
{
    QWidget* w = GetWidget();
    if (!w) return m_state->painted && PaintedVisible(*m_state) ? WS_VISIBLE | WS_CHILD : 0;
    DWORD s = 0;
    // Visibility and disabling are the widget's own flags, not inherited state: an enabled button
    // in a hidden, disabled dialog still reports WS_VISIBLE and not WS_DISABLED.
    if (!w->isHidden()) s |= WS_VISIBLE;
    if (w->testAttribute(Qt::WA_ForceDisabled)) s |= WS_DISABLED;
    if (!w->isWindow()) s |= WS_CHILD;
    if (w->focusPolicy() & Qt::TabFocus) s |= WS_TABSTOP;
    if (w->property(kPropGroup).toBool()) s |= WS_GROUP;
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault()) s |= BS_DEFPUSHBUTTON;
    return s;
}

// The result is the visibility before the call, not success: showing a hidden window returns
// FALSE. It follows the widget's own hidden flag, whereas IsWindowVisible also needs the ancestors
// to be shown.
BOOL CWnd::ShowWindow(int command)
{
    if (m_state->painted) {
        bool was = PaintedVisible(*m_state);
        PaintedSetVisible(*m_state, command != SW_HIDE);
        return was ? TRUE : FALSE;
    }
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    bool was = !w->isHidden();
    switch (command) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_MINIMIZE:
            w->showMinimized();
            break;
        case SW_RESTORE:
            w->showNormal();
            break;
        default:
            w->show();
            break;
    }
    return was ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    if (m_state->painted) return PaintedVisible(*m_state) ? TRUE : FALSE;
    QWidget* w = GetWidget();
    return w && w->isVisible() ? TRUE : FALSE;
}

// Returns whether the widget was disabled before, so FALSE can mean that it was already enabled or
// that there is no widget.
BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    bool wasDisabled = w->testAttribute(Qt::WA_ForceDisabled);
    w->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = GetWidget();
    if (!w) return m_state->painted ? TRUE : FALSE;
    return w->testAttribute(Qt::WA_ForceDisabled) ? FALSE : TRUE;
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = GetWidget();
    return w && w->isMinimized() ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::string& text)
{
    if (m_state->painted) {
        PaintedSetText(*m_state, text);
        return;
    }
    QWidget* w = GetWidget();
    if (!w) return;
    QString t = QString::fromStdString(text);
    // The window test comes first, so a top-level widget gets a title whatever its class.
    // GetWindowText must test the types in the same order to read from the place this writes to.
    if (w->isWindow()) {
        w->setWindowTitle(t);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(t);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(t);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(t);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(t);
    } else {
        // Other widget types keep their text in a dynamic property, which has no visible effect by
        // itself, hence the update. Equal text returns early to avoid a needless repaint.
        if (w->property("morvane_text").toString() == t) return;
        w->setProperty("morvane_text", t);
        w->update();
    }
}

void CWnd::GetWindowText(std::string& text) const
{
    text = GetWindowText();
}

CString CWnd::GetWindowText() const
{
    if (m_state->painted) return PaintedGetText(*m_state);
    QWidget* w = GetWidget();
    if (!w) return {};
    QString t;
    if (w->isWindow())
        t = w->windowTitle();
    else if (auto* label = qobject_cast<QLabel*>(w))
        t = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        t = edit->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        t = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        t = group->title();
    else
        t = w->property("morvane_text").toString();
    return CString(t.toStdString());
}

int CWnd::GetWindowTextLength() const
{
    return GetWindowText().GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    QWidget* w = GetWidget();
    if (!w || !font || !font->IsCreated()) return;
    w->setFont(font->GetQFont());
    if (redraw) w->update();
}

CFont* CWnd::GetFont() const
{
    QWidget* w = GetWidget();
    if (!w) return nullptr;
    // The CFont is created once and refreshed on each call, so the pointer stays the same while
    // its content follows the widget. The wrapper owns it; changing it affects the widget only
    // through SetFont.
    if (!m_state->font) m_state->font = std::make_unique<CFont>();
    m_state->font->SetQFont(w->font());
    return m_state->font.get();
}

// The icon is remembered even without a widget, and GetIcon returns it. Qt receives one window
// icon for both sizes, so the last non-null icon set, big or small, is the one shown.
void CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    (bigIcon ? m_state->iconBig : m_state->iconSmall) = icon;
    QWidget* w = GetWidget();
    if (w && w->isWindow() && icon) w->setWindowIcon(IconOf(icon));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return bigIcon ? m_state->iconBig : m_state->iconSmall;
}

void CWnd::SetToolTipText(const std::string& text)
{
    if (QWidget* w = GetWidget()) w->setToolTip(QString::fromStdString(text));
}

void CWnd::SetWindowCursor(int cursorId)
{
    QWidget* w = GetWidget();
    if (!w) return;
    switch (cursorId) {
        case IDC_HAND:
            w->setCursor(Qt::PointingHandCursor);
            break;
        case IDC_WAIT:
            w->setCursor(Qt::WaitCursor);
            break;
        default:
            w->unsetCursor();
            break;
    }
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    QWidget* w = GetWidget();
    if (!w) return;
    // For a window, x and y place the frame, while width and height exclude it. Equal minimum and
    // maximum sizes mark a fixed window: resize would be clamped, so a 300x200 dialog asked for
    // 400x250 would stay as it was without setFixedSize.
    if (w->isWindow()) {
        w->move(x, y);
        if (w->minimumSize() == w->maximumSize())
            w->setFixedSize(width, height);
        else
            w->resize(width, height);
    } else {
        w->setGeometry(x, y, width, height);
    }
    if (repaint) w->update();
}

void CWnd::MoveWindow(const RECT& r, BOOL repaint)
{
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
    if (!(flags & SWP_NOSIZE)) w->resize(cx, cy);
    if (!(flags & SWP_NOZORDER) && !insertAfter) w->raise();
    // A sibling to insert after: this window's tab stops follow that window's, as the
    // z-order decides the tab order of a dialog.
    if (!(flags & SWP_NOZORDER) && insertAfter && insertAfter->GetWidget()) {
        QWidget* previous = insertAfter->GetWidget();
        // The last tab stop of `previous` and its children.
        {
            QWidget* start = previous->window();
            QWidget* last = previous->focusPolicy() != Qt::NoFocus ? previous : nullptr;
            QWidget* next = start;
            // The focus chain is a ring, so the walk ends on returning to the start. isAncestorOf
            // excludes the widget itself, which is why `last` begins with `previous` when that
            // takes the focus.
            do {
                if (previous->isAncestorOf(next) && next->focusPolicy() != Qt::NoFocus) last = next;
                next = next->nextInFocusChain();
            } while (next && next != start);
            if (last) previous = last;
        }
        // This window and its children, in the order of the focus chain they sit in.
        QList<QWidget*> chain;
        QWidget* start = w->window();
        QWidget* next = start;
        do {
            // Qt orders tab stops only: widgets that never take the focus stay where they are.
            if ((next == w || w->isAncestorOf(next)) && next->focusPolicy() != Qt::NoFocus) chain.append(next);
            next = next->nextInFocusChain();
        } while (next && next != start);
        // The chain was collected first because setTabOrder rearranges the ring being walked. If
        // the last stop of the earlier window is B and this one holds X and Y, the calls link B to
        // X and then X to Y, giving B, X, Y.
        for (QWidget* next : chain) {
            QWidget::setTabOrder(previous, next);
            previous = next;
        }
    }
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    return TRUE;
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect) return;
    if (m_state->painted) {
        *rect = PaintedRect(*m_state);
        return;
    }
    QWidget* w = GetWidget();
    if (!w) {
        *rect = RECT{};
        return;
    }
    // Right and bottom are exclusive, as RECT expects, so they are computed from the size: left 10
    // and width 100 give 110, where QRect::right() would give 109. A top-level window includes its
    // frame.
    QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect) return;
    if (m_state->painted) {
        RECT r = PaintedRect(*m_state);
        *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
        return;
    }
    QWidget* w = GetWidget();
    *rect = w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

// Without a widget the point is left unchanged, which also holds for painted items. The RECT
// overload converts its two corners through this one.
void CWnd::ScreenToClient(POINT* p) const
{
    QWidget* w = GetWidget();
    if (!w || !p) return;
    QPoint q = w->mapFromGlobal(QPoint(p->x, p->y));
    p->x = q.x();
    p->y = q.y();
}

void CWnd::ScreenToClient(RECT* r) const
{
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(POINT* p) const
{
    QWidget* w = GetWidget();
    if (!w || !p) return;
    QPoint q = w->mapToGlobal(QPoint(p->x, p->y));
    p->x = q.x();
    p->y = q.y();
}

void CWnd::ClientToScreen(RECT* r) const
{
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QWidget* w = GetWidget();
    if (!w) return;
    QWidget* over = alternateOwner ? alternateOwner->GetWidget() : w->parentWidget();
    QRect area = over ? QRect(over->mapToGlobal(QPoint(0, 0)), over->size())
                      : (w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    // A window is centred over the owner or the screen. For an area of 1024x768 at the origin the
    // centre is (511, 383), so a 400x300 window moves to (311, 233). A child is centred in its
    // parent, whatever alternateOwner says.
    if (w->isWindow())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    else if (w->parentWidget())
        w->move((w->parentWidget()->width() - w->width()) / 2, (w->parentWidget()->height() - w->height()) / 2);
}

BOOL CWnd::GetCursorPos(POINT* p)
{
    if (!p) return FALSE;
    QPoint q = QCursor::pos();
    p->x = q.x();
    p->y = q.y();
    return TRUE;
}

CWnd* CWnd::WindowFromPoint(POINT p)
{
    QWidget* w = QApplication::widgetAt(QPoint(p.x, p.y));
    return WrapperOfFocus(w);
}

CWnd* CWnd::SetFocus()
{
    // The old focus is read before it changes, since it is the return value.
    CWnd* old = GetFocus();
    if (QWidget* w = GetWidget()) w->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return WrapperOfFocus(QApplication::focusWidget());
}

void CWnd::Invalidate(BOOL)
{
    InvalidateRect(nullptr);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL)
{
    // A painted item has no widget to update, so its current text is set again instead and the
    // rectangle is ignored.
    if (m_state->painted) {
        PaintedSetText(*m_state, PaintedGetText(*m_state));
        return;
    }
    QWidget* w = GetWidget();
    if (!w) return;
    if (rect)
        w->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->update();
}

void CWnd::UpdateWindow()
{
    // repaint draws immediately, while the update used by InvalidateRect waits for the event loop.
    if (QWidget* w = GetWidget()) w->repaint();
}

void CWnd::RedrawWindow()
{
    if (QWidget* w = GetWidget()) w->repaint();
}

void CWnd::SetRedraw(BOOL redraw)
{
    if (QWidget* w = GetWidget()) w->setUpdatesEnabled(redraw != FALSE);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    // Timers belong to the handle, so the window must be attached first. Their WM_TIMER messages
    // come back through HandleProc and WindowProc to OnTimer.
    if (!m_hWnd) return 0;
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A direct call on the calling thread that works without a handle and returns the handler's
    // result. PostMessage needs a handle.
    return WindowProc(msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::PostMessage(m_hWnd, msg, wParam, lParam) : FALSE;
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT type)
{
    return ShowMessageBox(text, caption, type);
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    // BoundFilter reads the flag and Qt needs its own setting on the widget, so call this after
    // attaching; a widget attached later does not get the Qt setting from here.
    m_state->acceptFiles = accept != FALSE;
    if (QWidget* w = GetWidget()) w->setAcceptDrops(accept != FALSE);
}

const MessageMap* CWnd::GetMessageMap() const
{
    // The empty map ends the chain of lookups, so a class without entries of its own finds nothing
    // and WindowProc falls through to its defaults.
    static const MessageMap map;
    return &map;
}

const EventSinkMap* CWnd::GetEventSinkMap() const
{
    return nullptr;
}

BOOL CWnd::OnCommand(UINT id, UINT code)
{
    if (const auto* fn = GetMessageMap()->FindCommand(id, code)) {
        (*fn)(this, id);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnNotify(UINT id, NMHDR* hdr, LRESULT* result)
{
    if (!hdr) return FALSE;
    if (const auto* fn = GetMessageMap()->FindNotify(id, hdr->code)) {
        // Handlers can write through the result pointer without testing it, even when the caller
        // passed null.
        LRESULT local = 0;
        (*fn)(this, hdr, result ? result : &local);
        return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The message map comes first, so an entry for a message such as WM_TIMER replaces the default
    // below, including the call to the matching virtual.
    if (const auto* fn = GetMessageMap()->FindMessage(msg)) return (*fn)(this, wParam, lParam);
    switch (msg) {
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        case WM_COMMAND:
            // The low word is the control id and the high word the notification code: 0x000103E9
            // calls OnCommand(1001, 1).
            return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            LRESULT result = 0;
            if (hdr) OnNotify(static_cast<UINT>(hdr->idFrom), hdr, &result);
            return result;
        }
        case WM_SYSCOMMAND:
            OnSysCommand(static_cast<UINT>(wParam), lParam);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_HELP:
            WinHelp(0, 0);
            return 0;
        case WM_HSCROLL:
            OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_CONTEXTMENU:
            // The casts keep the sign of screen coordinates: a low word of 0xFFF6 becomes -10, a
            // point on a monitor left of the primary one, instead of 65526.
            OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)),
                          CPoint(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))));
            return 0;
        case WM_KEYDOWN:
            return DialogKey(*this, static_cast<UINT>(wParam)) ? 0 : 1;
        case BM_CLICK:
        case BM_SETCHECK:
        case BM_GETCHECK:
            return ButtonMessage(*this, msg, wParam);
        default:
            return 0;
    }
}

void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnHScroll(UINT, UINT, CWnd*) {}
void CWnd::OnVScroll(UINT, UINT, CWnd*) {}

void CWnd::OnContextMenu(CWnd* window, CPoint pos)
{
    QWidget* w = GetWidget();
    if (!w) return;
    if (w->isWindow()) {
        if (m_state->systemMenu || w->property(kPropDialog).toBool()) ShowSystemMenu(*this, QPoint(pos.x, pos.y));
        return;
    }
    // A child passes the request up with the original target window, so the parent can still tell
    // which control was clicked.
    if (CWnd* parent = GetParent()) parent->OnContextMenu(window, pos);
}

void CWnd::OnDropFiles(const std::vector<std::string>&) {}

void CWnd::OnSysCommand(UINT id, LPARAM)
{
    // The system uses the low four bits of the command internally, so they are masked off: 0xF061
    // becomes 0xF060, which is SC_CLOSE.
    switch (id & 0xFFF0) {
        case SC_CLOSE:
            OnClose();
            break;
        case SC_MINIMIZE:
            if (QWidget* w = GetWidget()) w->showMinimized();
            break;
        default:
            break;
    }
}

void CWnd::OnClose()
{
    DestroyWindow();
}
void CWnd::OnDestroy() {}
void CWnd::OnSize(UINT, int, int) {}

void CWnd::WinHelp(DWORD_PTR data, UINT command)
{
    // Help requests climb the parents until a class overrides this; at the topmost window without
    // an override nothing happens.
    if (CWnd* parent = GetParent()) parent->WinHelp(data, command);
}

BOOL CWnd::OnOwnerPaint(CDC*)
{
    // FALSE leaves the painting to the widget itself.
    return FALSE;
}
// BoundFilter calls these and then still passes the event to the widget, so an override can add
// behaviour but cannot hold the event back.
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnMouseLeave() {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnEnable(BOOL) {}
