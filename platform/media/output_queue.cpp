/*
 * Passes samples and end-of-stream marks, in order, to one worker thread that delivers them to the
 * pin. Push blocks while the queue is full, so a slow receiver holds the source back. All waits
 * share m_changed, hence notify_all throughout, and calls into the pin are made with m_lock
 * released.
 */
#include "media/output_queue.h"

#include "media/graph_streaming.h"

void OutputQueue::Start(BaseOutputPin* pin)
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first.
    Stop();
    std::lock_guard lock(m_lock);
    m_pin = pin;
    m_items.clear();
    m_running = true;
    m_flushing = false;
    m_result = FlowResult::Ok;
    m_thread = std::thread([this] { Loop(); });
}

void OutputQueue::Stop()
{
    std::deque<Item> dropped;
    {
        std::lock_guard lock(m_lock);
        m_running = false;
        dropped.swap(m_items);
        m_changed.notify_all();
    }
    // Joined without m_lock, which Loop needs to see m_running and return.
    if (m_thread.joinable()) m_thread.join();
}

FlowResult OutputQueue::Push(Item item)
{
    std::unique_lock lock(m_lock);
    m_changed.wait(
        lock, [&] { return !m_running || m_flushing || m_result != FlowResult::Ok || m_items.size() < m_capacity; });
    if (!m_running || m_flushing) return FlowResult::Flushing;
    if (m_result != FlowResult::Ok) return m_result;
    m_items.push_back(std::move(item));
    m_changed.notify_all();
    return FlowResult::Ok;
}

FlowResult OutputQueue::Receive(const MediaSample& sample)
{
    return Push(Item{sample, false});
}

FlowResult OutputQueue::EndOfStream()
{
    return Push(Item{MediaSample(), true});
}

void OutputQueue::BeginFlush()
{
    std::deque<Item> dropped;
    BaseOutputPin* pin = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_flushing = true;
        dropped.swap(m_items);
        pin = m_pin;
        m_changed.notify_all();
    }
    if (pin) pin->DeliverBeginFlush();
}

void OutputQueue::EndFlush()
{
    BaseOutputPin* pin = nullptr;
    {
        std::unique_lock lock(m_lock);
        // A delivery begun before the flush must return first, or its old sample could arrive
        // after the flush has ended.
        m_changed.wait(lock, [&] { return !m_busy; });
        pin = m_pin;
    }
    if (pin) pin->DeliverEndFlush();
    std::lock_guard lock(m_lock);
    m_items.clear();
    m_result = FlowResult::Ok;
    m_flushing = false;
    m_changed.notify_all();
}

void OutputQueue::Loop()
{
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return !m_running || !m_items.empty(); });
            if (!m_running) return;
            item = std::move(m_items.front());
            m_items.pop_front();
            // Set under the same lock as the pop, so EndFlush cannot miss an item that has left
            // the queue but is still being delivered.
            m_busy = true;
            m_changed.notify_all();
        }
        FlowResult result = item.endOfStream ? m_pin->DeliverEndOfStream() : m_pin->Deliver(item.sample);
        item = Item();  // the sample's buffers go before the next wait
        bool report = false;
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            // A result that comes back during a flush is ignored; otherwise the first failure
            // stays, and Push returns it until EndFlush or Start resets it.
            if (result != FlowResult::Ok && !m_flushing && m_result == FlowResult::Ok) {
                m_result = result;
                report = result == FlowResult::Error;
                m_items.clear();
            }
            m_changed.notify_all();
        }
        if (report) NotifyStreamingError(m_pin);
    }
}
