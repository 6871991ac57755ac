// A thread boundary on an output pin: samples and the end of stream are queued (bounded) and a
// thread of the queue's own hands them to the connected input, so that what the producer does
// and what downstream does (scaling, encoding, writing) run side by side.
//
// Flow results: Receive answers Ok while downstream took everything so far; once downstream
// answered otherwise (end of stream, error, flushing) the queue keeps that answer, drops what
// is queued and answers it to every later Receive, so a producer stops at once and never waits
// on a queue nobody empties. An Error from downstream is reported to the graph
// (NotifyStreamingError). Between BeginFlush and EndFlush, and while stopped, Receive answers
// Flushing.
//
// Ownership: the queue belongs to its filter and borrows the pin (the filter owns both); queued
// samples hold their FFmpeg buffers. Threads: Start, Stop, BeginFlush and EndFlush on the
// apartment thread; Receive and EndOfStream on the one producing streaming thread; the queue's
// thread delivers. The items wait in a BoundedQueue, which wakes each side only when it may be
// asleep; a lock of the queue's own guards the flow state.
#pragma once

#include <mutex>
#include <thread>

#include "media/core/bounded_queue.h"
#include "media/graph/filter_base.h"

// Pictures a video stage queues after itself: four, but no more than about 8 MB of them, so that
// large pictures do not hold far more memory than they gain in overlap.
constexpr size_t kQueuedPictures = 4;
size_t QueuedPicturesFor(const AM_MEDIA_TYPE& mt);

class OutputQueue {
public:
    explicit OutputQueue(size_t capacity) : m_limit(capacity ? capacity : 1), m_items(m_limit) {}
    ~OutputQueue() { Stop(); }
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    // Starts the thread delivering through `pin` (the filter going active), holding at most
    // `capacity` items this run (0, or more than the queue was made for: that).
    void Start(BaseOutputPin* pin, size_t capacity = 0);
    // Drops what is queued, waits for a delivery in progress and joins the thread.
    void Stop();

    // Producer's streaming thread. Waits while the queue is full.
    FlowResult Receive(const MediaSample& sample);
    FlowResult EndOfStream();

    // Drops what is queued and passes the flush downstream; EndFlush waits for a delivery in
    // progress, passes the end of the flush on and forgets the kept answer.
    void BeginFlush();
    void EndFlush();

private:
    struct Item {
        MediaSample sample;
        bool endOfStream = false;
    };
    FlowResult Push(Item item);
    void Loop();

    const size_t m_limit;
    BoundedQueue<Item> m_items;  // refusing while flushing or once downstream answered
    std::mutex m_lock;           // guards what follows
    BaseOutputPin* m_pin = nullptr;
    bool m_running = false;
    bool m_flushing = false;
    FlowResult m_result = FlowResult::Ok;
    std::thread m_thread;
};
