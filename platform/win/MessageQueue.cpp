#include "win/detail/MessageQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace win_detail {

namespace {

// Windows raises shorter periods to its minimum too; it keeps a repeating timer from
// starving the queue.
constexpr UINT kMinimumPeriodMs = 10;
constexpr UINT kMaximumPeriodMs = 0x7FFFFFFF;

void AddToEpoll(int epollFd, int fd)
{
    if (epollFd < 0 || fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
}

}  // namespace

bool MessageFilter::Accepts(const MSG& msg) const
{
    if (msg.message == WM_QUIT) return true;
    if (hwnd && msg.hwnd != hwnd) return false;
    if (min == 0 && max == 0) return true;
    return msg.message >= min && msg.message <= max;
}

MessageQueue::MessageQueue(DWORD threadId) : m_threadId(threadId)
{
    // Non-blocking, since the drain in UpdateSignalLocked reads it with the mutex held and must
    // never sleep there.
    m_eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    AddToEpoll(m_epollFd, m_eventFd);
    AddToEpoll(m_epollFd, m_timerFd);
}

MessageQueue::~MessageQueue()
{
    for (int fd : {m_epollFd, m_timerFd, m_eventFd})
        if (fd >= 0) ::close(fd);
}

void MessageQueue::AddWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_closed) m_windows.insert(hwnd);
}

bool MessageQueue::RemoveWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_windows.erase(hwnd)) return false;
    std::erase_if(m_posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
    std::erase_if(m_timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
    // The erased timers may have held the earliest due time, so the timerfd is set again from
    // those left.
    RearmTimerLocked();
    UpdateSignalLocked();
    return true;
}

bool MessageQueue::Post(const MSG& msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || (msg.hwnd && !m_windows.count(msg.hwnd))) return false;
    m_posted.push_back(msg);
    SignalLocked();
    return true;
}

void MessageQueue::PutBack(const MSG& msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return;
    m_posted.push_front(msg);
    SignalLocked();
}

bool MessageQueue::Send(const std::shared_ptr<SentCall>& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || !m_windows.count(call->msg.hwnd)) return false;
    m_sent.push_back(call);
    SignalLocked();
    return true;
}

void MessageQueue::Complete(const std::shared_ptr<SentCall>& call, LRESULT result)
{
    // This is the sender's queue, not the receiver's: its mutex guards `done`, and its condition
    // variable is where WaitForReply sleeps.
    std::lock_guard<std::mutex> lock(m_mutex);
    call->result = result;
    call->done = true;
    m_wake.notify_all();
}

LRESULT MessageQueue::WaitForReply(const std::shared_ptr<SentCall>& call)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Send wakes the same condition variable, so a call arriving here ends the wait as well; the
    // loop then serves it and looks at `done` again.
    while (!call->done) {
        if (!m_sent.empty()) {
            // The call leaves the queue before the lock is dropped, so a nested Retrieve inside
            // the window procedure cannot run it twice.
            std::shared_ptr<SentCall> incoming = std::move(m_sent.front());
            m_sent.pop_front();
            UpdateSignalLocked();
            // The window procedure may post, set timers or send on this queue, and the mutex is
            // not recursive, so it runs unlocked.
            lock.unlock();
            incoming->sender->Complete(incoming, DeliverSentMessage(incoming->msg));
            lock.lock();
            continue;
        }
        m_wake.wait(lock);
    }
    return call->result;
}

bool MessageQueue::Retrieve(MSG* out, const MessageFilter& filter, bool remove, Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_sent.empty()) {
            std::shared_ptr<SentCall> incoming = std::move(m_sent.front());
            m_sent.pop_front();
            UpdateSignalLocked();
            lock.unlock();
            incoming->sender->Complete(incoming, DeliverSentMessage(incoming->msg));
            lock.lock();
            continue;
        }
        auto posted =
            std::find_if(m_posted.begin(), m_posted.end(), [&filter](const MSG& msg) { return filter.Accepts(msg); });
        if (posted != m_posted.end()) {
            *out = *posted;
            if (remove) m_posted.erase(posted);
            UpdateSignalLocked();
            return true;
        }
        Clock::time_point now = Clock::now();
        if (Timer* timer = DueTimerLocked(filter, now)) {
            out->hwnd = timer->hwnd;
            out->message = WM_TIMER;
            out->wParam = timer->id;
            out->lParam = reinterpret_cast<LPARAM>(timer->proc);
            out->time = GetTickCount();
            if (remove) {
                // The next period counts from now: a thread that fell behind gets one
                // WM_TIMER, not a burst.
                timer->due = now + timer->period;
                RearmTimerLocked();
            }
            UpdateSignalLocked();
            return true;
        }
        UpdateSignalLocked();
        if (m_closed || now >= deadline) return false;
        Clock::time_point wakeAt = std::min(deadline, NextDueLocked(filter));
        if (wakeAt == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, wakeAt);
    }
}

bool MessageQueue::SetTimer(HWND hwnd, uintptr_t* timerId, UINT elapseMs, TIMERPROC proc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || (hwnd && !m_windows.count(hwnd))) return false;
    uintptr_t id = *timerId;
    elapseMs = std::clamp(elapseMs, kMinimumPeriodMs, kMaximumPeriodMs);
    // Captures `id` by reference, so the loop below tests each new candidate.
    auto sameTimer = [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; };
    if (!hwnd) {
        // A thread timer keeps its id only if it already exists: asking for 7 with no such timer
        // yields the next free number instead. Zero is skipped, even when the counter wraps.
        if (id == 0 || std::none_of(m_timers.begin(), m_timers.end(), sameTimer)) {
            do {
                id = m_nextThreadTimerId++;
            } while (id == 0 || std::any_of(m_timers.begin(), m_timers.end(), sameTimer));
        }
    }
    Clock::duration period = std::chrono::milliseconds(elapseMs);
    Timer replacement{hwnd, id, period, proc, Clock::now() + period};
    auto existing = std::find_if(m_timers.begin(), m_timers.end(), sameTimer);
    if (existing != m_timers.end())
        *existing = replacement;
    else
        m_timers.push_back(replacement);
    RearmTimerLocked();
    UpdateSignalLocked();
    // A Retrieve already asleep computed its wake-up from the old timers and has to work it out
    // again.
    m_wake.notify_all();
    *timerId = id;
    return true;
}

bool MessageQueue::KillTimer(HWND hwnd, uintptr_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t removed = std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    if (!removed) return false;
    RearmTimerLocked();
    UpdateSignalLocked();
    return true;
}

bool MessageQueue::HasTimerProc(HWND hwnd, uintptr_t id, TIMERPROC proc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id && timer.proc == proc; });
}

size_t MessageQueue::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted.size() + m_sent.size() + m_timers.size();
}

std::vector<HWND> MessageQueue::Close()
{
    std::deque<std::shared_ptr<SentCall>> waiting;
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // The calls are taken out here and answered after the lock is released: Complete locks the
        // sender's queue, and two queues closing at once could otherwise wait for each other's
        // mutex.
        waiting.swap(m_sent);
        windows.assign(m_windows.begin(), m_windows.end());
        m_windows.clear();
        m_posted.clear();
        m_timers.clear();
        RearmTimerLocked();
        UpdateSignalLocked();
    }
    for (const auto& call : waiting) call->sender->Complete(call, 0);
    return windows;
}

void MessageQueue::SignalLocked()
{
    // m_signalled records that the eventfd holds an unread count, so a run of posts costs one
    // write.
    if (!m_signalled && m_eventFd >= 0) {
        uint64_t one = 1;
        ssize_t written = ::write(m_eventFd, &one, sizeof one);
        m_signalled = written == sizeof one;
    }
    m_wake.notify_all();
}

void MessageQueue::UpdateSignalLocked()
{
    if (!m_signalled || !m_posted.empty() || !m_sent.empty()) return;
    uint64_t count = 0;
    ssize_t n = ::read(m_eventFd, &count, sizeof count);
    (void)n;  // EAGAIN: already drained
    m_signalled = false;
}

void MessageQueue::RearmTimerLocked()
{
    if (m_timerFd < 0) return;
    itimerspec due{};
    if (!m_timers.empty()) {
        // An empty filter takes in every timer. Passing this time to the timerfd relies on
        // steady_clock and CLOCK_MONOTONIC sharing an epoch, as on Linux; 1500000000 ns becomes 1
        // s and 500000000 ns.
        Clock::time_point next = NextDueLocked(MessageFilter{});
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch()).count();
        if (ns <= 0) ns = 1;  // zero would disarm it
        due.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        due.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    // Setting the time also clears an expiry already counted, so the descriptor stops being
    // readable once the due timer has been handed out.
    ::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &due, nullptr);
}

MessageQueue::Timer* MessageQueue::DueTimerLocked(const MessageFilter& filter, Clock::time_point now)
{
    Timer* earliest = nullptr;
    for (Timer& timer : m_timers) {
        // Stands in for the WM_TIMER that Retrieve would build, so a filter on window or number
        // applies to timers too.
        MSG probe{timer.hwnd, WM_TIMER, timer.id, 0, 0};
        if (timer.due > now || !filter.Accepts(probe)) continue;
        if (!earliest || timer.due < earliest->due) earliest = &timer;
    }
    return earliest;
}

Clock::time_point MessageQueue::NextDueLocked(const MessageFilter& filter) const
{
    Clock::time_point next = Clock::time_point::max();
    for (const Timer& timer : m_timers) {
        MSG probe{timer.hwnd, WM_TIMER, timer.id, 0, 0};
        if (filter.Accepts(probe)) next = std::min(next, timer.due);
    }
    return next;
}

}  // namespace win_detail
