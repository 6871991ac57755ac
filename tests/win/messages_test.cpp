/*
 * Tests a Windows-style message system: posting and sending between threads, window lifetime,
 * timers, and the pump that runs a queue until a condition holds. Windows made here mostly use
 * Recorder's procedure, which notes each message and the thread it ran on, and the tests compare
 * those notes with what was posted. WindowThread supplies a second thread with its own window and
 * loop where a test needs one. A window's messages are handled on the thread that created it, so
 * tests on a single thread must pump before they look at the results.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "win/messages.h"

namespace {

constexpr DWORD kPatience = 10000;  // ms; only a broken queue waits this long

// What a window received, on which thread.
struct Recorder {
    // Guards the two vectors, since Proc may run on another thread than the test. Tests that read
    // them directly do so once the thread has been joined, the send has returned, or when the
    // window is their own thread's.
    std::mutex lock;
    std::vector<MSG> messages;
    std::vector<DWORD> threads;
    // Read by Proc without being changed there, so a test sets it before it sends.
    LRESULT answer = 0;

    // `context` is the pointer given to CreateMessageWindow, so the Recorder must outlive its
    // window. Both vectors grow together: threads[i] is where messages[i] was handled.
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        self->messages.push_back(MSG{hwnd, msg, wParam, lParam, 0});
        self->threads.push_back(GetCurrentThreadId());
        return self->answer;
    }
    size_t Count(UINT msg)
    {
        std::lock_guard<std::mutex> guard(lock);
        size_t n = 0;
        for (const MSG& m : messages) n += m.message == msg;
        return n;
    }
};

// A thread with a window and a message loop; the loop ends with WM_QUIT.
class WindowThread {
public:
    // The window is created inside the new thread because it belongs to the thread that creates
    // it, whose loop must dispatch its messages. Waiting on the future means Window() is valid
    // once the constructor returns.
    WindowThread()
    {
        std::promise<HWND> created;
        m_thread = StartThread(
            [this, &created] {
                created.set_value(CreateMessageWindow(&Recorder::Proc, &recorder));
                MSG msg;
                while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            },
            &m_threadId);
        m_hwnd = created.get_future().get();
    }
    ~WindowThread() { Stop(); }
    // May be called twice: after the join the thread is no longer joinable, so the destructor's
    // call does nothing. WM_QUIT queues behind messages posted earlier, which are therefore
    // handled before the loop ends.
    void Stop()
    {
        if (!m_thread.joinable()) return;
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Window() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }

    // Used by the window until the thread ends. The destructor's body joins the thread before any
    // member is destroyed.
    Recorder recorder;

private:
    std::thread m_thread;
    DWORD m_threadId = 0;
    HWND m_hwnd = nullptr;
};

// With the default timeout of 0 it looks without waiting. poll returns 0 on a timeout and -1 on an
// error, and both count as not readable.
bool Readable(int fd, int timeoutMs = 0)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// The new thread may not have reached GetMessage when the posts are made. They must succeed all
// the same, so the queue and the id have to be ready when StartThread returns.
TEST(Messages, ThreadGetsMessagePostedRightAfterStart)
{
    std::vector<MSG> received;
    DWORD id = 0;
    std::thread thread = StartThread(
        [&received] {
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) received.push_back(msg);
        },
        &id);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PostThreadMessage(id, WM_APP, 7, 8));
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    thread.join();  // WM_QUIT ended GetMessage
    // Only WM_APP is stored: GetMessage returns zero for WM_QUIT, which ends the loop before
    // push_back.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_APP);
    EXPECT_EQ(received[0].wParam, 7u);
    EXPECT_EQ(received[0].lParam, 8);
    EXPECT_FALSE(PostThreadMessage(id, WM_APP, 0, 0));  // the queue went with its thread
}

// wParam carries the sender and lParam its running number. The 4 × 2000 messages may interleave
// freely, but each sender's own numbers must arrive as 0 to 1999 without a gap.
TEST(Messages, PostsFromManyThreadsKeepEachSendersOrder)
{
    constexpr int kSenders = 4;
    constexpr int kEach = 2000;
    WindowThread target;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&target, s] {
            for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessage(target.Window(), WM_APP + 1, s, i));
        });
    for (auto& sender : senders) sender.join();
    // Comes after the senders are joined, so the quit message is behind all 8000 posts; once the
    // target has stopped, its recorder can be read without the lock.
    target.Stop();

    std::map<WPARAM, std::vector<LPARAM>> bySender;
    for (const MSG& msg : target.recorder.messages) bySender[msg.wParam].push_back(msg.lParam);
    ASSERT_EQ(bySender.size(), static_cast<size_t>(kSenders));
    for (const auto& [sender, sequence] : bySender) {
        ASSERT_EQ(sequence.size(), static_cast<size_t>(kEach)) << sender;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(sequence[i], i) << sender;
    }
    for (DWORD thread : target.recorder.threads) EXPECT_EQ(thread, target.ThreadId());
}

TEST(Messages, DestroyedWindowTakesNoMessages)
{
    Recorder recorder;
    HWND hwnd = CreateMessageWindow(&Recorder::Proc, &recorder);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 1, 0));
    ASSERT_TRUE(DestroyWindow(hwnd));  // drops the queued message too

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_APP, 2, 0));
    EXPECT_FALSE(DestroyWindow(hwnd));
    PumpPendingMessages();
    // WM_DESTROY alone arrived: the first WM_APP was dropped from the queue and the second was
    // refused.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].message, WM_DESTROY);

    // A thread's windows end with it.
    HWND orphan = nullptr;
    {
        WindowThread owner;
        // Keeps the handle past the end of the block, where WindowThread's destructor ends the
        // owning thread without calling DestroyWindow.
        orphan = owner.Window();
    }
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_FALSE(PostMessage(orphan, WM_APP, 0, 0));
}

TEST(Messages, SendMessageRunsOnTheOwnersThread)
{
    WindowThread target;
    target.recorder.answer = 42;
    EXPECT_EQ(SendMessage(target.Window(), WM_APP + 2, 5, 6), 42);
    ASSERT_EQ(target.recorder.threads.size(), 1u);
    EXPECT_EQ(target.recorder.threads[0], target.ThreadId());

    Recorder local;
    local.answer = 7;
    HWND own = CreateMessageWindow(&Recorder::Proc, &local);
    EXPECT_EQ(SendMessage(own, WM_APP, 0, 0), 7);  // same thread: called directly
    DestroyWindow(own);
}

// Two threads sending to each other: each serves the other's call while it waits.
TEST(Messages, CrossedSendsDoNotDeadlock)
{
    Recorder mainRecorder;
    mainRecorder.answer = 5;
    // Static so that `forward` can use it without a capture; only a lambda without captures
    // converts to a plain function pointer.
    static HWND s_mainWindow = nullptr;
    s_mainWindow = CreateMessageWindow(&Recorder::Proc, &mainRecorder);
    auto forward = [](HWND, UINT msg, WPARAM, LPARAM, void*) -> LRESULT {
        return msg == WM_APP ? SendMessage(s_mainWindow, WM_APP + 9, 0, 0) + 1 : 0;
    };
    std::promise<HWND> created;
    DWORD workerId = 0;
    std::thread worker = StartThread(
        [&created, forward] {
            created.set_value(CreateMessageWindow(forward, nullptr));
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
        },
        &workerId);
    HWND workerWindow = created.get_future().get();
    // This thread waits here while the worker, handling WM_APP, sends back to s_mainWindow. The
    // waiting thread must run that call itself, or both would wait for ever. The recorder answers
    // 5, `forward` adds 1, and 6 comes back.
    EXPECT_EQ(SendMessage(workerWindow, WM_APP, 0, 0), 6);
    ASSERT_EQ(mainRecorder.threads.size(), 1u);
    EXPECT_EQ(mainRecorder.threads[0], GetCurrentThreadId());
    PostThreadMessage(workerId, WM_QUIT, 0, 0);
    worker.join();
    DestroyWindow(s_mainWindow);
}

// A timer procedure gets no context pointer, so the counts are static. They outlive a test, so
// each use starts by setting them to zero.
struct TimerCounts {
    static inline std::atomic<int> first{0};
    static inline std::atomic<int> second{0};
    static void First(HWND, UINT, uintptr_t, DWORD) { ++first; }
    static void Second(HWND, UINT, uintptr_t, DWORD) { ++second; }
};

TEST(Timers, WindowTimerRepeatsUntilKilled)
{
    Recorder recorder;
    HWND hwnd = CreateMessageWindow(&Recorder::Proc, &recorder);
    ASSERT_EQ(SetTimer(hwnd, 55, 10, nullptr), 55u);
    EXPECT_TRUE(PumpMessagesUntil([&] { return recorder.Count(WM_TIMER) >= 3; }, kPatience));
    for (const MSG& msg : recorder.messages) EXPECT_EQ(msg.wParam, 55u);

    ASSERT_TRUE(KillTimer(hwnd, 55));
    // A second kill finds no such timer and says so.
    EXPECT_FALSE(KillTimer(hwnd, 55));
    size_t before = recorder.Count(WM_TIMER);
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, 100));  // would hold ten ticks
    EXPECT_EQ(recorder.Count(WM_TIMER), before);
    DestroyWindow(hwnd);
}

TEST(Timers, SameIdReplacesAndProceduresRunInstead)
{
    Recorder recorder;
    HWND hwnd = CreateMessageWindow(&Recorder::Proc, &recorder);
    TimerCounts::first = 0;
    TimerCounts::second = 0;
    ASSERT_EQ(SetTimer(hwnd, 1, 10, &TimerCounts::First), 1u);
    // Same window and same id: the second call replaces the first timer, so First must never run.
    // With a procedure given, the window itself gets no WM_TIMER.
    ASSERT_EQ(SetTimer(hwnd, 1, 10, &TimerCounts::Second), 1u);
    EXPECT_TRUE(PumpMessagesUntil([] { return TimerCounts::second >= 3; }, kPatience));
    EXPECT_EQ(TimerCounts::first, 0);
    EXPECT_EQ(recorder.Count(WM_TIMER), 0u);

    // A thread timer gets an id of its own.
    uintptr_t id = SetTimer(nullptr, 0, 10, &TimerCounts::First);
    // Without a window the id passed in is not used; the returned one is needed to kill the timer.
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PumpMessagesUntil([] { return TimerCounts::first >= 1; }, kPatience));
    EXPECT_TRUE(KillTimer(nullptr, id));

    DestroyWindow(hwnd);

    // A posted WM_TIMER cannot name a procedure of its choosing.
    TimerCounts::first = 0;
    MSG msg;
    // A post without a window goes to the calling thread's own queue, where PeekMessage picks it
    // up. No timer was set with id 9, so dispatching it must not call the address in lParam.
    ASSERT_TRUE(PostMessage(nullptr, WM_TIMER, 9, reinterpret_cast<LPARAM>(&TimerCounts::First)));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(TimerCounts::first, 0);
}

TEST(Pump, EndsOnConditionTimeOutOrQuit)
{
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, 20));

    Recorder recorder;
    HWND hwnd = CreateMessageWindow(&Recorder::Proc, &recorder);
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 0, 0));
    EXPECT_TRUE(PumpMessagesUntil([&] { return recorder.Count(WM_APP) == 1; }, kPatience));

    // A condition another thread makes true, with no message to wake the pump.
    std::atomic<bool> flag{false};
    // The pump cannot simply sleep until a message comes; it has to look at the condition again by
    // itself.
    std::thread setter([&flag] { flag = true; });
    EXPECT_TRUE(PumpMessagesUntil([&flag] { return flag.load(); }, kPatience));
    setter.join();

    // WM_QUIT is left for the outer loop.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 0, 0));
    // The condition never holds, so it is the quit that ends this call, and the result is false as
    // for a timeout.
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, kPatience));
    MSG msg;
    // The quit message is still there for this GetMessage, with the exit code 3 in wParam.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
    PumpPendingMessages();
    // One WM_APP from before the quit and one posted after it: quitting loses no message.
    EXPECT_EQ(recorder.Count(WM_APP), 2u);
    DestroyWindow(hwnd);
}

TEST(Pump, EventFdIsReadableWhileWorkWaits)
{
    // A new thread starts with an empty queue, so the first check cannot see leftovers from other
    // tests.
    std::thread thread = StartThread(
        [] {
            int fd = GetMessageQueueEventFd();
            ASSERT_GE(fd, 0);
            EXPECT_FALSE(Readable(fd));
            ASSERT_TRUE(PostMessage(nullptr, WM_APP, 0, 0));
            EXPECT_TRUE(Readable(fd));
            PumpPendingMessages();
            EXPECT_FALSE(Readable(fd));

            // A due timer makes it readable; replacing the timer with a far one clears it.
            Recorder recorder;
            HWND hwnd = CreateMessageWindow(&Recorder::Proc, &recorder);
            ASSERT_NE(SetTimer(hwnd, 4, 10, nullptr), 0u);
            EXPECT_TRUE(Readable(fd, kPatience));
            MSG msg;
            // PM_NOREMOVE leaves the timer message waiting, so only the new SetTimer, an hour
            // ahead at 3600000 ms, can clear the descriptor.
            ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
            EXPECT_EQ(msg.message, WM_TIMER);
            EXPECT_EQ(msg.wParam, 4u);
            ASSERT_NE(SetTimer(hwnd, 4, 3600000, nullptr), 0u);
            EXPECT_FALSE(Readable(fd));
            DestroyWindow(hwnd);
        },
        nullptr);
    thread.join();
}

}  // namespace
