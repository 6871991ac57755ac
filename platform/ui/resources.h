// The program's resources as C++ data: dialog templates, menus, the string table and icons.
//
// The program defines its tables (program/resources) and registers them once at start, before
// any dialog is created; the framework then finds a template, menu, string or icon by its
// number, as a resource script's compiled resources are found. Registering a number again
// replaces the earlier entry (tests register their own templates).
// Threads: register on the main thread before other threads use the tables; lookups from any
// thread (the tables are not changed once threads other than the main one read them).
#pragma once

#include <string>
#include <vector>

#include "ui/afxdefs.h"

// What a dialog-template item becomes.
enum class CtlKind {
    Static,     // text label (CTL_CENTER / CTL_RIGHT alignment; wraps unless CTL_NOWRAP)
    Edit,       // one-line edit (CTL_READONLY, CTL_NUMBER, CTL_DISABLED)
    Button,     // push button
    DefButton,  // default push button (Enter clicks it)
    CheckBox,   // automatic check box
    Radio,      // automatic radio button; CTL_GROUP starts a new group
    GroupBox,   // frame with an optional title
    ListView,   // report-mode list view: single selection, selection always shown, no sort header
    ListBox,    // list box
    ComboBox,   // drop-down list (not editable)
    Progress,   // progress bar (smooth)
    Slider,     // horizontal trackbar; CTL_TICKS draws ticks
    Icon,       // static icon: iconId
    HLine,      // sunken horizontal line (etched)
    VLine,      // sunken vertical line
    Component,  // hosted component: clsid and initData
    Custom,     // placeholder for an owner-drawn control (drawn by the CWnd attached to it)
};

// Item flags (combine with |).
constexpr DWORD CTL_HIDDEN = 0x0001;    // not visible at creation
constexpr DWORD CTL_DISABLED = 0x0002;  // disabled at creation
constexpr DWORD CTL_TABSTOP = 0x0004;
constexpr DWORD CTL_GROUP = 0x0008;     // first of a radio group
constexpr DWORD CTL_READONLY = 0x0010;  // edit: text cannot be changed by the user
constexpr DWORD CTL_NUMBER = 0x0020;    // edit: digits only
constexpr DWORD CTL_CENTER = 0x0040;    // static: centred text
constexpr DWORD CTL_RIGHT = 0x0080;     // static: right-aligned text
constexpr DWORD CTL_NOWRAP = 0x0100;    // static: one line, no word wrap
constexpr DWORD CTL_TICKS = 0x0200;     // slider: tick marks
constexpr DWORD CTL_BORDER = 0x0400;    // static/progress: thin border
constexpr DWORD CTL_VSCROLL = 0x0800;   // combo/list box: vertical scroll bar
constexpr DWORD CTL_SORT = 0x1000;      // combo/list box: sorted (the program uses unsorted lists)
constexpr DWORD CTL_SUNKEN = 0x2000;    // static: sunken edge
constexpr DWORD CTL_VCENTER = 0x4000;   // static: vertically centred

// One item of a dialog template. Rectangle in dialog units: x, y, width, height.
struct DialogControl {
    CtlKind kind = CtlKind::Static;
    int id = IDC_STATIC;
    std::string text;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD flags = 0;
    UINT iconId = 0;             // Icon: the icon resource
    CLSID clsid{};               // Component: the class to create
    std::vector<BYTE> initData;  // Component: dialog-init data (a 32-bit word, then the persisted state)
};

// Dialog styles.
constexpr DWORD DLG_CAPTION = 0x0001;  // title bar
constexpr DWORD DLG_SYSMENU = 0x0002;  // system menu and close box
constexpr DWORD DLG_MINIMIZEBOX = 0x0004;
constexpr DWORD DLG_MAXIMIZEBOX = 0x0080;  // with a resizable frame (no DLG_MODALFRAME)
constexpr DWORD DLG_MODALFRAME = 0x0008;   // fixed, not resizable
constexpr DWORD DLG_CHILD = 0x0010;        // a panel: created with CDialog::Create inside a parent
constexpr DWORD DLG_APPWINDOW = 0x0020;    // shown in the task bar
constexpr DWORD DLG_VISIBLE = 0x0040;      // a child panel shown at creation

// A dialog template: size in dialog units, the font whose base units convert them, caption,
// styles and items in creation (tab and z) order.
struct DialogTemplate {
    UINT id = 0;
    short cx = 0, cy = 0;
    std::string fontFace = "MS Sans Serif";
    int pointSize = 8;
    std::string caption;
    DWORD style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
    std::vector<DialogControl> controls;
};

// Menus: a menu resource is a bar of popups (a context menu takes one with GetSubMenu).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    std::string text;
    UINT id = 0;                          // command id (0 for popups and separators)
    UINT flags = 0;                       // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    std::vector<MenuItemTemplate> items;  // MF_POPUP: its entries
};
struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

// Icon resources are icons of the user's icon theme, by their freedesktop names, with an image
// of the program's Qt resources (e.g. ":/icons/add.svg") as fallback; `size` is the icon's own
// size in pixels (what GetIconSize reports and what a button draws).
struct IconResource {
    UINT id = 0;
    std::string themeName;
    std::string fallbackPath;
    int size = 32;
};

void AfxRegisterDialogTemplate(DialogTemplate tmpl);
void AfxRegisterMenu(MenuTemplate menu);
void AfxRegisterString(UINT id, std::string text);
void AfxRegisterIcon(IconResource icon);

// Null when the number is not registered. The pointer stays valid until the number is
// registered again.
const DialogTemplate* AfxFindDialogTemplate(UINT id);
const MenuTemplate* AfxFindMenu(UINT id);
// "" when there is none.
CString AfxLoadString(UINT id);
// The icon for a resource number; null when it is not registered or no image can be loaded.
// Main thread for the first load of an icon (it needs the application's icon theme).
HICON AfxLoadIcon(UINT id);
