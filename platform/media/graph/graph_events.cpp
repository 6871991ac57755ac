/*
 * Turns filter notifications into queued events plus window messages. BeginRun resets the per-run
 * state, Notify filters reports through it, and Queue appends without touching it. An append hands
 * back a Target, copied under m_lock, which the caller passes to Post after unlocking, while
 * m_queued wakes threads blocked in GetEvent.
 */
#include "media/graph/graph_events.h"

#include <chrono>

void GraphEventQueue::BeginRun(const std::vector<LONG_PTR>& renderers)
{
    Target post;
    {
        std::lock_guard lock(m_lock);
        // The set merges duplicates, so a renderer listed twice needs to report just once. Events
        // left from an earlier run stay in m_events.
        m_waiting = std::set<LONG_PTR>(renderers.begin(), renderers.end());
        m_completeQueued = false;
        m_abortQueued = false;
        if (m_waiting.empty()) {
            m_completeQueued = true;
            post = QueueLocked({EC_COMPLETE, S_OK, 0});
        }
    }
    Post(post);
}

void GraphEventQueue::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    Target post;
    {
        std::lock_guard lock(m_lock);
        if (code == EC_COMPLETE) {
            // Erasing an absent id does nothing. With renderers A and B, a second report from A
            // still leaves B waiting; B's report then empties the set and queues the single
            // completion.
            m_waiting.erase(param2);
            if (!m_waiting.empty() || m_completeQueued) return;
            m_completeQueued = true;
            post = QueueLocked({EC_COMPLETE, S_OK, 0});
        } else if (code == EC_ERRORABORT) {
            if (m_abortQueued) return;
            m_abortQueued = true;
            post = QueueLocked({code, param1, param2});
        } else {
            post = QueueLocked({code, param1, param2});
        }
    }
    Post(post);
}

void GraphEventQueue::Queue(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    Target post;
    {
        std::lock_guard lock(m_lock);
        post = QueueLocked({code, param1, param2});
    }
    Post(post);
}

GraphEventQueue::Target GraphEventQueue::QueueLocked(const Event& e)
{
    m_events.push_back(e);
    m_queued.notify_all();
    // The empty Target suppresses the message alone: the event is already stored and waiting
    // GetEvent calls have been woken.
    if (m_flags & AM_MEDIAEVENT_NONOTIFY) return {};
    return {m_hwnd, m_message, m_instance};
}

void GraphEventQueue::Post(const Target& target)
{
    // A window that is gone refuses the post; nothing else to do then.
    if (target.hwnd) PostMessage(target.hwnd, target.message, 0, target.instance);
}

HRESULT GraphEventQueue::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
{
    if (!code || !param1 || !param2) return E_POINTER;
    std::unique_lock lock(m_lock);
    auto ready = [&] { return !m_events.empty(); };
    // Any negative timeout waits without limit, not just INFINITE_TIMEOUT. The predicate is
    // rechecked on each wake-up, so a spurious one, or an event taken by another thread, does not
    // reach front() on an empty queue.
    if (msTimeout < 0)
        m_queued.wait(lock, ready);
    else if (!m_queued.wait_for(lock, std::chrono::milliseconds(msTimeout), ready))
        return E_ABORT;
    Event e = m_events.front();
    m_events.pop_front();
    *code = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return S_OK;
}

void GraphEventQueue::SetNotifyWindow(HWND hwnd, UINT message, LONG_PTR instanceData)
{
    Target post;
    {
        std::lock_guard lock(m_lock);
        m_hwnd = hwnd;
        m_message = message;
        m_instance = instanceData;
        // Three waiting events still give one message here, so a handler should call GetEvent
        // until it returns E_ABORT.
        if (!m_events.empty() && !(m_flags & AM_MEDIAEVENT_NONOTIFY)) post = {hwnd, message, instanceData};
    }
    Post(post);
}

HRESULT GraphEventQueue::SetNotifyFlags(LONG flags)
{
    if (flags != 0 && flags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    m_flags = flags;
    return S_OK;
}

LONG GraphEventQueue::NotifyFlags()
{
    std::lock_guard lock(m_lock);
    return m_flags;
}
