/*
 * Checks the please-wait window, which runs on a thread of its own while the test thread watches
 * from outside. Tests open it through OpenWaitWindow or start a thread directly, then poll
 * snapshots of the thread windows until a condition holds or the patience runs out.
 * CloseWaitWindow must not return before the window has gone, and TearDown relies on that. Threads
 * started directly are ended with WM_QUIT and waited for in the test itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/deadlines.h"
#include "resources/Resources.h"
#include "resources/resource.h"
#include "ui/app.h"
#include "ui/thread.h"
#include "workbench/PleaseWaitDlg.h"
#include "workbench/WaitThread.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(20);  // a hang guard, not a measured time

// The marker for a missing item differs from an empty string, which is a valid text and is tested
// below.
std::string TextOf(const ThreadWindowInfo& window, int id)
{
    for (const auto& [item, text] : window.texts)
        if (item == id) return text;
    return "<no item>";
}

// Empty means the window has no such bar; 0 would be ambiguous, since it is a real position.
std::optional<int> PositionOf(const ThreadWindowInfo& window, int id)
{
    for (const auto& [item, position] : window.progress)
        if (item == id) return position;
    return std::nullopt;
}

// Polls the thread windows until `done` holds for them; false when it never did.
bool WaitForWindows(const std::function<bool(const std::vector<ThreadWindowInfo>&)>& done)
{
    // The steady clock does not jump when the system time is changed, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        // `done` gets a new snapshot on each poll and runs on the calling thread, so it may use
        // gtest checks and keep state between polls.
        if (done(GetThreadWindows())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The one please-wait window once it has painted, or nullopt.
std::optional<ThreadWindowInfo> WaitForPaintedWaitWindow()
{
    std::optional<ThreadWindowInfo> found;
    WaitForWindows([&](const std::vector<ThreadWindowInfo>& windows) {
        // A window is listed before it has drawn anything, so a frame count of 0 means keep
        // waiting. A second window also keeps this from succeeding.
        if (windows.size() != 1 || windows[0].templateId != IDD_PLEASEWAIT || windows[0].frameCount == 0) return false;
        // Copied out because the snapshot is gone after the poll. On a timeout `found` stays
        // empty, which is why the result of WaitForWindows is not needed.
        found = windows[0];
        return true;
    });
    return found;
}

class WaitWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(AfxEnsureApplication());
        RegisterWaitAndEndTemplates();
    }
    void TearDown() override
    {
        // Also runs after a failed ASSERT, so a window left open by one test does not disturb the
        // next.
        CloseWaitWindow();
        EXPECT_TRUE(GetThreadWindows().empty());
    }
};

TEST(WaitBar, StepsOneByOneAndWrapsAfterTen)
{
    // The bar has eleven positions, 0 to 10; 10 is shown before it returns to 0.
    const struct {
        int position;
        int next;
    } cases[] = {{0, 1}, {1, 2}, {5, 6}, {9, 10}, {10, 0}};
    for (const auto& c : cases) EXPECT_EQ(NextWaitBarPosition(c.position), c.next) << c.position;
}

TEST_F(WaitWindowTest, CloseWithNoWindowOpenReturnsAtOnce)
{
    // Closing has to work with nothing open, because TearDown calls it even after tests that
    // closed their window.
    CloseWaitWindow();
    EXPECT_TRUE(GetThreadWindows().empty());

    // Also once a window has come and gone: the first close forgot it.
    OpenWaitWindow("Please Wait.");
    CloseWaitWindow();
    CloseWaitWindow();
    EXPECT_TRUE(GetThreadWindows().empty());
}

TEST_F(WaitWindowTest, ShowsTheTextExactly)
{
    // Repeated and outer blanks must survive, and an empty text must stay empty instead of being
    // replaced by a default.
    const char* texts[] = {"Checking the source file(s),please waiting.", "  two  blanks  ", ""};
    for (const char* text : texts) {
        OpenWaitWindow(text);
        auto window = WaitForPaintedWaitWindow();
        ASSERT_TRUE(window) << text;
        EXPECT_EQ(TextOf(*window, IDC_MESSAGE), text);
        EXPECT_GT(window->frame.width, 0);
        EXPECT_GT(window->frame.height, 0);
        CloseWaitWindow();
        EXPECT_TRUE(GetThreadWindows().empty()) << text;
    }
}

TEST_F(WaitWindowTest, AThreadLeftWithItsOwnTextShowsPleaseWait)
{
    // Created suspended so that the handle and id can be copied before the thread runs. After
    // ResumeThread the test uses those copies and leaves the thread object alone.
    auto* thread = static_cast<CWaitThread*>(
        AfxBeginThread(RUNTIME_CLASS(CWaitThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    HANDLE handle = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    thread->ResumeThread();

    auto window = WaitForPaintedWaitWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(TextOf(*window, IDC_MESSAGE), "Please Wait.");
    EXPECT_EQ(window->threadId, id);

    // The quit message ends the thread, and the wait makes sure that it has ended before TearDown
    // expects no windows.
    ASSERT_TRUE(::PostThreadMessage(id, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    CloseHandle(handle);
}

TEST_F(WaitWindowTest, CloseRightAfterOpenWaitsForTheThreadAndLeavesNoWindow)
{
    // Again and again, so the quit request meets the thread at every stage of its start.
    for (int round = 0; round < 40; ++round) {
        OpenWaitWindow("Checking the source file(s),please waiting.");
        CloseWaitWindow();
        // Checked at once, without polling: the window must already be gone when CloseWaitWindow
        // returns, even if it had not yet been shown.
        ASSERT_TRUE(GetThreadWindows().empty()) << "round " << round;
    }
}

TEST_F(WaitWindowTest, OpenCloseOpenShowsAFreshWindow)
{
    OpenWaitWindow("first");
    // A copy of the window's data, so its thread id can still be compared after the window is
    // closed.
    auto first = WaitForPaintedWaitWindow();
    ASSERT_TRUE(first);
    CloseWaitWindow();

    OpenWaitWindow("second");
    auto second = WaitForPaintedWaitWindow();
    ASSERT_TRUE(second);
    EXPECT_EQ(TextOf(*second, IDC_MESSAGE), "second");
    // A differing id shows that the second opening got a new thread instead of reusing the first
    // one.
    EXPECT_NE(second->threadId, first->threadId);
}

TEST_F(WaitWindowTest, BarCyclesThroughItsRange)
{
    OpenWaitWindow("Please Wait.");
    std::set<int> seen;
    bool wrapped = false;
    // Below every valid position, so the first sample cannot be taken for a wrap.
    int last = -1;
    ASSERT_TRUE(WaitForWindows([&](const std::vector<ThreadWindowInfo>& windows) {
        if (windows.size() != 1) return false;
        auto position = PositionOf(windows[0], IDC_WAITPROGRESS);
        if (!position) return false;
        EXPECT_GE(*position, 0);
        EXPECT_LE(*position, 10);
        seen.insert(*position);
        // A drop, say from 9 to 1, means that the bar passed its end. Polling may miss or repeat
        // positions, so the test asks for one drop and three distinct values, not for the full
        // sequence.
        if (last > *position) wrapped = true;
        last = *position;
        return wrapped && seen.size() >= 3;
    }));
}

// A please-wait window on a test thread, which asks it for Enter and Escape as its window
// would (the window calls OnOK and OnCancel for those keys) and reports whether it still runs.
class KeyProbeDlg : public CPleaseWaitDlg {
public:
    // Must be set before DoModal, because OnInitDialog writes through it.
    std::atomic<bool>* keysSent = nullptr;
    BOOL OnInitDialog() override
    {
        // The base class sets the window up first, so the two key handlers meet an initialised
        // dialog.
        BOOL result = CPleaseWaitDlg::OnInitDialog();
        OnOK();
        OnCancel();
        // Set after both calls, so a reader that sees true knows that both keys have been handled.
        keysSent->store(true);
        return result;
    }
};

class KeyProbeThread : public CWinThread {
    DECLARE_DYNCREATE(KeyProbeThread)
public:
    // Static because AfxBeginThread creates the object from its runtime class, leaving no
    // constructor argument to pass a flag in. Atomic because the dialog's thread writes it and the
    // test thread reads it.
    static inline std::atomic<bool> keysSent{false};
    BOOL InitInstance() override
    {
        KeyProbeDlg dlg;
        dlg.keysSent = &keysSent;
        dlg.m_strText = "keys";
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // `dlg` is local to this function, so the pointer is cleared before it would dangle.
        m_pMainWnd = nullptr;
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(KeyProbeThread, CWinThread)

TEST_F(WaitWindowTest, EnterAndEscapeLeaveTheWindowOpen)
{
    // The flag is static and would keep true from an earlier run in the same process.
    KeyProbeThread::keysSent = false;
    auto* thread = static_cast<KeyProbeThread*>(
        AfxBeginThread(RUNTIME_CLASS(KeyProbeThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    HANDLE handle = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    thread->ResumeThread();

    // Still there, and still animating, after both keys.
    int framesAfterKeys = -1;
    ASSERT_TRUE(WaitForWindows([&](const std::vector<ThreadWindowInfo>& windows) {
        if (!KeyProbeThread::keysSent || windows.size() != 1) return false;
        // Takes the frame count at the first poll after the keys as the baseline. From 4, say, the
        // count must reach 7, so one frame already under way is not enough to pass.
        if (framesAfterKeys < 0) framesAfterKeys = windows[0].frameCount;
        return windows[0].frameCount > framesAfterKeys + 2;
    }));
    // at() throws if the window has vanished since the last poll, where [] would be undefined.
    EXPECT_EQ(TextOf(GetThreadWindows().at(0), IDC_MESSAGE), "keys");

    // The keys leave the dialog open, so the thread has to be ended from outside.
    ASSERT_TRUE(::PostThreadMessage(id, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    CloseHandle(handle);
}

}  // namespace
