#include "win/messages.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "win/detail/MessageQueue.h"

using win_detail::Clock;
using win_detail::MessageFilter;
using win_detail::MessageQueue;
using win_detail::SentCall;

namespace {

constexpr DWORD kInfinite = 0xFFFFFFFF;

// The process's queues by thread id, so that PostThreadMessage finds a queue from any thread.
class QueueRegistry {
public:
    std::shared_ptr<MessageQueue> Create()
    {
        auto queue = std::make_shared<MessageQueue>(m_nextId.fetch_add(1));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queues.emplace(queue->ThreadId(), queue);
        return queue;
    }
    std::shared_ptr<MessageQueue> Find(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_queues.find(threadId);
        return it == m_queues.end() ? nullptr : it->second;
    }
    void Remove(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queues.erase(threadId);
    }

private:
    std::atomic<DWORD> m_nextId{1};
    std::mutex m_mutex;
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> m_queues;
};

// A message window: its procedure and the queue of the thread that owns it.
struct WindowRecord {
    HWND handle;
    DWORD threadId;
    WNDPROC proc;
    void* context;
    std::weak_ptr<MessageQueue> queue;
};

// Every live window by handle. A handle is a number that is never reused, so a destroyed
// window's handle stays invalid rather than coming to name a newer window.
class WindowTable {
public:
    std::shared_ptr<WindowRecord> Add(DWORD threadId, WNDPROC proc, void* context,
                                      const std::shared_ptr<MessageQueue>& queue)
    {
        auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(m_nextHandle.fetch_add(1)) << 4);
        auto record = std::make_shared<WindowRecord>(WindowRecord{handle, threadId, proc, context, queue});
        std::lock_guard<std::mutex> lock(m_mutex);
        m_windows.emplace(handle, record);
        return record;
    }
    std::shared_ptr<WindowRecord> Find(HWND hwnd)
    {
        if (!hwnd) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(hwnd);
        return it == m_windows.end() ? nullptr : it->second;
    }
    void Remove(HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_windows.erase(hwnd);
    }

private:
    std::atomic<uint64_t> m_nextHandle{0x1000};
    std::mutex m_mutex;
    std::unordered_map<HWND, std::shared_ptr<WindowRecord>> m_windows;
};

// Never destroyed: a thread may end (and unregister its queue) after static destruction began.
QueueRegistry& Queues()
{
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

WindowTable& Windows()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

// The calling thread's queue; unregistered and closed when the thread ends, which also makes
// the thread's windows invalid (their procedures are not called any more).
class ThreadQueue {
public:
    ~ThreadQueue()
    {
        if (!m_queue) return;
        Queues().Remove(m_queue->ThreadId());
        for (HWND hwnd : m_queue->Close()) Windows().Remove(hwnd);
    }
    MessageQueue& Get()
    {
        if (!m_queue) m_queue = Queues().Create();
        return *m_queue;
    }
    const std::shared_ptr<MessageQueue>& Shared()
    {
        Get();
        return m_queue;
    }
    void Adopt(std::shared_ptr<MessageQueue> queue) { m_queue = std::move(queue); }

private:
    std::shared_ptr<MessageQueue> m_queue;
};

thread_local ThreadQueue t_queue;

MessageQueue& CurrentQueue()
{
    return t_queue.Get();
}

LRESULT CallProcedure(const WindowRecord& window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return window.proc ? window.proc(window.handle, msg, wParam, lParam, window.context) : 0;
}

Clock::time_point DeadlineAfter(DWORD timeoutMs)
{
    if (timeoutMs == kInfinite) return Clock::time_point::max();
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

namespace win_detail {

LRESULT DeliverSentMessage(const MSG& msg)
{
    std::shared_ptr<WindowRecord> window = Windows().Find(msg.hwnd);
    if (!window) return 0;
    return CallProcedure(*window, msg.message, msg.wParam, msg.lParam);
}

}  // namespace win_detail

DWORD GetCurrentThreadId()
{
    return CurrentQueue().ThreadId();
}

HWND CreateMessageWindow(WNDPROC proc, void* context)
{
    const std::shared_ptr<MessageQueue>& queue = t_queue.Shared();
    std::shared_ptr<WindowRecord> window = Windows().Add(queue->ThreadId(), proc, context, queue);
    queue->AddWindow(window->handle);
    return window->handle;
}

BOOL DestroyWindow(HWND hwnd)
{
    std::shared_ptr<WindowRecord> window = Windows().Find(hwnd);
    // Only the owner destroys a window, as on Windows.
    if (!window || window->threadId != CurrentQueue().ThreadId()) return FALSE;
    CallProcedure(*window, WM_DESTROY, 0, 0);
    Windows().Remove(hwnd);
    CurrentQueue().RemoveWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Windows().Find(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::shared_ptr<WindowRecord> window = Windows().Find(hwnd);
    if (!window) return 0;
    if (processId) *processId = static_cast<DWORD>(::getpid());
    return window->threadId;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null window posts to the calling thread, as on Windows.
    if (!hwnd) return CurrentQueue().Post(MSG{nullptr, msg, wParam, lParam, GetTickCount()}) ? TRUE : FALSE;
    std::shared_ptr<WindowRecord> window = Windows().Find(hwnd);
    if (!window) return FALSE;
    std::shared_ptr<MessageQueue> queue = window->queue.lock();
    return queue && queue->Post(MSG{hwnd, msg, wParam, lParam, GetTickCount()}) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageQueue> queue = Queues().Find(threadId);
    return queue && queue->Post(MSG{nullptr, msg, wParam, lParam, GetTickCount()}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<WindowRecord> window = Windows().Find(hwnd);
    if (!window) return 0;
    const std::shared_ptr<MessageQueue>& own = t_queue.Shared();
    if (window->threadId == own->ThreadId()) return CallProcedure(*window, msg, wParam, lParam);
    std::shared_ptr<MessageQueue> target = window->queue.lock();
    if (!target) return 0;
    auto call = std::make_shared<SentCall>();
    call->msg = MSG{hwnd, msg, wParam, lParam, GetTickCount()};
    call->sender = own;
    if (!target->Send(call)) return 0;
    return own->WaitForReply(call);
}

void PostQuitMessage(int exitCode)
{
    CurrentQueue().Post(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, GetTickCount()});
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg || (hwnd && !IsWindow(hwnd))) return -1;
    CurrentQueue().Retrieve(msg, MessageFilter{hwnd, filterMin, filterMax}, true, Clock::time_point::max());
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) return FALSE;
    bool remove = (removeFlags & PM_REMOVE) != 0;
    return CurrentQueue().Retrieve(msg, MessageFilter{hwnd, filterMin, filterMax}, remove, Clock::time_point::min())
               ? TRUE
               : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure this thread set for that timer is called: a posted WM_TIMER must
        // not be a way to call an arbitrary address.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!CurrentQueue().HasTimerProc(msg->hwnd, msg->wParam, proc)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    std::shared_ptr<WindowRecord> window = Windows().Find(msg->hwnd);
    if (!window || window->threadId != CurrentQueue().ThreadId()) return 0;
    return CallProcedure(*window, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;  // no keyboard messages pass through these queues
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc)
{
    std::shared_ptr<MessageQueue> queue;
    if (!hwnd) {
        queue = t_queue.Shared();
    } else if (std::shared_ptr<WindowRecord> window = Windows().Find(hwnd)) {
        queue = window->queue.lock();
    }
    if (!queue || !queue->SetTimer(hwnd, &id, elapseMs, proc)) return 0;
    // A window timer may have id 0; 0 would read as failure, so Windows answers 1 for it.
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id)
{
    if (!hwnd) return CurrentQueue().KillTimer(nullptr, id) ? TRUE : FALSE;
    std::shared_ptr<WindowRecord> window = Windows().Find(hwnd);
    if (!window) return FALSE;
    std::shared_ptr<MessageQueue> queue = window->queue.lock();
    return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    // `done` may be made true by another thread without a message; it is looked at again at
    // least this often.
    constexpr auto kRecheck = std::chrono::milliseconds(10);
    MessageQueue& queue = CurrentQueue();
    Clock::time_point deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        if (done && done()) return true;
        Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        Clock::time_point slice = deadline - now > kRecheck ? now + kRecheck : deadline;
        MSG msg;
        if (!queue.Retrieve(&msg, MessageFilter{}, true, slice)) continue;
        if (msg.message == WM_QUIT) {
            queue.PutBack(msg);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void PumpPendingMessages()
{
    MessageQueue& queue = CurrentQueue();
    // What is there now, plus each timer once: a handler that posts to its own thread does not
    // hold the caller (Qt's loop) here for ever.
    size_t budget = queue.PendingCount() + 1;
    MSG msg;
    while (budget-- > 0 && queue.Retrieve(&msg, MessageFilter{}, true, Clock::time_point::min())) {
        if (msg.message == WM_QUIT) {
            queue.PutBack(msg);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

int GetMessageQueueEventFd()
{
    return CurrentQueue().EventFd();
}

std::thread StartThread(std::function<void()> body, DWORD* threadId)
{
    std::shared_ptr<MessageQueue> queue = Queues().Create();
    DWORD id = queue->ThreadId();
    if (threadId) *threadId = id;
    try {
        return std::thread([queue = std::move(queue), body = std::move(body)]() mutable {
            t_queue.Adopt(std::move(queue));
            if (body) body();
        });
    } catch (...) {
        Queues().Remove(id);
        throw;
    }
}

DWORD GetTickCount()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<DWORD>(ms);
}
