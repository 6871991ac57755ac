// Private parts of the window framework shared by its source files (not for the program).
// Threads: as the public header of each part says (widgets: main thread).
#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "ui/afxwin.h"

class ControlSite;
struct PaintedItem;
class ThreadDialogPainter;

// Widget properties the framework sets.
inline constexpr const char* kPropCtrlId = "morvane_id";      // int: dialog item id
inline constexpr const char* kPropCtrlKind = "morvane_kind";  // int: CtlKind
inline constexpr const char* kPropBound = "morvane_cwnd";     // quintptr: the bound CWnd
inline constexpr const char* kPropDialog = "morvane_dialog";  // bool: a CDialog's own window
inline constexpr const char* kPropGroup = "morvane_group";    // bool: CTL_GROUP
inline constexpr const char* kPropSkin = "skin";

struct WndState {
    CWnd* self = nullptr;
    QPointer<QWidget> widget;
    QMetaObject::Connection destroyed;
    bool bound = false;       // receives the widget's paint and mouse calls
    bool ownsWidget = false;  // a dialog's own window
    // A painted control of a thread dialog (widget null then).
    PaintedItem* painted = nullptr;
    ThreadDialogPainter* paintedOwner = nullptr;
    // Wrappers GetDlgItem handed out, by item id (mutable: GetDlgItem is const).
    mutable std::map<int, std::unique_ptr<CWnd>> items;
    mutable std::unique_ptr<CFont> font;
    std::unique_ptr<CMenu> systemMenu;
    bool acceptFiles = false;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
};

// The wrapper object GetDlgItem hands out for an item of this kind.
std::unique_ptr<CWnd> MakeItemWrapper(CtlKind kind);
// Button clicks, checks and the dialog keys behind CWnd::WindowProc.
LRESULT ButtonMessage(CWnd& wnd, UINT msg, WPARAM wParam);
bool DialogKey(CWnd& wnd, UINT vk);
// Shows a window's system menu at a screen point; the choice goes to OnSysCommand.
void ShowSystemMenu(CWnd& wnd, const QPoint& globalPos);

// Attaches `wnd` to `widget` (creating its handle); bound: the wrapper that gets paint/mouse.
void AttachWidget(CWnd& wnd, QWidget* widget, bool bound);
// The attached bound wrapper of a widget (its dialog for a dialog window), or null.
CWnd* BoundWnd(const QWidget* widget);
// The wrapper GetDlgItem would give for a widget (created on demand under its parent's
// wrapper), or null.
CWnd* WndForWidget(QWidget* widget);
// The CDialog (or other CWnd) whose window contains `widget` as a control.
CWnd* OwnerDialogOf(const QWidget* widget);
// Item id of a widget (0 when it has none).
int CtrlIdOf(const QWidget* widget);
CtlKind CtrlKindOf(const QWidget* widget);
// Direct child with the id.
QWidget* FindItem(const QWidget* parent, int id);

// Runs a handler inside the handler boundary.
template <class F>
bool Guard(F&& fn)
{
    return AfxCallHandler(std::function<void()>(std::forward<F>(fn)));
}

// Routing from widgets to their dialog.
void RouteCommand(QWidget* control, UINT code);
void RouteNotify(QWidget* control, int code, NMHDR* hdr);
void RouteHScroll(QWidget* slider, UINT code, int pos);

// Icons.
struct IconHandle {
    QIcon icon;
    int size = 32;
};
QIcon IconOf(HICON icon);

// Dialog-unit conversion for a template's font.
struct BaseUnits {
    int x = 6;
    int y = 13;
};
QFont DialogFont(const DialogTemplate& tmpl);
BaseUnits ComputeBaseUnits(const QFont& font);
QRect MapDialogUnits(const BaseUnits& units, int x, int y, int cx, int cy);

// Builds the controls of a template into a dialog widget (main thread).
void BuildDialogControls(CWnd& dialog, QWidget* window, const DialogTemplate& tmpl, const BaseUnits& units);

// Colours.
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

// The parent widget for a new top-level window: the active modal dialog, else the main window.
QWidget* DefaultOwnerWidget(CWnd* requested);

// Control sites.
ControlSite* SiteOf(const QWidget* widget);
QWidget* CreateControlSite(QWidget* parent, CWnd& container, int id, const CLSID& clsid,
                           const std::vector<BYTE>* initData, const QRect& rect, bool visible);

// The icon and caption QMessageBox-free message box used when no hook answers.
int RunMessageBox(const std::string& text, const std::string& caption, UINT type);

// A thread dialog's painted item behind a CWnd wrapper.
void PaintedSetText(WndState& state, const std::string& text);
std::string PaintedGetText(const WndState& state);
void PaintedSetVisible(WndState& state, bool visible);
bool PaintedVisible(const WndState& state);
void PaintedProgressRange(WndState& state, int lower, int upper);
void PaintedProgressGetRange(const WndState& state, int* lower, int* upper);
int PaintedProgressSetPos(WndState& state, int pos);
int PaintedProgressGetPos(const WndState& state);
RECT PaintedRect(const WndState& state);
int PaintedId(const WndState& state);
CWnd* PaintedDlgItem(const CWnd& dialog, int id);

// The list view widget (listctrl.cpp).
QWidget* CreateListViewWidget(QWidget* parent);
// Skin applied to a new dialog window when a dialog skin is set (skin.cpp).
void SkinNewDialog(QWidget* window);

// The folder part of a path ("/" for the root, "" without a slash).
std::string DirectoryOfPath(const std::string& path);

// Gives a wrapper a handle over a painted item of a thread dialog (item null: the dialog).
void AttachPainted(CWnd& wnd, PaintedItem* item, ThreadDialogPainter* owner);
// TRUE when the application runs on Qt's xcb platform (thread windows then use X too).
bool ThreadWindowsOnX();

// Modal loops running now (innermost last) and the main thread check.
bool IsMainThread();
