// A bounded queue between one producing and one consuming thread: the producer waits while it
// is full, the consumer while it is empty. Besides the items it knows four states:
//  - closed: the producer's end of stream; what is queued is still delivered, then Pop ends;
//  - aborted: everything queued is dropped and both sides are released for good;
//  - refusing: what is queued is dropped and pushes fail until Accept, while the consumer
//    keeps waiting (a flush, or an answer that ends a run the queue will see again);
//  - in hand: the consumer popped an item and has not said Done; WaitDone waits for that.
//
// With one producer and one consumer each side is woken only when the other may be asleep (the
// queue was empty, or full), so a steady stream costs no wake-ups of threads that would only
// sleep again.
//
// Ownership: the queue owns the items it holds; Push takes an item, Pop hands it over; dropped
// items are released outside the lock. Threads: Push on the producer's thread, Pop and Done on
// the consumer's; the rest on any thread. One lock guards everything.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : m_capacity(capacity ? capacity : 1) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Waits while the queue is full. False (the item dropped) once it is closed, aborted or refusing.
    bool Push(T item)
    {
        std::unique_lock lock(m_lock);
        m_notFull.wait(lock, [&] { return Shut() || m_items.size() < m_capacity; });
        if (Shut()) return false;
        m_items.push_back(std::move(item));
        // Only an empty queue has the consumer asleep on it.
        if (m_items.size() == 1) m_notEmpty.notify_one();
        return true;
    }

    // Waits for an item, which is then in hand until Done. Nothing at the end (closed and
    // emptied) or once aborted.
    std::optional<T> Pop()
    {
        std::unique_lock lock(m_lock);
        m_notEmpty.wait(lock, [&] { return m_aborted || m_closed || !m_items.empty(); });
        if (m_aborted || m_items.empty()) return std::nullopt;
        // Only a full queue has the producer asleep on it.
        if (m_items.size() == m_capacity) m_notFull.notify_one();
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_inHand = true;
        return item;
    }

    // The consumer is finished with what it popped.
    void Done()
    {
        std::lock_guard lock(m_lock);
        m_inHand = false;
        m_done.notify_all();
    }

    // Waits until the consumer holds no popped item.
    void WaitDone()
    {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [&] { return !m_inHand; });
    }

    // The producer's end of stream: what is queued is still delivered.
    void Close()
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        WakeAll();
    }

    void Abort()
    {
        Drop([&] { m_aborted = true; });
    }

    // Drops what is queued and fails pushes until Accept; the consumer keeps waiting.
    void Refuse()
    {
        Drop([&] { m_refusing = true; });
    }
    void Accept()
    {
        Drop([&] { m_refusing = false; });
    }

    // Empty and open again, holding at most `capacity` items (0: as before). While neither side
    // waits on the queue.
    void Reset(size_t capacity = 0)
    {
        Drop([&] {
            if (capacity) m_capacity = capacity;
            m_closed = m_aborted = m_refusing = m_inHand = false;
        });
    }

    bool IsAborted() const
    {
        std::lock_guard lock(m_lock);
        return m_aborted;
    }

private:
    bool Shut() const { return m_aborted || m_closed || m_refusing; }
    void WakeAll()
    {
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }
    template <class Change>
    void Drop(Change change)
    {
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_lock);
            change();
            dropped.swap(m_items);
            WakeAll();
        }
        // `dropped` is released outside the lock.
    }

    mutable std::mutex m_lock;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::condition_variable m_done;
    std::deque<T> m_items;
    size_t m_capacity;
    bool m_closed = false;
    bool m_aborted = false;
    bool m_refusing = false;
    bool m_inHand = false;
};
