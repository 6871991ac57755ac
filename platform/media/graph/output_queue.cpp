/*
 * Decouples a producer from an output pin: Receive and EndOfStream push items into a bounded
 * queue, and one worker thread running Loop delivers them. A delivery result comes too late for
 * the Push that queued the item, so the first one that is not Ok is kept in m_result for later
 * pushes. BeginFlush followed by EndFlush clears it and lets items in again.
 */
#include "media/graph/output_queue.h"

#include <algorithm>

#include "media/core/mediatypes.h"
#include "media/graph/graph_streaming.h"

size_t QueuedPicturesFor(const AM_MEDIA_TYPE& mt)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih) return kQueuedPictures;
    // Height may be negative; widening before the negation keeps the lowest LONG value from
    // overflowing.
    int64_t height = vih->bmiHeader.biHeight < 0 ? -int64_t(vih->bmiHeader.biHeight) : vih->bmiHeader.biHeight;
    int64_t bytes = int64_t(vih->bmiHeader.biWidth) * height * 3 / 2;  // at least 4:2:0
    if (vih->bmiHeader.biBitCount > 12)
        bytes = int64_t(vih->bmiHeader.biWidth) * height * vih->bmiHeader.biBitCount / 8;
    if (bytes <= 0) return kQueuedPictures;
    // The budget is 8 MiB of pictures. 1920x1080 at 12 bits takes 3110400 bytes, giving 2 before
    // the cap; at 32 bits it takes 8294400, giving 1. Bigger pictures still get one slot.
    return size_t(std::clamp<int64_t>((8 << 20) / bytes, 1, int64_t(kQueuedPictures)));
}

void OutputQueue::Start(BaseOutputPin* pin, size_t capacity)
{
    // Assigning to m_thread while it is still joinable would terminate the process, so an earlier
    // worker is joined first.
    Stop();
    {
        std::lock_guard lock(m_lock);
        m_pin = pin;
        m_running = true;
        m_flushing = false;
        m_result = FlowResult::Ok;
    }
    m_items.Reset(capacity > 0 && capacity < m_limit ? capacity : m_limit);
    m_thread = std::thread([this] { Loop(); });
}

void OutputQueue::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_running = false;
    }
    m_items.Abort();
    // Joined without m_lock, because Loop may need that lock to finish. The worker itself must not
    // call Stop, as it would be joining itself.
    if (m_thread.joinable()) m_thread.join();
}

FlowResult OutputQueue::Push(Item item)
{
    if (m_items.Push(std::move(item))) return FlowResult::Ok;
    std::lock_guard lock(m_lock);
    if (!m_running || m_flushing || m_result == FlowResult::Ok) return FlowResult::Flushing;
    return m_result;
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
    BaseOutputPin* pin = nullptr;
    {
        std::lock_guard lock(m_lock);
        // Set before the queue refuses items, so a push turned away reports Flushing and a
        // delivery cut short by the flush is not recorded as a failure.
        m_flushing = true;
        pin = m_pin;
    }
    m_items.Refuse();
    if (pin) pin->DeliverBeginFlush();
}

void OutputQueue::EndFlush()
{
    m_items.WaitDone();  // a delivery in progress
    BaseOutputPin* pin = nullptr;
    {
        std::lock_guard lock(m_lock);
        pin = m_pin;
    }
    if (pin) pin->DeliverEndFlush();
    {
        std::lock_guard lock(m_lock);
        m_result = FlowResult::Ok;
        m_flushing = false;
    }
    m_items.Accept();
}

void OutputQueue::Loop()
{
    for (;;) {
        std::optional<Item> item = m_items.Pop();
        if (!item) return;  // stopped
        FlowResult result = item->endOfStream ? m_pin->DeliverEndOfStream() : m_pin->Deliver(item->sample);
        item.reset();  // the sample's buffers go before the next wait
        bool report = false;
        if (result != FlowResult::Ok) {
            std::lock_guard lock(m_lock);
            if (!m_flushing && m_result == FlowResult::Ok) {
                m_result = result;
                report = result == FlowResult::Error;
                m_items.Refuse();  // the producer hears the answer
            }
        }
        // Comes after m_result is stored: EndFlush waits for this before resetting the result, so
        // a late failure cannot survive the flush.
        m_items.Done();
        if (report) NotifyStreamingError(m_pin);
    }
}
