// User-interface threads: suspended creation, the queue from the start, the shared handle;
// and the painted thread window.
#include <chrono>
#include <mutex>
#include <thread>

#include "common/deadlines.h"
#include "ui_test_env.h"

namespace {
// Guards g_seenText, which the probe thread writes and the test thread reads. The counters are
// atomic and need no lock.
std::mutex g_mutex;
std::string g_seenText;
std::atomic<int> g_alive{0};
std::atomic<int> g_runs{0};

// Each override leaves a trace: the text seen at the start, the number of loops run, and the exit
// code 7. The constructor and destructor keep g_alive equal to the number of living objects.
class CProbeThread : public CWinThread {
    DECLARE_DYNCREATE(CProbeThread)
public:
    CProbeThread() { ++g_alive; }
    ~CProbeThread() override { --g_alive; }
    std::string m_strText = "Please Wait.";
    BOOL m_runLoop = TRUE;

    BOOL InitInstance() override
    {
        std::lock_guard lock(g_mutex);
        g_seenText = m_strText;
        // FALSE makes the framework skip Run and go straight to ExitInstance, so g_runs stays at
        // 0.
        return m_runLoop;
    }
    int Run() override
    {
        ++g_runs;
        return CWinThread::Run();
    }
    int ExitInstance() override { return 7; }
};
IMPLEMENT_DYNCREATE(CProbeThread, CWinThread)

class ThreadTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::lock_guard lock(g_mutex);
        g_seenText.clear();
        // g_alive is not reset, because it returns to 0 by itself once each thread object has been
        // deleted.
        g_runs = 0;
    }
    // Returns a copy made under the lock, so the caller can compare it while the thread is
    // running.
    static std::string Seen()
    {
        std::lock_guard lock(g_mutex);
        return g_seenText;
    }
};

TEST_F(ThreadTest, SuspendedThreadSeesItsFieldAndEndsOnAQuitPostedRightAfterResume)
{
    auto* thread = static_cast<CProbeThread*>(
        AfxBeginThread(RUNTIME_CLASS(CProbeThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    // The object deletes itself when its thread ends, so the handle and the id are copied while it
    // is still suspended. After the resume, only these copies are used.
    HANDLE handle = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    // Setting the field is free of races only because the thread is suspended; InitInstance reads
    // it after the resume.
    thread->m_strText = "Checking the source file(s),please waiting.";
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(Seen(), "");  // nothing of its own has run yet
    // The return value is the suspend count before the call; 1 means that this call set the thread
    // running.
    EXPECT_EQ(thread->ResumeThread(), 1u);
    // The quit may arrive before the thread has reached its message loop. It must wait in the
    // queue, or the thread would run on and the wait below would time out.
    ASSERT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    // The object has freed itself; the handle still answers.
    EXPECT_EQ(g_alive.load(), 0);
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(Seen(), "Checking the source file(s),please waiting.");
    EXPECT_EQ(g_runs.load(), 1);
}

TEST_F(ThreadTest, QuitPostedWhileSuspendedIsNotLost)
{
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CProbeThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    HANDLE handle = thread->m_hThread;
    ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
    // A wait of 0 ms only polls. The timeout shows that posting a message does not wake a
    // suspended thread.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    EXPECT_EQ(g_alive.load(), 0);
}

TEST_F(ThreadTest, FailedInitInstanceSkipsTheLoop)
{
    auto* thread = static_cast<CProbeThread*>(AfxBeginThread(RUNTIME_CLASS(CProbeThread), 0, 0, CREATE_SUSPENDED));
    thread->m_runLoop = FALSE;
    HANDLE handle = thread->m_hThread;
    // No quit is posted: with InitInstance returning FALSE the thread must end by itself.
    // ExitInstance still runs, which gives the code 7.
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(g_runs.load(), 0);
}

TEST_F(ThreadTest, NullHandleAndClose)
{
    HANDLE none;
    DWORD code = 123;
    EXPECT_FALSE(GetExitCodeThread(none, &code));
    // A live thread gives WAIT_TIMEOUT for a wait of 0, so WAIT_FAILED tells a bad handle apart
    // from one that is still running.
    EXPECT_EQ(WaitForSingleObject(none, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(none));
}

// --- the painted thread window ---------------------------------------------------------------

constexpr UINT kWaitTemplate = 9139;

// Runs entirely on the worker thread. A timer moves the bar, and the empty OnOK and OnCancel keep
// Enter and Escape from closing the window, so the test ends it with WM_QUIT.
class CTestWaitDlg : public CThreadDialog {
public:
    CTestWaitDlg() : CThreadDialog(kWaitTemplate) {}
    std::string m_strText;
    CProgressCtrl m_progress;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1091, m_progress); }
    BOOL OnInitDialog() override
    {
        // The base call must come first: it runs DoDataExchange, which binds m_progress to control
        // 1091. The range and position set next need that binding.
        CThreadDialog::OnInitDialog();
        m_progress.SetRange(0, 10);
        m_progress.SetPos(1);
        SetDlgItemText(1090, m_strText);
        SetTimer(1, 10);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override
    {
        if (id != 1) return;
        int p = m_progress.GetPos();
        // The position runs from 0 to 10 and wraps: at 10 the next value would be 11, so it goes
        // back to 0.
        m_progress.SetPos(p + 1 > 10 ? 0 : p + 1);
    }
    void OnOK() override {}
    void OnCancel() override {}
};

class CWaitTestThread : public CWinThread {
    DECLARE_DYNCREATE(CWaitTestThread)
public:
    std::string m_strText = "Please Wait.";
    // The dialog's modal loop serves as the thread's message loop, and returning FALSE afterwards
    // skips Run. The text must be copied before DoModal, because OnInitDialog writes it to the
    // label. m_pMainWnd is cleared while dlg still exists, so it never points to a destroyed
    // object.
    BOOL InitInstance() override
    {
        CTestWaitDlg dlg;
        m_pMainWnd = &dlg;
        dlg.m_strText = m_strText;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};
IMPLEMENT_DYNCREATE(CWaitTestThread, CWinThread)

// Dark pixels (text, bar) inside a rectangle of a frame.
int DarkPixels(const CanvasImage& f, const RECT& r)
{
    int n = 0;
    // The rectangle is clamped to the frame, and its right and bottom edges are excluded, so a
    // rectangle outside the frame counts 0.
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, f.height); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, f.width); ++x) {
            uint32_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
            int lum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            // The three channels are added without weights and compared with 3 * 128 = 384. Grey
            // 100 gives 300 and counts as dark; grey 200 gives 600 and does not.
            if (lum < 3 * 128) ++n;
        }
    return n;
}

// Polls up to 1000 times with 5 ms between tries, so it gives up after roughly 5 seconds. The last
// call catches a condition that came true during the final sleep.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST_F(ThreadTest, ThreadWindowPaintsItsTextAndAnimatesItsBar)
{
    DialogTemplate t;
    t.id = kWaitTemplate;
    t.cx = 200;
    t.cy = 32;
    t.style = DLG_MODALFRAME;
    t.controls = {Item(CtlKind::Static, 1090, "Static", 4, 4, 193, 8),
                  Item(CtlKind::Progress, 1091, "", 4, 15, 193, 11, CTL_BORDER)};
    AfxRegisterDialogTemplate(t);

    auto* thread =
        static_cast<CWaitTestThread*>(AfxBeginThread(RUNTIME_CLASS(CWaitTestThread), 0, 0, CREATE_SUSPENDED));
    HANDLE handle = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    const std::string text = "Checking the source file(s),please waiting.";
    thread->m_strText = text;
    thread->ResumeThread();

    ThreadWindowInfo first;
    // The window appears on another thread at an unknown time, so the test polls until it is
    // listed and has painted a frame. The entry is copied so that the later frame can be compared
    // with it.
    ASSERT_TRUE(WaitFor([&] {
        auto windows = GetThreadWindows();
        if (windows.size() != 1 || windows[0].frameCount == 0) return false;
        first = windows[0];
        return true;
    }));
    EXPECT_EQ(first.templateId, kWaitTemplate);
    EXPECT_EQ(first.threadId, id);
    // On X11 the window is shown through the thread's own connection; offscreen it is not.
    EXPECT_EQ(first.onScreen, QGuiApplication::platformName() == QLatin1String("xcb"));
    ASSERT_EQ(first.texts.size(), 1u);
    EXPECT_EQ(first.texts[0], (std::pair<int, std::string>(1090, text)));
    std::map<int, RECT> rects(first.rects.begin(), first.rects.end());
    EXPECT_GT(DarkPixels(first.frame, rects[1090]), 0);

    // The bar moves between frames.
    ThreadWindowInfo later;
    // Both conditions are needed: a new position alone could still come with the old picture, so a
    // newer frame is required too.
    ASSERT_TRUE(WaitFor([&] {
        auto windows = GetThreadWindows();
        if (windows.empty()) return false;
        later = windows[0];
        return later.progress != first.progress && later.frameCount > first.frameCount;
    }));
    RECT bar = rects[1091];
    // The bar covers a different length at another position, so the number of dark pixels in its
    // rectangle changes.
    EXPECT_NE(DarkPixels(later.frame, bar), DarkPixels(first.frame, bar));
    int lastPos = later.progress[0].second;
    EXPECT_GE(lastPos, 0);
    EXPECT_LE(lastPos, 10);

    ASSERT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(handle, testkit::kWaitDeadlineMs), WAIT_OBJECT_0) << "the thread did not end in time";
    // The window must be gone from the list by the time the thread's handle is signalled.
    EXPECT_TRUE(GetThreadWindows().empty());
}
}  // namespace
