// CWinThread: a user-interface thread with its own platform message queue; CThreadDialog: the
// painter-drawn dialog such a thread shows (Qt widgets are main-thread only).
//
// A CWinThread is created suspended or running by AfxBeginThread / CreateThread. Its queue
// exists from the moment CreateThread returns, so a message posted right after the start
// (even before ResumeThread) is never lost. The thread runs InitInstance; when that returns
// TRUE, Run (the message loop, until WM_QUIT), else not; then ExitInstance, whose result is
// the exit code. With m_bAutoDelete (the default) the thread deletes its object when it ends:
// after ResumeThread the creator must not touch the object again except through what it
// copied before resuming (m_hThread, m_nThreadID). The handle is shared: a copy taken while
// the thread is suspended stays valid after the object is gone, until the last copy goes.
//
// Threads: AfxBeginThread, CreateThread, ResumeThread on the creating thread; PostThreadMessage
// and the handle functions on any thread; the virtuals run on the new thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "com/control.h"
#include "ui/dialog.h"

struct ThreadHandleState;
// A shared thread handle (null: none).
using HANDLE = std::shared_ptr<ThreadHandleState>;

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_NORMAL = 0;

// STILL_ACTIVE while the thread has not ended (suspended included), else its exit code.
// FALSE for a null handle.
BOOL GetExitCodeThread(const HANDLE& thread, DWORD* exitCode);
// WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT, or WAIT_FAILED for a null handle.
// Never wait on the calling thread's own handle.
DWORD WaitForSingleObject(const HANDLE& thread, DWORD timeoutMs);
// Drops this copy of the handle.
BOOL CloseHandle(HANDLE& thread);

class CWinThread : public CObject {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread (suspended with CREATE_SUSPENDED). FALSE when it could not start.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
    // Lets a suspended thread run; returns the previous suspend count (1), 0 when it was
    // running, 0xFFFFFFFF before CreateThread.
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int GetThreadPriority() const { return THREAD_PRIORITY_NORMAL; }
    BOOL SetThreadPriority(int) { return TRUE; }

    // On the new thread. Default InitInstance: FALSE (override it).
    virtual BOOL InitInstance();
    // The message loop until WM_QUIT; returns ExitInstance's result.
    virtual int Run();
    virtual int ExitInstance();
    // Called for each message before it is dispatched; TRUE when handled.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The thread's window (not owned; usually a dialog on its InitInstance's stack).
    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread;
    DWORD m_nThreadID = 0;

private:
    friend struct ThreadStart;
    void ThreadMain();
    std::shared_ptr<ThreadHandleState> m_start;
};

// Creates an object of `cls` (a CWinThread with DECLARE_DYNCREATE) and starts its thread with
// the flags (CREATE_SUSPENDED). The object belongs to its thread; null on failure.
CWinThread* AfxBeginThread(const CRuntimeClass* cls, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0);
// The calling thread's CWinThread, or null (the main thread, other threads).
CWinThread* AfxGetThread();

// A dialog run on a CWinThread: its template's static texts and progress bars (the please-wait
// window's kind: template 139, static 1090, progress 1091; other items are laid out and drawn
// as plain frames) painted with QPainter into an image by its own thread. On X11 (the
// application runs on Qt's xcb platform) the thread opens its own X connection and shows the
// image in a window of its own (centred on the screen, no title bar when the template has no
// caption, repainted on expose); without X it stays off-screen and the image is read with
// GetFrame (or GetThreadWindows from any thread).
//
// DoModal runs the thread's platform message loop until EndDialog or WM_QUIT (which it puts
// back so the thread's own loop ends too); timers by id reach OnTimer; Enter and Escape in
// its X window call OnOK / OnCancel (override them with nothing to ignore the keys). Items are
// reached as for CDialog: GetDlgItem, SetDlgItemText, DDX_Control with CStatic or
// CProgressCtrl, DDX_Text on a static.
// Threads: the thread that calls DoModal, except GetFrame / GetThreadWindows (any thread).
class CThreadDialog : public CWnd {
    DECLARE_DYNAMIC(CThreadDialog)
public:
    explicit CThreadDialog(UINT templateId, CWnd* parent = nullptr);
    ~CThreadDialog() override;

    UINT m_nIDTemplate;

    // -1 when the template is not registered.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // Default: UpdateData(FALSE); TRUE.
    virtual BOOL OnInitDialog();
    // Default: EndDialog(IDOK) / EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The last painted frame (empty before the first paint).
    CanvasImage GetFrame() const;
    // Pixel rectangle of an item, FALSE for no such item.
    BOOL GetItemRect(int id, RECT* rect) const;
    // TRUE when the window is shown through an X connection of its own.
    BOOL IsOnScreen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    friend struct ThreadDialogAccess;
};

// What a thread window shows now, for tests and diagnostics.
struct ThreadWindowInfo {
    UINT templateId = 0;
    DWORD threadId = 0;
    std::vector<std::pair<int, std::string>> texts;  // static items: id, text
    std::vector<std::pair<int, int>> progress;       // progress items: id, position
    std::vector<std::pair<int, RECT>> rects;         // every item: id, pixel rectangle
    CanvasImage frame;                               // last painted frame
    int frameCount = 0;                              // frames painted so far
    bool onScreen = false;                           // shown through the thread's own X connection
};
// Every thread dialog whose modal loop runs now, in creation order. Any thread.
std::vector<ThreadWindowInfo> GetThreadWindows();
