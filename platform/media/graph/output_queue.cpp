#include "media/graph/output_queue.h"

#include <algorithm>

#include "media/core/mediatypes.h"
#include "media/graph/graph_streaming.h"

size_t QueuedPicturesFor(const AM_MEDIA_TYPE& mt)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih) return kQueuedPictures;
    int64_t height = vih->bmiHeader.biHeight < 0 ? -int64_t(vih->bmiHeader.biHeight) : vih->bmiHeader.biHeight;
    int64_t bytes = int64_t(vih->bmiHeader.biWidth) * height * 3 / 2;  // at least 4:2:0
    if (vih->bmiHeader.biBitCount > 12)
        bytes = int64_t(vih->bmiHeader.biWidth) * height * vih->bmiHeader.biBitCount / 8;
    if (bytes <= 0) return kQueuedPictures;
    return size_t(std::clamp<int64_t>((8 << 20) / bytes, 1, int64_t(kQueuedPictures)));
}

void OutputQueue::Start(BaseOutputPin* pin, size_t capacity)
{
    Stop();
    std::lock_guard lock(m_lock);
    m_capacity = capacity > 0 && capacity < m_limit ? capacity : m_limit;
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
        WakeAll();
    }
    if (m_thread.joinable()) m_thread.join();
}

FlowResult OutputQueue::Push(Item item)
{
    std::unique_lock lock(m_lock);
    m_space.wait(lock,
                 [&] { return !m_running || m_flushing || m_result != FlowResult::Ok || m_items.size() < m_capacity; });
    if (!m_running || m_flushing) return FlowResult::Flushing;
    if (m_result != FlowResult::Ok) return m_result;
    m_items.push_back(std::move(item));
    // Only an empty queue has a delivering thread asleep on it.
    if (m_items.size() == 1) m_ready.notify_one();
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
        WakeAll();
    }
    if (pin) pin->DeliverBeginFlush();
}

void OutputQueue::EndFlush()
{
    BaseOutputPin* pin = nullptr;
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [&] { return !m_busy; });
        pin = m_pin;
    }
    if (pin) pin->DeliverEndFlush();
    std::lock_guard lock(m_lock);
    m_items.clear();
    m_result = FlowResult::Ok;
    m_flushing = false;
    WakeAll();
}

void OutputQueue::WakeAll()
{
    m_space.notify_all();
    m_ready.notify_all();
    m_idle.notify_all();
}

void OutputQueue::Loop()
{
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_lock);
            m_ready.wait(lock, [&] { return !m_running || !m_items.empty(); });
            if (!m_running) return;
            // Only a full queue has the producer asleep on it.
            if (m_items.size() == m_capacity) m_space.notify_one();
            item = std::move(m_items.front());
            m_items.pop_front();
            m_busy = true;
        }
        FlowResult result = item.endOfStream ? m_pin->DeliverEndOfStream() : m_pin->Deliver(item.sample);
        item = Item();  // the sample's buffers go before the next wait
        bool report = false;
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            if (result != FlowResult::Ok && !m_flushing && m_result == FlowResult::Ok) {
                m_result = result;
                report = result == FlowResult::Error;
                m_items.clear();
                m_space.notify_all();  // the producer hears the answer
            }
            m_idle.notify_all();  // cheap while nobody waits: only EndFlush does
        }
        if (report) NotifyStreamingError(m_pin);
    }
}
