// CWnd: a window of the framework, and the per-class message map that routes commands and
// notifications to handlers.
//
// A CWnd is a C++ wrapper attached to a window: a Qt widget (dialogs, their controls, hosted
// components; main thread) or a painted control of a thread window (thread.h; that thread).
// The wrapper does not own the widget it is attached to, except a dialog's own window (see
// dialog.h): widgets belong to their Qt parent. When the widget goes away, the wrapper is
// detached (m_hWnd becomes null). Several wrappers may be attached to one control (the one
// GetDlgItem hands out, and one bound by DDX_Control or SubclassDlgItem); the bound one
// receives the control's owner-draw and mouse calls.
//
// Every attached wrapper has a handle: a platform message window (win/messages.h) owned by the
// thread that attached it. PostMessage/SendMessage to m_hWnd reach WindowProc; SetTimer
// delivers WM_TIMER to OnTimer through that thread's queue, which the framework pumps from
// Qt's loop on the main thread. The handle as a 32-bit integer (HandleToLong) is what
// components receive as their `HwndParent`; LongToHandle and CWnd::FromHandle map it back.
//
// Handler boundary: every call the framework makes into program code (commands, notifications,
// timers, events, OnInitDialog, ...) catches CException (olecontrol.h: a failed dispatch call)
// and reports it, so the handler that raised it is abandoned at that point.
//
// Threads: a CWnd is used on the thread that attached it (the main thread for widgets).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/variant.h"
#include "ui/afxdefs.h"
#include "ui/dispatch_call.h"

class QWidget;
class CWnd;
class CDC;
class CFont;
class CMenu;
class EventSinkMap;
struct WndState;  // the framework's private part of a wrapper

inline LONG HandleToLong(HWND hwnd)
{
    return static_cast<LONG>(reinterpret_cast<intptr_t>(hwnd));
}
inline HWND LongToHandle(LONG value)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

// A class's table of command, notification and message handlers. Each class that handles
// something defines its own table with its base class's table as base, e.g.
//
//   const MessageMap* CShutdownDlg::GetMessageMap() const
//   {
//       static const MessageMap map = MessageMap(CDialog::GetMessageMap())
//           .Command(IDOK, &CShutdownDlg::OnShutDown)
//           .Notify(1010, NM_CLICK, &CShutdownDlg::OnClickList);
//       return &map;
//   }
//
// Lookup goes from the most derived table to its bases; the first entry found handles it.
// Immutable once built: safe to read from any thread.
class MessageMap {
public:
    using CommandFn = std::function<void(CWnd* self, UINT id)>;
    using NotifyFn = std::function<void(CWnd* self, NMHDR* hdr, LRESULT* result)>;
    using MessageFn = std::function<LRESULT(CWnd* self, WPARAM wParam, LPARAM lParam)>;

    explicit MessageMap(const MessageMap* base = nullptr) : m_base(base) {}

    // WM_COMMAND from control `id` with `code` (BN_CLICKED = menu command = 0).
    template <class T>
    MessageMap& Command(UINT id, UINT code, void (T::*fn)())
    {
        m_commands.push_back({id, id, code, [fn](CWnd* w, UINT) { (static_cast<T*>(w)->*fn)(); }});
        return *this;
    }
    template <class T>
    MessageMap& Command(UINT id, void (T::*fn)())
    {
        return Command(id, BN_CLICKED, fn);
    }
    // Commands first..last (inclusive) with `code`; the handler receives the id.
    template <class T>
    MessageMap& CommandRange(UINT first, UINT last, UINT code, void (T::*fn)(UINT))
    {
        m_commands.push_back({first, last, code, [fn](CWnd* w, UINT id) { (static_cast<T*>(w)->*fn)(id); }});
        return *this;
    }
    // WM_NOTIFY from control `id` with `code` (NM_CLICK, NM_RCLICK, LVN_KEYDOWN, ...).
    template <class T>
    MessageMap& Notify(UINT id, int code, void (T::*fn)(NMHDR*, LRESULT*))
    {
        m_notifies.push_back({id, code, [fn](CWnd* w, NMHDR* h, LRESULT* r) { (static_cast<T*>(w)->*fn)(h, r); }});
        return *this;
    }
    // A message posted or sent to the window's handle (WM_USER + n and the like).
    template <class T>
    MessageMap& Message(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM))
    {
        m_messages.push_back({msg, [fn](CWnd* w, WPARAM wp, LPARAM lp) { return (static_cast<T*>(w)->*fn)(wp, lp); }});
        return *this;
    }

    const CommandFn* FindCommand(UINT id, UINT code) const;
    const NotifyFn* FindNotify(UINT id, int code) const;
    const MessageFn* FindMessage(UINT msg) const;

private:
    struct CommandEntry {
        UINT first, last, code;
        CommandFn fn;
    };
    struct NotifyEntry {
        UINT id;
        int code;
        NotifyFn fn;
    };
    struct MessageEntry {
        UINT msg;
        MessageFn fn;
    };
    const MessageMap* m_base;
    std::vector<CommandEntry> m_commands;
    std::vector<NotifyEntry> m_notifies;
    std::vector<MessageEntry> m_messages;
};

// ShowWindow commands beyond win/shell.h's.
constexpr int SW_SHOWNA = 8;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Style bits GetStyle reports.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_TYPEMASK = 0x1F;

// Mouse key flags of the mouse handlers.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;

// Cursor shapes for SetWindowCursor.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_HAND = 32649;

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // Detaches; destroys the window only when this wrapper owns it (a dialog's own window).
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The handle while attached, else null.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The wrapper that owns the handle, or null (unknown or destroyed handle).
    static CWnd* FromHandle(HWND hwnd);

    // --- attachment -------------------------------------------------------------------
    // Binds this wrapper to item `id` of `parent` (what DDX_Control does). FALSE when there is
    // no such item. A wrapper already attached elsewhere is detached first.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Binds to a widget (framework code, tests). The widget stays owned by its Qt parent.
    BOOL Attach(QWidget* widget);
    void Detach();
    // The attached widget (null for painted thread-window controls and when detached).
    QWidget* GetWidget() const;
    // Destroys the attached window (a control's widget, a dialog's window); TRUE when there was one.
    virtual BOOL DestroyWindow();

    // --- hierarchy and identity ---------------------------------------------------------
    int GetDlgCtrlID() const;
    // A child item by its id (a direct child of this window), or null: the wrapper bound to it
    // (DDX_Control, SubclassDlgItem) when there is one, else a wrapper of the item's class
    // (CButton, CEdit, CStatic, CComboBox, CListBox, CListCtrl, CProgressCtrl, CSliderCtrl;
    // CWnd otherwise), owned by this window and valid while the item exists.
    CWnd* GetDlgItem(int id) const;
    // The parent window's wrapper (the dialog of a control; the parent of a child dialog), or
    // null for a top-level window.
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    // The framework's main window (AfxGetMainWnd) when this is a top-level window.
    DWORD GetStyle() const;

    // --- state -------------------------------------------------------------------------
    // SW_SHOW, SW_SHOWNA, SW_SHOWNORMAL, SW_HIDE, SW_MINIMIZE, SW_RESTORE. TRUE when it was visible.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    // TRUE when the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    void SetWindowText(const std::string& text);
    void GetWindowText(std::string& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The window's font; owned by this wrapper, valid until the next call.
    CFont* GetFont() const;
    void SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    // Tool tip of this control ("" removes it).
    void SetToolTipText(const std::string& text);
    void SetWindowCursor(int cursorId);

    // --- geometry (pixels) ----------------------------------------------------------------
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Screen coordinates.
    void GetWindowRect(RECT* rect) const;
    // 0, 0, width, height.
    void GetClientRect(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    static BOOL GetCursorPos(POINT* point);
    // The attached window under a screen point (a control's wrapper as GetDlgItem gives it).
    static CWnd* WindowFromPoint(POINT screenPoint);

    // --- focus and painting ---------------------------------------------------------------
    // The window that had the focus before (a wrapper as GetDlgItem gives it), or null.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    void RedrawWindow();
    void SetRedraw(BOOL redraw = TRUE);

    // --- timers -------------------------------------------------------------------------
    // A repeating timer by id on this window's thread: WM_TIMER → OnTimer(id). A second
    // SetTimer of the same id restarts it. With `proc` the procedure runs instead of OnTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // --- dialog-item helpers ----------------------------------------------------------------
    void SetDlgItemText(int id, const std::string& text);
    int GetDlgItemText(int id, std::string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // --- messages ---------------------------------------------------------------------------
    // On this window's thread: calls WindowProc directly. WM_COMMAND with a control's id and
    // BM_CLICK to a button act as the user would (BM_CLICK clicks: checks toggle, the dialog
    // gets BN_CLICKED).
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Any thread: queued to the handle's thread.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // A message box with this window as owner (AfxMessageBox's rules; caption null: the
    // application name).
    int MessageBox(const std::string& text, const char* caption = nullptr, UINT type = MB_OK);
    // Files dropped on the window arrive in OnDropFiles.
    void DragAcceptFiles(BOOL accept = TRUE);
    // The window's system menu (revert TRUE: back to the default, returns null). Owned by this
    // window. On this platform the window manager draws the title bar, so the framework shows
    // the menu on a right click on the window's background and on Alt+Space; its own entries
    // (above the program's) are Minimize and Close.
    CMenu* GetSystemMenu(BOOL revert);

    // --- hosted components (olecontrol.h) -------------------------------------------------------
    // Creates a component by class id as a control of `parent` (a hosted control site, see
    // olecontrol.h), at `rect` in pixels, and attaches this wrapper to it.
    BOOL CreateControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       const std::vector<BYTE>* initData = nullptr);
    // The hosted component (no reference added), or null when this is no control site or its
    // creation failed.
    IUnknown* GetControlUnknown() const;
    // Calls the hosted component by DISPID (dispatch_call.h: types, results, failures), e.g.
    //   static const BYTE parms[] = VTS_I4 VTS_BSTR;
    //   InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, hwnd, guid);
    // A site whose creation failed has no component: every call throws (E_NOINTERFACE).
    template <class... Args>
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo, Args&&... args)
    {
        AfxInvokeHelper(GetControlDispatch(), id, flags, vtRet, pvRet, paramInfo,
                        std::vector<InvokeArg>{InvokeArg(std::forward<Args>(args))...});
    }
    template <class... Args>
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo, Args&&... args)
    {
        InvokeHelper(id, flags, vtRet, pvRet, reinterpret_cast<const BYTE*>(paramInfo), std::forward<Args>(args)...);
    }
    // Property get / put by DISPID (vtProp as InvokeHelper's vtRet; for a put the value).
    void GetProperty(DISPID id, VARTYPE vtProp, void* value);
    void SetProperty(DISPID id, VARTYPE vtProp, const InvokeArg& value);
    // The component's IDispatch (no reference added), or null.
    IDispatch* GetControlDispatch() const;

    // --- routing (overridable) -------------------------------------------------------------------
    virtual const MessageMap* GetMessageMap() const;
    // The events of hosted controls this window handles (olecontrol.h); null: none.
    virtual const EventSinkMap* GetEventSinkMap() const;
    // Default: the message map. TRUE when handled.
    virtual BOOL OnCommand(UINT id, UINT code);
    virtual BOOL OnNotify(UINT id, NMHDR* hdr, LRESULT* result);
    // Messages to the handle. Default: the message map, then WM_TIMER → OnTimer,
    // WM_COMMAND → OnCommand, WM_SYSCOMMAND → OnSysCommand, WM_CLOSE → OnSysCommand(SC_CLOSE),
    // WM_HELP → WinHelp, BM_CLICK / BM_SETCHECK / BM_GETCHECK on buttons; else 0.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    virtual void OnTimer(UINT_PTR id);
    // A slider of this window moved (code SB_*; pos for SB_THUMBTRACK/SB_THUMBPOSITION).
    virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
    // Right click (or the menu key) on `window` (this or a control); screen coordinates.
    virtual void OnContextMenu(CWnd* window, CPoint screenPos);
    // Files dropped (after DragAcceptFiles), full paths in drop order.
    virtual void OnDropFiles(const std::vector<std::string>& paths);
    // System-menu commands; SC_CLOSE (the close box) goes to OnClose.
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnClose();
    // The window is about to be destroyed (its controls still exist).
    virtual void OnDestroy();
    virtual void OnSize(UINT type, int cx, int cy);
    // F1 and WM_HELP. Default: the parent's WinHelp; at the top nothing.
    virtual void WinHelp(DWORD_PTR data, UINT command = 0);

    // --- owner drawing and mouse (a wrapper bound to a control or a Custom item) ---------------------
    // Draws the window itself; FALSE (the default) leaves the control's own look.
    virtual BOOL OnOwnerPaint(CDC* dc);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnSetFocus(CWnd* oldWindow);
    virtual void OnKillFocus(CWnd* newWindow);
    virtual void OnEnable(BOOL enable);

    // Framework's private part (platform/ui only).
    WndState& State() const { return *m_state; }

private:
    std::unique_ptr<WndState> m_state;
};

// The parent-handle an integer names (components' HwndParent), or null.
inline CWnd* CWndFromLong(LONG handle)
{
    return CWnd::FromHandle(LongToHandle(handle));
}
