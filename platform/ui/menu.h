// CMenu: popup menus (from a menu resource or built in code) and a window's system menu.
// Ownership: a CMenu owns its entries and its popups (GetSubMenu returns a pointer owned by the
// menu). Threads: main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/resources.h"
#include "ui/wnd.h"

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // From a registered menu resource (resources.h); FALSE when there is none.
    BOOL LoadMenu(UINT id);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    // MF_STRING (with id and text), MF_SEPARATOR, MF_GRAYED.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    // MF_BYCOMMAND (default) or MF_BYPOSITION, with MF_ENABLED / MF_GRAYED / MF_DISABLED.
    // Returns the previous state (MF_ENABLED or MF_GRAYED), or 0xFFFFFFFF for no such entry.
    UINT EnableMenuItem(UINT idOrPosition, UINT flags);
    UINT CheckMenuItem(UINT idOrPosition, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;  // 0 for separators, 0xFFFFFFFF for popups
    CString GetMenuString(UINT idOrPosition, UINT flags) const;
    // The popup at `position`, or null; owned by this menu.
    CMenu* GetSubMenu(int position) const;
    // Shows the menu at a screen point and waits until it closes. The chosen command is sent to
    // `owner` as WM_COMMAND (OnCommand(id, 0)); with TPM_RETURNCMD it is returned instead.
    // Returns TRUE (or the command, 0 for none).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* ignored = nullptr);

    struct Item {
        std::string text;
        UINT id = 0;
        UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
        std::unique_ptr<CMenu> popup;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    Item* Find(UINT idOrPosition, UINT flags);
    const Item* Find(UINT idOrPosition, UINT flags) const;
    void Load(const std::vector<MenuItemTemplate>& items);

    std::vector<Item> m_items;
    bool m_created = false;
};
