// One thread's message queue: posted messages, messages sent from other threads, the thread's
// timers and the descriptor another event loop watches. Internal to morvane_win.
//
// Owned through shared_ptr by the process's queue registry and by its thread; any thread may
// post or send to it, only the owning thread retrieves from it. Every member locks internally.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "win/messages.h"

namespace win_detail {

using Clock = std::chrono::steady_clock;

// Which messages a read accepts: hwnd null for any; min and max both 0 for every number.
// WM_QUIT passes every filter, as it does on Windows.
struct MessageFilter {
    HWND hwnd = nullptr;
    UINT min = 0;
    UINT max = 0;
    bool Accepts(const MSG& msg) const;
};

// A message sent from another thread; the sender waits until `done`.
struct SentCall {
    MSG msg;
    LRESULT result = 0;
    bool done = false;  // guarded by the sender's queue lock
    std::shared_ptr<class MessageQueue> sender;
};

// Runs a sent message's window procedure on the receiving thread (messages.cpp).
LRESULT DeliverSentMessage(const MSG& msg);

class MessageQueue {
public:
    explicit MessageQueue(DWORD threadId);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    DWORD ThreadId() const { return m_threadId; }
    // Readable while messages or due timers wait (an epoll set over an eventfd and a timerfd).
    int EventFd() const { return m_epollFd; }

    // The windows this queue serves; messages to any other handle are refused.
    void AddWindow(HWND hwnd);
    // Forgets the window with its queued messages and timers; false when it was not ours.
    bool RemoveWindow(HWND hwnd);

    // False when the queue is closed or msg.hwnd is not (any more) one of its windows.
    bool Post(const MSG& msg);
    // Puts a message back at the front (a WM_QUIT a pump met and leaves to the outer loop).
    void PutBack(const MSG& msg);
    // Queues a call for the owning thread; false when the queue or window is gone.
    bool Send(const std::shared_ptr<SentCall>& call);
    // On the sender's own queue: waits for the call's result, serving calls sent to this
    // thread meanwhile, so that two threads sending to each other do not deadlock.
    LRESULT WaitForReply(const std::shared_ptr<SentCall>& call);
    void Complete(const std::shared_ptr<SentCall>& call, LRESULT result);

    // The next accepted message: posted first, then a due timer's WM_TIMER; calls sent from
    // other threads are served on the way. Waits until `deadline` (Clock::time_point::min():
    // no wait, max(): none). False when nothing came.
    bool Retrieve(MSG* out, const MessageFilter& filter, bool remove, Clock::time_point deadline);

    // Timers of this thread. hwnd null: *id names an existing thread timer, or a new id is made
    // and stored in *id. False when the queue is closed or the window is not its own.
    bool SetTimer(HWND hwnd, uintptr_t* id, UINT elapseMs, TIMERPROC proc);
    bool KillTimer(HWND hwnd, uintptr_t id);
    // True when this queue has the timer (hwnd, id) with this procedure.
    bool HasTimerProc(HWND hwnd, uintptr_t id, TIMERPROC proc);

    // How many messages and timers there are now (a bound for one round of pumping).
    size_t PendingCount();

    // The thread has ended: refuse everything from now on, answer waiting senders with 0.
    // Returns the windows the queue served.
    std::vector<HWND> Close();

private:
    struct Timer {
        HWND hwnd;
        uintptr_t id;
        Clock::duration period;
        TIMERPROC proc;
        Clock::time_point due;
    };

    void SignalLocked();
    void UpdateSignalLocked();
    void RearmTimerLocked();
    Timer* DueTimerLocked(const MessageFilter& filter, Clock::time_point now);
    Clock::time_point NextDueLocked(const MessageFilter& filter) const;

    const DWORD m_threadId;
    int m_eventFd = -1;
    int m_timerFd = -1;
    int m_epollFd = -1;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<SentCall>> m_sent;
    std::vector<Timer> m_timers;
    std::unordered_set<HWND> m_windows;
    uintptr_t m_nextThreadTimerId = 1;
    bool m_signalled = false;
    bool m_closed = false;
};

}  // namespace win_detail
