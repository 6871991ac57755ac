// Menu 140: the source list's context menu (its first popup, "VideoList").
#include "resources/Resources.h"
#include "resources/resource.h"
#include "ui/resources.h"

// The commands sit one level down, in a popup, because a context menu is shown from a submenu
// rather than from the top-level menu.
void RegisterMenuTemplates()
{
    MenuTemplate menu;
    menu.id = IDR_VIDEOLIST_MENU;
    MenuItemTemplate popup;
    popup.text = "VideoList";
    popup.flags = MF_POPUP;
    popup.items = {
        {"&Add...", ID_VIDEOLIST_ADD, 0, {}},
        {"&Remove", ID_VIDEOLIST_REMOVE, 0, {}},
        {"&UP", ID_VIDEOLIST_UP, 0, {}},
        {"&Down", ID_VIDEOLIST_DOWN, 0, {}},
        {"&Remove All", ID_VIDEOLIST_REMOVEALL, 0, {}},
        {"", 0, MF_SEPARATOR, {}},
        {"Convert A&gain\tCtrl+R", ID_VIDEOLIST_RESET, 0, {}},
    };
    // Copies the popup, so its entries must be complete by now.
    menu.items = {popup};
    AfxRegisterMenu(menu);
}
