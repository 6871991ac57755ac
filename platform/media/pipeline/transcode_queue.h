// A bounded queue between two threads of the conversion pipeline. The producer pushes and
// finally closes; the consumer pops until the end. Either side, or a third thread, may abort:
// queued items are dropped and both sides are released at once.
//
// Ownership: the queue owns the items it holds; Push takes an item, Pop hands it over.
// Threads: any; one lock guards everything.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

template <class T>
class TranscodeQueue {
public:
    explicit TranscodeQueue(size_t capacity) : m_capacity(capacity ? capacity : 1) {}
    TranscodeQueue(const TranscodeQueue&) = delete;
    TranscodeQueue& operator=(const TranscodeQueue&) = delete;

    // Waits while the queue is full. False (the item dropped) once the queue was aborted or closed.
    bool Push(T item)
    {
        std::unique_lock lock(m_lock);
        m_notFull.wait(lock, [&] { return m_aborted || m_closed || m_items.size() < m_capacity; });
        if (m_aborted || m_closed) return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    // Waits for an item. Nothing at the end (closed and emptied) or once aborted.
    std::optional<T> Pop()
    {
        std::unique_lock lock(m_lock);
        m_notEmpty.wait(lock, [&] { return m_aborted || m_closed || !m_items.empty(); });
        if (m_aborted || m_items.empty()) return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    // The producer's end of stream: what is queued is still delivered.
    void Close()
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    void Abort()
    {
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_lock);
            m_aborted = true;
            dropped.swap(m_items);
            m_notEmpty.notify_all();
            m_notFull.notify_all();
        }
        // `dropped` is released outside the lock.
    }

    bool IsAborted() const
    {
        std::lock_guard lock(m_lock);
        return m_aborted;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<T> m_items;
    size_t m_capacity;
    bool m_closed = false;
    bool m_aborted = false;
};
