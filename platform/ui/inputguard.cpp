// Input barriers and deferred actions; see inputguard.h.
#include "ui/inputguard.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "ui/detail/ui_internal.h"

namespace {

constexpr const char* kBarrierProperty = "morvane_inputBarrier";
// The window manager sets the active window a moment after the focus has moved.
constexpr int kWindowManagerDelayMs = 100;

// A connection of our own to the display Qt uses, for the server's time: a property change on
// a window nobody sees comes back with the server's timestamp.
class ServerClock {
public:
    ~ServerClock()
    {
        if (m_conn) xcb_disconnect(m_conn);
    }

    unsigned long Now()
    {
        if (!Open()) return 0;
        xcb_change_property(m_conn, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_conn);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_conn)) {
            const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            unsigned long time = ours ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            free(event);
            if (ours) return time;
        }
        // The display went away: no more barriers.
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        m_failed = true;
        return 0;
    }

    // The window the window manager made active (_NET_ACTIVE_WINDOW; *known false without
    // one), else the one with the keyboard focus; 0 for none.
    unsigned long ActiveWindow(bool* known)
    {
        *known = false;
        if (!Open()) return 0;
        static const char kName[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 1, uint16_t(std::strlen(kName)), kName), nullptr);
        unsigned long active = 0;
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                m_conn, xcb_get_property(m_conn, 0, m_root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            if (property && xcb_get_property_value_length(property) >= 4) {
                active = *static_cast<uint32_t*>(xcb_get_property_value(property));
                *known = true;
            }
            free(property);
        }
        free(atom);
        if (*known) return active;
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
        active = reply ? reply->focus : 0;
        free(reply);
        *known = reply != nullptr;
        return active;
    }

private:
    bool Open()
    {
        if (m_conn) return true;
        if (m_failed || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
        int screenNumber = 0;
        m_conn = xcb_connect(nullptr, &screenNumber);
        if (!m_conn || xcb_connection_has_error(m_conn)) {
            if (m_conn) xcb_disconnect(m_conn);
            m_conn = nullptr;
            m_failed = true;
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        m_root = it.data->root;
        m_window = xcb_generate_id(m_conn);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, it.data->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        static const char kAtom[] = "_MORVANE_TIME";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(kAtom)), kAtom), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_WM_NAME);
        free(reply);
        return true;
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_window = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_atom = 0;
    bool m_failed = false;
};

ServerClock& Clock()
{
    static ServerClock clock;
    return clock;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

// True when the window manager left the focus on no window or on a window that `modal`
// blocks (one of its owners): a click on the owner that the modal dialog swallowed. Another
// application made active keeps the focus.
bool FocusIsOnABlockedOwner(QWindow* modal)
{
    bool known = false;
    const unsigned long active = Clock().ActiveWindow(&known);
    if (!known || !modal) return false;
    if (active == 0) return true;
    for (QWindow* owner = modal->transientParent(); owner; owner = owner->transientParent())
        if (owner->winId() == active) return true;
    return false;
}

// Drops input older than its window's barrier; gives the focus back to a modal dialog when
// the window manager hands it to a window the dialog blocks (a click on the main window
// while a message box is up), so the box keeps the keyboard and Enter answers it.
class InputBarrierFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::WindowDeactivate && target->isWidgetType() &&
            static_cast<QWidget*>(target)->isWindow() &&
            static_cast<QWidget*>(target)->windowHandle() == QGuiApplication::modalWindow()) {
            // Once the window system has moved the focus, see where it went.
            QPointer<QWindow> modal = QGuiApplication::modalWindow();
            QTimer::singleShot(kWindowManagerDelayMs, qApp, [modal] {
                if (modal && modal->isVisible() && FocusIsOnABlockedOwner(modal)) modal->requestActivate();
            });
            return false;
        }
        if (!IsUserInput(event->type()) || !target->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(target)->window();
        const QVariant barrier = window->property(kBarrierProperty);
        if (!barrier.isValid()) return false;
        const auto time = static_cast<uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
        // Server times wrap after 49 days: compare by difference.
        const bool earlier = static_cast<int32_t>(time - static_cast<uint32_t>(barrier.toULongLong())) < 0;
        if (!earlier) return false;
        event->accept();
        return true;
    }
};

void InstallFilter()
{
    static QPointer<InputBarrierFilter> filter;
    if (filter || !qApp) return;
    filter = new InputBarrierFilter(qApp);
    qApp->installEventFilter(filter);
}

struct DeferredAction {
    QPointer<QWidget> owner;
    std::function<void()> action;
};

std::deque<DeferredAction>& Deferred()
{
    static std::deque<DeferredAction> actions;
    return actions;
}

void RunDeferredWhenFree()
{
    // The modal loops end one after the other; look again once the loop that closed is gone.
    QTimer::singleShot(50, qApp, [] {
        if (AfxIsModalDialogOpen()) {
            RunDeferredWhenFree();
            return;
        }
        while (!Deferred().empty() && !AfxIsModalDialogOpen()) {
            DeferredAction next = std::move(Deferred().front());
            Deferred().pop_front();
            if (next.owner) Guard([&] { next.action(); });
        }
        if (!Deferred().empty()) RunDeferredWhenFree();
    });
}

// The modal loops running, innermost last: true for the main window's (the outermost loop of
// a dialog without an owner), which blocks nothing and does not count as an open dialog.
std::vector<bool>& ModalLoops()
{
    static std::vector<bool> loops;
    return loops;
}

}  // namespace

ModalLoopScope::ModalLoopScope(bool ownerless)
{
    InstallFilter();
    ModalLoops().push_back(ownerless && ModalLoops().empty());
}

ModalLoopScope::~ModalLoopScope()
{
    ModalLoops().pop_back();
}

unsigned long CurrentInputTime()
{
    return Clock().Now();
}

void DiscardEarlierInput(QWidget* window)
{
    if (!window) return;
    const unsigned long now = CurrentInputTime();
    if (now == 0) return;
    InstallFilter();
    window->window()->setProperty(kBarrierProperty, QVariant::fromValue<qulonglong>(now));
}

void AfxDiscardEarlierInput(CWnd* window)
{
    if (window) DiscardEarlierInput(window->GetWidget());
}

bool AfxIsModalDialogOpen()
{
    for (bool mainWindow : ModalLoops())
        if (!mainWindow) return true;
    return qApp && QApplication::activePopupWidget();
}

void AfxRunWhenNoModalDialog(CWnd* owner, std::function<void()> action)
{
    if (!action || !owner) return;
    if (!AfxIsModalDialogOpen()) {
        action();
        return;
    }
    const bool waiting = !Deferred().empty();
    Deferred().push_back({QPointer<QWidget>(owner->GetWidget()), std::move(action)});
    if (!waiting) RunDeferredWhenFree();
}
