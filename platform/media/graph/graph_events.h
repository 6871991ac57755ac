// The filter graph's event queue: what filters notify, turned into what the application reads.
//
// Per run (BeginRun): EC_COMPLETE is queued once, when every renderer given has notified it
// (a renderer names itself in param 2), or at once when there is none; EC_ERRORABORT is queued
// for the first failure only. Other codes are queued as they come. Each queued event posts
// the notify message to the notify window unless notification is off.
//
// Ownership: owned by the graph; holds no reference (renderers are identities only). Threads:
// any; one lock guards the queue and the run's bookkeeping; messages are posted outside it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "media/graph/graph.h"
#include "win/messages.h"

class GraphEventQueue {
public:
    // Apartment thread, before the filters start: the renderers whose EC_COMPLETE the run waits for.
    void BeginRun(const std::vector<LONG_PTR>& renderers);

    // From a filter (any thread).
    void Notify(LONG code, LONG_PTR param1, LONG_PTR param2);
    // Queues an event for the application as it is.
    void Queue(LONG code, LONG_PTR param1, LONG_PTR param2);

    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout);
    void SetNotifyWindow(HWND hwnd, UINT message, LONG_PTR instanceData);
    HRESULT SetNotifyFlags(LONG flags);
    LONG NotifyFlags();

private:
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    // Where a notification goes (hwnd null: nowhere), read under the lock.
    struct Target {
        HWND hwnd = nullptr;
        UINT message = 0;
        LONG_PTR instance = 0;
    };
    // Appends under the lock.
    Target QueueLocked(const Event& e);
    static void Post(const Target& target);

    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<Event> m_events;
    HWND m_hwnd = nullptr;
    UINT m_message = 0;
    LONG_PTR m_instance = 0;
    LONG m_flags = 0;
    std::set<LONG_PTR> m_waiting;  // renderers that have not completed this run
    bool m_completeQueued = false;
    bool m_abortQueued = false;
};
