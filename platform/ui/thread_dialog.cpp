// Thread dialogs: painted by their own thread into an image, shown through that thread's own X
// connection when the application runs on X11.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "ui/detail/ui_internal.h"

// Runs a modal dialog on a worker thread without Qt widgets. DoModal turns a registered template
// into painted items, then loops over messages and X events, and Paint redraws the whole image
// whenever the dirty flag is set. XWindow shows the image over its own X connection; if none can
// be opened, the same loop runs off-screen. CWnd wrappers reach the items through the Painted
// functions, which change an item under the painter's mutex and mark it dirty. GetThreadWindows
// copies the state of each running dialog for other threads.
struct PaintedItem {
    int id = IDC_STATIC;
    CtlKind kind = CtlKind::Static;
    DWORD flags = 0;
    QRect rect;
    std::string text;
    bool visible = true;
    int lower = 0;
    int upper = 100;
    int pos = 0;
};

namespace {
// Fixed colours: the thread must not read the application's palette, which the main thread owns.
const QColor kFace(240, 240, 240);
const QColor kText(0, 0, 0);
const QColor kLight(255, 255, 255);
const QColor kShadow(160, 160, 160);
const QColor kDark(105, 105, 105);
const QColor kBar(0, 120, 215);

// X11 keysyms. LoadKeys looks for them in the keyboard mapping, and Poll reports either Enter key
// as kKeyReturn.
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyKpEnter = 0xff8d;
constexpr uint32_t kKeyEscape = 0xff1b;

// One X connection and window of a thread dialog.
class XWindow {
public:
    ~XWindow() { Close(); }

    // Returns false with no connection left open when X cannot be reached or the screen's pixel
    // format does not suit Put.
    bool Open(int width, int height, bool caption, const std::string& title)
    {
        int screenNumber = 0;
        m_conn = xcb_connect(nullptr, &screenNumber);
        // A failed xcb_connect still returns an object that carries the error, and that object
        // must be disconnected too.
        if (!m_conn || xcb_connection_has_error(m_conn)) {
            if (m_conn) xcb_disconnect(m_conn);
            m_conn = nullptr;
            return false;
        }
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // Steps to the screen that the display name selects; xcb_connect put its number in
        // screenNumber.
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        xcb_screen_t* screen = it.data;
        // Put sends QImage's 32-bit pixels without converting them, so the depth must be 24 or 32
        // and stored as 32 bits per pixel.
        if (!screen || (screen->root_depth != 24 && screen->root_depth != 32) ||
            !HasZPixmap32(setup, screen->root_depth)) {
            Close();
            return false;
        }
        m_depth = screen->root_depth;
        m_width = width;
        m_height = height;
        m_window = xcb_generate_id(m_conn);
        uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
        // The values must follow the order of the mask bits: background first, then events.
        // 0xF0F0F0 is the same grey as kFace (240), so the window has the dialog's colour before
        // the first image arrives.
        uint32_t values[2] = {0xF0F0F0u,
                              XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // Centred: a 300 pixel dialog on a 1920 pixel screen starts at 810. A dialog wider than
        // the screen starts at 0 and not at a negative position.
        int x = std::max(0, (screen->width_in_pixels - width) / 2);
        int y = std::max(0, (screen->height_in_pixels - height) / 2);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
        SetTitle(title);
        SetHints(x, y, caption);
        m_gc = xcb_generate_id(m_conn);
        xcb_create_gc(m_conn, m_gc, m_window, 0, nullptr);
        LoadKeys(setup);
        // Mapped last, because a window manager reads the title, size hints and window type when
        // the window is mapped.
        xcb_map_window(m_conn, m_window);
        xcb_flush(m_conn);
        return true;
    }

    void Close()
    {
        // Makes a second call harmless: DoModal closes the window, and the destructor calls this
        // again. The graphics context has no call of its own because the server frees it with the
        // connection.
        if (!m_conn) return;
        if (m_window) xcb_destroy_window(m_conn, m_window);
        xcb_flush(m_conn);
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        m_window = 0;
    }

    bool IsOpen() const { return m_conn != nullptr; }
    int Fd() const { return m_conn ? xcb_get_file_descriptor(m_conn) : -1; }

    // Sends the image from top to bottom in strips. With a request limit of 65535 four-byte units,
    // maxBytes is 262076; a 300 pixel wide image has 1200 bytes per row, so one strip holds 218
    // rows.
    void Put(const QImage& image)
    {
        if (!m_conn) return;
        // Split into strips that fit one request.
        uint32_t maxBytes = xcb_get_maximum_request_length(m_conn) * 4 - 64;
        int stride = static_cast<int>(image.bytesPerLine());
        // At least one row is sent per request, so the loop below always advances.
        int rows = std::max(1, static_cast<int>(maxBytes / uint32_t(stride)));
        for (int y = 0; y < image.height(); y += rows) {
            int n = std::min(rows, image.height() - y);
            xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(image.width()), uint16_t(n), 0,
                          int16_t(y), 0, m_depth, uint32_t(stride * n), image.constScanLine(y));
        }
        xcb_flush(m_conn);
    }

    // Reads waiting events: sets *expose, and returns the keys pressed (Return / Escape) in order.
    std::vector<uint32_t> Poll(bool* expose, bool* closeRequest)
    {
        // The flags are only ever set here, not cleared, so the caller must pass them in as false.
        std::vector<uint32_t> keys;
        if (!m_conn) return keys;
        // Does not block: takes events until none is waiting. Each event is allocated by xcb and
        // must be freed by the caller.
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            // The top bit marks events sent by another client. Close requests arrive that way, as
            // 161 (33 + 128), and would miss their case without the mask.
            switch (e->response_type & 0x7f) {
                case XCB_EXPOSE:
                    *expose = true;
                    break;
                case XCB_KEY_PRESS: {
                    auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                    // An X key event carries a keycode, not a symbol, so it is compared with the
                    // codes LoadKeys collected. Other keys are dropped.
                    if (std::find(m_enterKeys.begin(), m_enterKeys.end(), k->detail) != m_enterKeys.end())
                        keys.push_back(kKeyReturn);
                    else if (std::find(m_escapeKeys.begin(), m_escapeKeys.end(), k->detail) != m_escapeKeys.end())
                        keys.push_back(kKeyEscape);
                    break;
                }
                case XCB_CLIENT_MESSAGE: {
                    auto* c = reinterpret_cast<xcb_client_message_event_t*>(e);
                    if (c->data.data32[0] == m_deleteAtom) *closeRequest = true;
                    break;
                }
                default:
                    break;
            }
            free(e);
        }
        return keys;
    }

private:
    static bool HasZPixmap32(const xcb_setup_t* setup, uint8_t depth)
    {
        xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
        // The server lists one format per depth, so the first match decides. A depth not listed
        // counts as unsuitable.
        for (; f.rem; xcb_format_next(&f))
            if (f.data->depth == depth) return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        return false;
    }

    // Waits for the server's reply, so each call costs a round trip. The 0 asks the server to
    // create the atom if it does not exist yet; a failed request gives XCB_ATOM_NONE.
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_cookie_t c = xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(m_conn, c, nullptr);
        xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }

    void SetTitle(const std::string& title)
    {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.data());
        // WM_NAME is the older property with type STRING; _NET_WM_NAME carries the title as UTF-8
        // for managers that follow the newer convention.
        xcb_atom_t utf8 = Atom("UTF8_STRING");
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, Atom("_NET_WM_NAME"), utf8, 8,
                            uint32_t(title.size()), title.data());
    }

    void SetHints(int x, int y, bool caption)
    {
        // Fixed size and position.
        uint32_t hints[18] = {};
        hints[0] = 1 | 2 | 4 | 8 | 16 | 32;  // USPosition USSize PPosition PSize PMinSize PMaxSize
        hints[1] = uint32_t(x);
        hints[2] = uint32_t(y);
        hints[3] = uint32_t(m_width);
        hints[4] = uint32_t(m_height);
        // Minimum and maximum size are both the window's own size, which tells the window manager
        // that it cannot be resized.
        hints[5] = hints[7] = uint32_t(m_width);
        hints[6] = hints[8] = uint32_t(m_height);
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                            32, 18, hints);
        if (!caption) {
            // The first field, 2, says that the decorations field is valid; the third field is
            // that one, and 0 there asks for no title bar or border.
            uint32_t motif[5] = {2, 0, 0, 0, 0};  // decorations: none
            xcb_atom_t a = Atom("_MOTIF_WM_HINTS");
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, a, a, 32, 5, motif);
        }
        xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE");
        xcb_atom_t dialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, type, XCB_ATOM_ATOM, 32, 1, &dialog);
        xcb_atom_t state = Atom("_NET_WM_STATE");
        xcb_atom_t above = Atom("_NET_WM_STATE_ABOVE");
        // Written straight to the property because the window is not mapped yet; once it is
        // mapped, a state change has to be requested from the window manager by message.
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, state, XCB_ATOM_ATOM, 32, 1, &above);
        xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        m_deleteAtom = Atom("WM_DELETE_WINDOW");
        // Announcing this protocol makes the window manager send a message when the user closes
        // the window, instead of cutting the connection. Poll recognises it by m_deleteAtom.
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, protocols, XCB_ATOM_ATOM, 32, 1, &m_deleteAtom);
    }

    void LoadKeys(const xcb_setup_t* setup)
    {
        uint8_t first = setup->min_keycode;
        // Keycodes lie between 8 and 255, so the count is at most 248 and fits in a byte.
        uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_cookie_t c = xcb_get_keyboard_mapping(m_conn, first, count);
        xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(m_conn, c, nullptr);
        // Without a mapping both key lists stay empty: the window still works, but Enter and
        // Escape do nothing.
        if (!r) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        int per = r->keysyms_per_keycode;
        for (int k = 0; k < count; ++k)
            for (int j = 0; j < per; ++j) {
                // The reply is a flat table with `per` symbols for each keycode. With a first
                // keycode of 8 and 7 symbols each, keycode 36 is k = 28 and has entries 196 to
                // 202.
                xcb_keysym_t s = syms[k * per + j];
                // A keycode counts if any of its symbols matches, whatever modifier level it is
                // on. A code may be added twice, which does not matter to the search in Poll.
                if (s == kKeyReturn || s == kKeyKpEnter) m_enterKeys.push_back(uint8_t(first + k));
                if (s == kKeyEscape) m_escapeKeys.push_back(uint8_t(first + k));
            }
        free(r);
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_atom_t m_deleteAtom = 0;
    uint8_t m_depth = 24;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_enterKeys;
    std::vector<uint8_t> m_escapeKeys;
};
}  // namespace

// The painted state of one thread dialog; its mutex guards items and frame, which
// GetThreadWindows reads from other threads.
class ThreadDialogPainter {
public:
    mutable std::mutex mutex;
    UINT templateId = 0;
    DWORD threadId = 0;
    QSize size;
    QFont font;
    std::string caption;
    bool captionBar = false;
    // Held by pointer so that an item's address stays fixed while the wrappers made by
    // PaintedDlgItem refer to it.
    std::vector<std::unique_ptr<PaintedItem>> items;
    CanvasImage frame;
    int frameCount = 0;
    bool dirty = true;
    bool ended = false;
    // What DoModal returns when WM_QUIT ends the loop before EndDialog was called.
    int result = IDCANCEL;
    XWindow x;

    // Takes no lock, because GetItemRect calls it with the mutex already held and std::mutex
    // cannot be locked twice by one thread. Where items share an id, such as IDC_STATIC, the first
    // in template order is found.
    PaintedItem* Find(int id)
    {
        for (auto& i : items)
            if (i->id == id) return i.get();
        return nullptr;
    }

    // Draws into a local image and copies it to frame under the mutex, then sends it to X after
    // the mutex is released, so readers of the frame do not wait for the X connection.
    void Paint()
    {
        QImage image(size, QImage::Format_RGB32);
        {
            std::lock_guard lock(mutex);
            // Cleared under the same lock the setters take: a change made after this paint sets it
            // again and is not lost.
            dirty = false;
            image.fill(kFace);
            QPainter p(&image);
            p.setFont(font);
            // The dialog frame: a raised edge.
            QRect r(0, 0, size.width(), size.height());
            p.setPen(kLight);
            p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
            p.setPen(kDark);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            for (const auto& item : items) {
                if (!item->visible) continue;
                switch (item->kind) {
                    case CtlKind::Static: {
                        // Centre wins when both alignment flags are set. Text starts at the top of
                        // its rectangle and wraps unless CTL_NOWRAP is given.
                        int align = (item->flags & CTL_CENTER)  ? Qt::AlignHCenter
                                    : (item->flags & CTL_RIGHT) ? Qt::AlignRight
                                                                : Qt::AlignLeft;
                        align |= (item->flags & CTL_NOWRAP) ? 0 : Qt::TextWordWrap;
                        p.setPen(kText);
                        p.drawText(item->rect, align | Qt::AlignTop, QString::fromStdString(item->text));
                        break;
                    }
                    case CtlKind::Progress: {
                        QRect b = item->rect;
                        p.setPen(kShadow);
                        // With a one-pixel pen drawRect covers one pixel more than the rectangle's
                        // width and height, so both are reduced to stay inside the item.
                        p.drawRect(b.adjusted(0, 0, -1, -1));
                        QRect inner = b.adjusted(1, 1, -1, -1);
                        p.fillRect(inner, kLight);
                        // An empty or reversed range draws an empty bar; this also keeps the
                        // division below from dividing by zero and gives std::clamp ordered
                        // bounds.
                        if (item->upper > item->lower) {
                            double f = double(std::clamp(item->pos, item->lower, item->upper) - item->lower) /
                                       double(item->upper - item->lower);
                            // The filled width is rounded down. An item 202 pixels wide has 200
                            // inside its border, so position 25 in the range 0 to 100 fills 50.
                            p.fillRect(QRect(inner.left(), inner.top(), int(inner.width() * f), inner.height()), kBar);
                        }
                        break;
                    }
                    case CtlKind::GroupBox:
                    case CtlKind::HLine:
                    case CtlKind::VLine:
                        p.setPen(kShadow);
                        p.drawRect(item->rect.adjusted(0, 0, -1, -1));
                        break;
                    // Other kinds draw nothing, but they stay in items, so their rectangles can
                    // still be asked for.
                    default:
                        break;
                }
            }
            // Painting ends before the pixels are read.
            p.end();
            frame.width = image.width();
            frame.height = image.height();
            frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(frame.pixels.data() + size_t(y) * size_t(frame.width), image.constScanLine(y),
                            size_t(frame.width) * 4);
            // Format_RGB32 gives the top byte no meaning, so it is set to opaque for users of the
            // frame: 0x00F0F0F0 becomes 0xFFF0F0F0.
            for (auto& px : frame.pixels) px |= 0xFF000000u;
            ++frameCount;
        }
        x.Put(image);
    }
};

struct CThreadDialog::Impl : ThreadDialogPainter {};

namespace {
// Guards the list of running dialogs. GetThreadWindows takes it first and a painter's mutex
// second; code that needs both must keep that order to avoid a deadlock.
std::mutex g_windowsMutex;
std::vector<ThreadDialogPainter*>& OpenWindows()
{
    // Never deleted, so the list outlasts the destruction of statics at process exit.
    static auto* v = new std::vector<ThreadDialogPainter*>;
    return *v;
}

// The caller holds the owner's mutex. This only sets the flag; the dialog's own loop does the
// painting.
void MarkDirty(ThreadDialogPainter* owner)
{
    if (owner) owner->dirty = true;
}
}  // namespace

// --- painted items behind CWnd wrappers ----------------------------------------------------

void PaintedSetText(WndState& st, const std::string& text)
{
    // Both pointers are needed: DoModal attaches the dialog itself with an owner but no item, and
    // it has no painted text to set.
    if (!st.painted || !st.paintedOwner) return;
    std::lock_guard lock(st.paintedOwner->mutex);
    st.painted->text = text;
    MarkDirty(st.paintedOwner);
}

std::string PaintedGetText(const WndState& st)
{
    if (!st.painted || !st.paintedOwner) return {};
    std::lock_guard lock(st.paintedOwner->mutex);
    return st.painted->text;
}

void PaintedSetVisible(WndState& st, bool visible)
{
    if (!st.painted || !st.paintedOwner) return;
    std::lock_guard lock(st.paintedOwner->mutex);
    st.painted->visible = visible;
    MarkDirty(st.paintedOwner);
}

bool PaintedVisible(const WndState& st)
{
    if (!st.painted || !st.paintedOwner) return false;
    std::lock_guard lock(st.paintedOwner->mutex);
    return st.painted->visible;
}

void PaintedProgressRange(WndState& st, int lower, int upper)
{
    if (!st.painted || !st.paintedOwner) return;
    std::lock_guard lock(st.paintedOwner->mutex);
    st.painted->lower = lower;
    st.painted->upper = upper;
    // The position is brought into the new range: 80 in 0 to 100 becomes 50 when the range shrinks
    // to 0 to 50. std::clamp needs its upper bound not below the lower, hence the max for a
    // reversed range.
    st.painted->pos = std::clamp(st.painted->pos, lower, std::max(lower, upper));
    MarkDirty(st.paintedOwner);
}

void PaintedProgressGetRange(const WndState& st, int* lower, int* upper)
{
    if (!st.painted || !st.paintedOwner) return;
    std::lock_guard lock(st.paintedOwner->mutex);
    *lower = st.painted->lower;
    *upper = st.painted->upper;
}

int PaintedProgressSetPos(WndState& st, int pos)
{
    if (!st.painted || !st.paintedOwner) return 0;
    std::lock_guard lock(st.paintedOwner->mutex);
    int old = st.painted->pos;
    // An out-of-range position is stored at the nearest end: 150 in 0 to 100 becomes 100. The
    // caller gets the old position back.
    st.painted->pos = std::clamp(pos, st.painted->lower, std::max(st.painted->lower, st.painted->upper));
    // Repeating the same position causes no repaint, so frequent progress calls cost little.
    if (st.painted->pos != old) MarkDirty(st.paintedOwner);
    return old;
}

int PaintedProgressGetPos(const WndState& st)
{
    if (!st.painted || !st.paintedOwner) return 0;
    std::lock_guard lock(st.paintedOwner->mutex);
    return st.painted->pos;
}

RECT PaintedRect(const WndState& st)
{
    if (!st.painted) return {};
    QRect r = st.painted->rect;
    // QRect::right() is the last pixel inside, while RECT's right edge is one past it. A rectangle
    // at x 10 with width 50 gives right 60, where QRect::right() would give 59.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int PaintedId(const WndState& st)
{
    return st.painted ? st.painted->id : 0;
}

// Makes the wrapper on the first request and returns the same one afterwards. The dialog owns it,
// and DoModal destroys it on leaving, so the pointer must not be kept beyond that. The result is
// null for an unknown id or when no painter is attached.
CWnd* PaintedDlgItem(const CWnd& dialog, int id)
{
    ThreadDialogPainter* owner = dialog.State().paintedOwner;
    if (!owner) return nullptr;
    PaintedItem* item = owner->Find(id);
    if (!item) return nullptr;
    auto& items = dialog.State().items;
    if (auto it = items.find(id); it != items.end()) return it->second.get();
    auto wrapper = MakeItemWrapper(item->kind);
    AttachPainted(*wrapper, item, owner);
    CWnd* raw = wrapper.get();
    items[id] = std::move(wrapper);
    return raw;
}

// --- CThreadDialog --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CThreadDialog, CWnd)

CThreadDialog::CThreadDialog(UINT templateId, CWnd*) : m_nIDTemplate(templateId), m_impl(std::make_unique<Impl>()) {}

CThreadDialog::~CThreadDialog()
{
    // The wrappers point into the painter, so they go first, while m_impl still exists; members
    // are destroyed only after this body.
    State().items.clear();
    Detach();
}

// Builds the items, shows the window if X is available, runs the loop, and undoes the set-up in
// order. It can be called again, since items, result and flags are set afresh each time.
INT_PTR CThreadDialog::DoModal()
{
    const DialogTemplate* tmpl = AfxFindDialogTemplate(m_nIDTemplate);
    if (!tmpl) return -1;
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        d.templateId = tmpl->id;
        d.threadId = GetCurrentThreadId();
        d.font = DialogFont(*tmpl);
        BaseUnits units = ComputeBaseUnits(d.font);
        d.size = MapDialogUnits(units, 0, 0, tmpl->cx, tmpl->cy).size();
        d.caption = tmpl->caption;
        d.captionBar = (tmpl->style & DLG_CAPTION) != 0;
        d.items.clear();
        for (const DialogControl& c : tmpl->controls) {
            auto item = std::make_unique<PaintedItem>();
            item->id = c.id;
            item->kind = c.kind;
            item->flags = c.flags;
            item->rect = MapDialogUnits(units, c.x, c.y, c.cx, c.cy);
            item->text = c.text;
            item->visible = !(c.flags & CTL_HIDDEN);
            d.items.push_back(std::move(item));
        }
        d.ended = false;
        d.result = IDCANCEL;
        d.dirty = true;
    }
    // Attached before OnInitDialog runs, so that GetDlgItem and data exchange already find the
    // items there.
    AttachPainted(*this, nullptr, &d);
    {
        std::lock_guard lock(g_windowsMutex);
        // Added only after the items are filled in, so GetThreadWindows does not meet a half-built
        // dialog.
        OpenWindows().push_back(&d);
    }
    // The result of Open is not needed: if it fails, IsOpen stays false and the loop takes its
    // off-screen branch. An empty caption is replaced by the application's name as window title.
    if (ThreadWindowsOnX())
        d.x.Open(d.size.width(), d.size.height(), d.captionBar, d.caption.empty() ? AfxGetAppName() : d.caption);

    Guard([&] { OnInitDialog(); });
    bool quit = false;
    WPARAM quitCode = 0;
    // If OnInitDialog already called EndDialog, the body is skipped and nothing is painted.
    while (!d.ended) {
        // Comes before either wait, so the first frame appears before any message arrives.
        if (d.dirty) d.Paint();
        if (d.x.IsOpen()) {
            pollfd fds[2] = {{GetMessageQueueEventFd(), POLLIN, 0}, {d.x.Fd(), POLLIN, 0}};
            // Wakes for a thread message or X data, and after 100 ms at the latest. The limit
            // matters because xcb may already have read events into its own queue, which the
            // descriptor no longer signals.
            poll(fds, 2, 100);
            bool expose = false, close = false;
            for (uint32_t key : d.x.Poll(&expose, &close)) {
                if (key == kKeyReturn) Guard([&] { OnOK(); });
                if (key == kKeyEscape) Guard([&] { OnCancel(); });
            }
            if (close) Guard([&] { OnCancel(); });
            if (expose) d.dirty = true;
            MSG msg;
            // Stops as soon as the dialog has ended, leaving the remaining messages for the
            // thread's outer loop.
            while (!d.ended && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit = true;
                    quitCode = msg.wParam;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                // Repaints after each message, so a change shows even while more messages are
                // queued.
                if (d.dirty) d.Paint();
            }
            if (quit) break;
        } else {
            MSG msg;
            // Without X there is only the message queue to wait for, so this blocks until a
            // message comes.
            BOOL got = GetMessage(&msg, nullptr, 0, 0);
            if (got == 0) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            if (got < 0) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Called while the window, the items and their wrappers still exist, so an override can use
    // them.
    Guard([&] { OnDestroy(); });
    d.x.Close();
    {
        std::lock_guard lock(g_windowsMutex);
        auto& v = OpenWindows();
        // Once this lock is released, GetThreadWindows can no longer reach the painter.
        v.erase(std::remove(v.begin(), v.end(), &d), v.end());
    }
    State().items.clear();
    Detach();
    // The quit request also ends the thread's own loop.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return d.result;
}

// Only records the result and raises the flag. The loop in DoModal sees it after the running
// handler returns, so code after this call in the handler still executes.
void CThreadDialog::EndDialog(int result)
{
    m_impl->result = result;
    m_impl->ended = true;
}

BOOL CThreadDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CThreadDialog::OnOK()
{
    EndDialog(IDOK);
}
void CThreadDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
void CThreadDialog::DoDataExchange(CDataExchange*) {}

BOOL CThreadDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

CanvasImage CThreadDialog::GetFrame() const
{
    // The copy is made under the lock Paint holds while writing, so it is one whole frame and
    // never a mixture of two.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->frame;
}

BOOL CThreadDialog::GetItemRect(int id, RECT* rect) const
{
    std::lock_guard lock(m_impl->mutex);
    PaintedItem* item = m_impl->Find(id);
    // Items exist only from DoModal on, so before the first call this is FALSE for each id.
    if (!item || !rect) return FALSE;
    QRect r = item->rect;
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CThreadDialog::IsOnScreen() const
{
    return m_impl->x.IsOpen() ? TRUE : FALSE;
}

std::vector<ThreadWindowInfo> GetThreadWindows()
{
    std::vector<ThreadWindowInfo> result;
    // Held for the whole walk: DoModal needs it to take its painter off the list, so no painter in
    // the list goes away while it is being copied.
    std::lock_guard all(g_windowsMutex);
    for (ThreadDialogPainter* d : OpenWindows()) {
        std::lock_guard lock(d->mutex);
        ThreadWindowInfo info;
        info.templateId = d->templateId;
        info.threadId = d->threadId;
        for (const auto& item : d->items) {
            // Hidden items are listed too, since visibility is not tested here.
            if (item->kind == CtlKind::Static) info.texts.emplace_back(item->id, item->text);
            if (item->kind == CtlKind::Progress) info.progress.emplace_back(item->id, item->pos);
            QRect r = item->rect;
            info.rects.emplace_back(item->id, RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        }
        info.frame = d->frame;
        info.frameCount = d->frameCount;
        info.onScreen = d->x.IsOpen();
        result.push_back(std::move(info));
    }
    return result;
}
