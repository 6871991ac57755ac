// The resource tables: dialog templates, menus, strings and icons by number.
#include <QFile>
#include <QIcon>
#include <QPixmap>

#include <map>
#include <mutex>
#include <vector>

#include "ui/detail/ui_internal.h"

namespace {
// Lookup tables by resource number, all guarded by the one mutex. The AfxRegister functions write
// them; the find and load functions read them under the same lock. Icons take two steps:
// iconResources holds the description, and icons holds the handle AfxLoadIcon builds from it on
// first request.
struct Tables {
    std::mutex mutex;
    std::map<UINT, std::unique_ptr<DialogTemplate>> dialogs;
    std::map<UINT, std::unique_ptr<MenuTemplate>> menus;
    std::map<UINT, std::string> strings;
    std::map<UINT, IconResource> iconResources;
    // Icons are made once and live as long as the process: handles are never freed.
    std::map<UINT, std::unique_ptr<IconHandle>> icons;
    std::vector<std::unique_ptr<IconHandle>> replaced;  // icons of re-registered numbers
};
Tables& TheTables()
{
    static Tables* t = new Tables;  // outlives every static that might still hold a handle
    return *t;
}
}  // namespace

void AfxRegisterDialogTemplate(DialogTemplate tmpl)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    UINT id = tmpl.id;
    // Assigning over an existing number frees the old template here, so pointers handed out for it
    // earlier end with it.
    t.dialogs[id] = std::make_unique<DialogTemplate>(std::move(tmpl));
}

void AfxRegisterMenu(MenuTemplate menu)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    UINT id = menu.id;
    t.menus[id] = std::make_unique<MenuTemplate>(std::move(menu));
}

void AfxRegisterString(UINT id, std::string text)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    t.strings[id] = std::move(text);
}

void AfxRegisterIcon(IconResource icon)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    UINT id = icon.id;
    t.iconResources[id] = std::move(icon);
    // A handle already given out must keep working, so it moves to replaced instead of being
    // freed. With its cache entry gone, the next AfxLoadIcon builds an icon from the new
    // description.
    if (auto it = t.icons.find(id); it != t.icons.end()) {
        t.replaced.push_back(std::move(it->second));
        t.icons.erase(it);
    }
}

// The lock covers the search only, not the caller's later use of the pointer.
const DialogTemplate* AfxFindDialogTemplate(UINT id)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    auto it = t.dialogs.find(id);
    return it == t.dialogs.end() ? nullptr : it->second.get();
}

const MenuTemplate* AfxFindMenu(UINT id)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    auto it = t.menus.find(id);
    return it == t.menus.end() ? nullptr : it->second.get();
}

CString AfxLoadString(UINT id)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    auto it = t.strings.find(id);
    return it == t.strings.end() ? CString() : CString(it->second);
}

HICON AfxLoadIcon(UINT id)
{
    auto& t = TheTables();
    std::lock_guard lock(t.mutex);
    // The same number gives the same handle until it is registered again.
    if (auto it = t.icons.find(id); it != t.icons.end()) return it->second.get();
    auto res = t.iconResources.find(id);
    if (res == t.iconResources.end()) return nullptr;
    QIcon icon;
    if (!res->second.themeName.empty()) icon = QIcon::fromTheme(QString::fromStdString(res->second.themeName));
    if (icon.isNull() && !res->second.fallbackPath.empty()) {
        QString path = QString::fromStdString(res->second.fallbackPath);
        // A QIcon made from a missing file need not be null, so the file is tested first.
        if (QFile::exists(path)) icon = QIcon(path);
    }
    // A failure is not cached, so a later call tries again.
    if (icon.isNull()) return nullptr;
    auto handle = std::make_unique<IconHandle>();
    handle->icon = icon;
    handle->size = res->second.size;
    HICON h = handle.get();
    t.icons[id] = std::move(handle);
    return h;
}

BOOL GetIconSize(HICON icon, int* width, int* height)
{
    if (!icon) return FALSE;
    // Icons are square: size 32 reports 32 by 32. Either pointer may be null.
    if (width) *width = icon->size;
    if (height) *height = icon->size;
    return TRUE;
}

QIcon IconOf(HICON icon)
{
    return icon ? icon->icon : QIcon();
}
