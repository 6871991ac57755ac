#include "workbench/WaitThread.h"

#include <cassert>
#include <optional>

#include "win/messages.h"
#include "workbench/PleaseWaitDlg.h"

IMPLEMENT_DYNCREATE(CWaitThread, CWinThread)

namespace {

// The running wait thread, as copied before it was resumed (the object itself may be gone).
struct WaitThreadRecord {
    HANDLE hThread;
    DWORD threadId = 0;
};

std::optional<WaitThreadRecord> g_currentWaitThread;  // user-interface thread only

}  // namespace

CWaitThread::CWaitThread() : m_strText("Please Wait.") {}

BOOL CWaitThread::InitInstance()
{
    CPleaseWaitDlg dlg;
    m_pMainWnd = &dlg;
    dlg.m_strText = m_strText;
    // Returns only on the quit request, which the dialog's loop puts back for Run: the
    // thread then leaves its own loop at once and ends.
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return TRUE;
}

void OpenWaitWindow(const std::string& text)
{
    assert(!g_currentWaitThread && "the please-wait window is already open");
    auto* thread = static_cast<CWaitThread*>(
        AfxBeginThread(RUNTIME_CLASS(CWaitThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) return;  // no thread, no window: nothing for CloseWaitWindow to end
    // Copied while suspended: once resumed, the thread may end and free its object at any time.
    g_currentWaitThread = WaitThreadRecord{thread->m_hThread, thread->m_nThreadID};
    thread->m_strText = text;
    thread->ResumeThread();
}

void CloseWaitWindow()
{
    if (!g_currentWaitThread) return;
    // The thread's queue exists from its creation, so the request is kept even when the
    // thread has not yet reached its message loop.
    ::PostThreadMessage(g_currentWaitThread->threadId, WM_QUIT, 0, 0);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (GetExitCodeThread(g_currentWaitThread->hThread, &exitCode) && exitCode == STILL_ACTIVE)
        WaitForSingleObject(g_currentWaitThread->hThread, INFINITE);
    CloseHandle(g_currentWaitThread->hThread);
    g_currentWaitThread.reset();
}
