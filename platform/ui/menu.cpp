// Popup menus and the system menu.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "ui/detail/ui_internal.h"

// Keeps menus as plain trees of entries and turns them into Qt menus only while they are shown. A
// tree comes from a resource or from AppendMenu calls; lookups and state changes work on the
// entries alone. TrackPopupMenu either hands a flat record of the menu to the installed dialog
// hook or builds a QMenu and waits for it. The chosen id is then returned or sent to the owner.
// The system menu is an ordinary CMenu kept in the window's state and uses the same path.
CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Appends copies of the templates and recurses for popups; LoadMenu clears the old entries first.
void CMenu::Load(const std::vector<MenuItemTemplate>& items)
{
    for (const auto& t : items) {
        Item item;
        item.text = t.text;
        item.id = t.id;
        item.flags = t.flags;
        if (t.flags & MF_POPUP) {
            item.popup = std::make_unique<CMenu>();
            // Without this flag the popup's GetMenuItemCount would return -1, as for a menu that
            // was not created.
            item.popup->m_created = true;
            item.popup->Load(t.items);
        }
        m_items.push_back(std::move(item));
    }
}

// An unknown id leaves the present entries untouched. On success the old entries are destroyed,
// and pointers from an earlier GetSubMenu become invalid with them.
BOOL CMenu::LoadMenu(UINT id)
{
    const MenuTemplate* t = AfxFindMenu(id);
    if (!t) return FALSE;
    m_items.clear();
    m_created = true;
    Load(t->items);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    m_items.clear();
    m_created = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    bool had = m_created;
    m_items.clear();
    m_created = false;
    return had ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    if (!m_created) m_created = true;
    Item item;
    item.flags = flags;
    item.id = static_cast<UINT>(id);
    if (text) item.text = text;
    m_items.push_back(std::move(item));
    return TRUE;
}

CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags)
{
    return const_cast<Item*>(static_cast<const CMenu*>(this)->Find(idOrPosition, flags));
}

// With MF_BYPOSITION it looks at this menu's own entries only. By command it searches depth first
// through the popups and returns the first match; separators and popup entries never match by id.
// The pointer is valid only until m_items changes.
const CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags) const
{
    if (flags & MF_BYPOSITION) return idOrPosition < m_items.size() ? &m_items[idOrPosition] : nullptr;
    for (const auto& item : m_items) {
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == idOrPosition) return &item;
        if (item.popup)
            if (const Item* inner = item.popup->Find(idOrPosition, flags)) return inner;
    }
    return nullptr;
}

UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags)
{
    Item* item = Find(idOrPosition, flags);
    if (!item) return 0xFFFFFFFF;
    UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
    // Replaces only the two enable bits. An entry with MF_CHECKED | MF_GRAYED set to MF_ENABLED,
    // which is 0, keeps MF_CHECKED and loses MF_GRAYED.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags)
{
    Item* item = Find(idOrPosition, flags);
    if (!item) return 0xFFFFFFFF;
    UINT old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const
{
    const Item* item = Find(idOrPosition, flags);
    return item ? item->flags : 0xFFFFFFFF;
}

int CMenu::GetMenuItemCount() const
{
    return m_created ? static_cast<int>(m_items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size())) return 0xFFFFFFFF;
    const Item& item = m_items[size_t(position)];
    if (item.flags & MF_POPUP) return 0xFFFFFFFF;
    if (item.flags & MF_SEPARATOR) return 0;
    return item.id;
}

// Returns the full text, including a tab and key name if present; Fill splits only its own copy.
CString CMenu::GetMenuString(UINT idOrPosition, UINT flags) const
{
    const Item* item = Find(idOrPosition, flags);
    return item ? CString(item->text) : CString();
}

// Null for a position out of range and also for an entry that is not a popup.
CMenu* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[size_t(position)].popup.get();
}

namespace {
// Lists this menu's own entries. A popup appears as one entry, without its contents.
void Record(const CMenu& menu, PopupMenuRecord& record)
{
    for (const auto& item : menu.Items()) {
        PopupMenuRecord::Entry e;
        e.text = item.text;
        e.id = item.id;
        e.separator = (item.flags & MF_SEPARATOR) != 0;
        e.enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        record.entries.push_back(e);
    }
}

// Builds the Qt menu recursively. All levels write to the same `chosen`, which must outlive the
// QMenu because the actions keep the pointer.
void Fill(QMenu& qmenu, const CMenu& menu, UINT* chosen)
{
    for (const auto& item : menu.Items()) {
        if (item.flags & MF_SEPARATOR) {
            qmenu.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item.text);
        // "Text\tCtrl+R": the part after the tab is the key shown beside the entry.
        QString key;
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            key = text.mid(tab + 1);
            text.truncate(tab);
        }
        if (item.popup) {
            QMenu* sub = qmenu.addMenu(text);
            Fill(*sub, *item.popup, chosen);
            continue;
        }
        QAction* action = qmenu.addAction(text);
        if (!key.isEmpty()) {
            action->setShortcut(QKeySequence(key, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);  // shown only: the window handles the key
        }
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        // Qt ignores setChecked on an action that is not checkable, so this line must come first.
        action->setCheckable(item.flags & MF_CHECKED);
        action->setChecked(item.flags & MF_CHECKED);
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, [chosen, id] { *chosen = id; });
    }
}
}  // namespace

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*)
{
    // Stays 0 when the menu closes without a choice, so an entry with id 0 cannot be told from no
    // choice. It is declared before the QMenu whose actions point to it.
    UINT chosen = 0;
    if (IDialogHook* hook = GetDialogHook()) {
        PopupMenuRecord record;
        Record(*this, record);
        chosen = hook->OnPopupMenu(record);
    } else {
        QMenu qmenu(owner ? owner->GetWidget() : nullptr);
        Fill(qmenu, *this, &chosen);
        // Blocks in its own event loop until the menu closes, so `chosen` is final afterwards.
        qmenu.exec(QPoint(x, y));
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && owner) owner->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

// Builds the default menu on first use and keeps it, so changes the program makes to it last.
// `revert` discards it, which invalidates pointers returned before; the next call without `revert`
// builds a new one.
CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    WndState& st = State();
    if (revert) {
        st.systemMenu.reset();
        return nullptr;
    }
    if (!st.systemMenu) {
        st.systemMenu = std::make_unique<CMenu>();
        st.systemMenu->CreatePopupMenu();
        st.systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
        st.systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close");
    }
    return st.systemMenu.get();
}

void ShowSystemMenu(CWnd& wnd, const QPoint& globalPos)
{
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    // TPM_RETURNCMD keeps the choice from going out as WM_COMMAND; it goes to OnSysCommand
    // instead.
    UINT id = static_cast<UINT>(menu->TrackPopupMenu(TPM_RETURNCMD, globalPos.x(), globalPos.y(), &wnd));
    if (id) Guard([&] { wnd.OnSysCommand(id, 0); });
}
