// User-interface threads and their shared handles.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/detail/ui_internal.h"

// Runs a CWinThread on a std::thread and shares its outcome through reference-counted state.
// CreateThread starts the thread parked on the condition variable, and ResumeThread releases it.
// ThreadMain then calls InitInstance, followed by Run or ExitInstance, deletes the object if
// asked, and publishes the exit code. The state is held by the object, by the running thread and
// by each handle copy, so waiting and reading the exit code work after the object is gone.
struct ThreadHandleState {
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    std::mutex joinMutex;
    std::thread thread;

    ~ThreadHandleState()
    {
        // The last copy may go on the thread itself, which cannot join itself.
        if (thread.joinable()) {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }
};

namespace {
thread_local CWinThread* t_current = nullptr;
}

BOOL GetExitCodeThread(const HANDLE& thread, DWORD* exitCode)
{
    // A thread whose own exit code is 259 cannot be told from a running one, since STILL_ACTIVE
    // has that value.
    if (!thread || !exitCode) return FALSE;
    std::lock_guard lock(thread->mutex);
    *exitCode = thread->ended ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForSingleObject(const HANDLE& thread, DWORD timeoutMs)
{
    if (!thread) return WAIT_FAILED;
    {
        std::unique_lock lock(thread->mutex);
        auto ended = [&] { return thread->ended; };
        // INFINITE needs its own branch: taken as milliseconds it would be a timeout of about 49.7
        // days. A timeout of 0 only tests the flag.
        if (timeoutMs == INFINITE)
            thread->changed.wait(lock, ended);
        else if (!thread->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended))
            return WAIT_TIMEOUT;
    }
    // Joining makes sure the thread has also left its own clean-up (its message queue).
    std::lock_guard join(thread->joinMutex);
    // joinMutex lets one waiter join; a later one finds the thread no longer joinable. The timeout
    // does not cover this step.
    if (thread->thread.joinable() && thread->thread.get_id() != std::this_thread::get_id()) thread->thread.join();
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE& thread)
{
    if (!thread) return FALSE;
    thread.reset();
    return TRUE;
}

IMPLEMENT_DYNAMIC(CWinThread, CObject)

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

BOOL CWinThread::CreateThread(DWORD flags, UINT)
{
    // An object starts one thread in its life; a second call fails.
    if (m_start) return FALSE;
    auto state = std::make_shared<ThreadHandleState>();
    // m_start is kept apart from the public m_hThread, so closing that handle does not disturb
    // ResumeThread or ThreadMain.
    m_start = state;
    m_hThread = state;
    CWinThread* self = this;
    DWORD id = 0;
    std::thread t = StartThread(
        [self, state] {
            {
                std::unique_lock lock(state->mutex);
                // Testing the flag catches a resume that came before the wait began, and ignores
                // spurious wake-ups.
                state->changed.wait(lock, [&] { return state->resumed; });
            }
            self->ThreadMain();
        },
        &id);
    m_nThreadID = id;
    {
        std::lock_guard join(state->joinMutex);
        state->thread = std::move(t);
    }
    // A running thread may delete this object at once: it starts only after the fields are set.
    if (!(flags & CREATE_SUSPENDED)) ResumeThread();
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_start) return 0xFFFFFFFF;
    std::lock_guard lock(m_start->mutex);
    if (m_start->resumed) return 0;
    m_start->resumed = true;
    // The new thread needs this mutex to leave its wait, so it cannot delete the object while this
    // method still reads members.
    m_start->changed.notify_all();
    return 1;
}

BOOL CWinThread::PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_nThreadID ? ::PostThreadMessage(m_nThreadID, msg, wParam, lParam) : FALSE;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    MSG msg;
    // Both WM_QUIT (0) and an error (negative) end the loop. The quit code is not used: the exit
    // code is what ExitInstance returns.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return 0;
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWinThread::ThreadMain()
{
    t_current = this;
    // This copy keeps the state alive after the delete below destroys m_start.
    std::shared_ptr<ThreadHandleState> state = m_start;
    int code = 0;
    BOOL started = FALSE;
    Guard([&] { started = InitInstance(); });
    if (started)
        Guard([&] { code = Run(); });
    else
        Guard([&] { code = ExitInstance(); });
    t_current = nullptr;
    // The object goes before ended is set, so a waiter that returns knows the deletion is done.
    if (m_bAutoDelete) delete this;
    std::lock_guard lock(state->mutex);
    state->exitCode = static_cast<DWORD>(code);
    state->ended = true;
    state->changed.notify_all();
}

CWinThread* AfxBeginThread(const CRuntimeClass* cls, int, UINT stackSize, DWORD flags)
{
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
    // Until the thread has started, the unique_ptr frees the object on each failure path.
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* thread = dynamic_cast<CWinThread*>(object.get());
    if (!thread) return nullptr;
    if (!thread->CreateThread(flags, stackSize)) return nullptr;
    // From here the object belongs to its thread.
    object.release();
    return thread;
}

CWinThread* AfxGetThread()
{
    // Set only while ThreadMain runs the virtuals; already null in the destructor of an
    // auto-deleted object.
    return t_current;
}
