// The encoders' shared job runner with a work of our own, so each ending is shown exactly: what
// is raised inside the calls, what comes from the message queue, and that every accepted job
// gets one Complete, also when a refused start's events are still waiting at a stop.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "common/encoder_job.h"
#include "component_host.h"
#include "win/messages.h"

namespace {

constexpr DISPID kAboutToRun = 1, kComplete = 2, kStatus = 3, kError = 4;

// Reports one status, then ends with `result`, or with E_ABORT once cancelled when `waits`.
class FakeWork final : public EncoderWork {
public:
    FakeWork(EncoderResult result, bool waits) : m_result(std::move(result)), m_waits(waits) {}
    // With `waits` set this blocks until Cancel. The predicate looks at m_cancel under the lock,
    // so a Cancel that comes before the wait begins is not lost.
    EncoderResult Run(const std::function<void(LONG, std::string)>& status) override
    {
        status(1, "working");
        if (!m_waits) return m_result;
        std::unique_lock lock(m_lock);
        m_cancelled.wait(lock, [&] { return m_cancel; });
        return {E_ABORT, ""};
    }
    void Cancel() override
    {
        std::lock_guard lock(m_lock);
        m_cancel = true;
        m_cancelled.notify_all();
    }
    // Fixed figures, so that a test can recognise the runner's Duration of 2.0 as the one taken
    // from the work.
    double Progress() const override { return 1.0; }
    double Duration() const override { return 2.0; }

private:
    EncoderResult m_result;
    bool m_waits;
    std::mutex m_lock;
    std::condition_variable m_cancelled;
    bool m_cancel = false;
};

// One raised event. `number` is its first argument, or 0 without arguments; `duringCall` tells
// whether it came while a test had m_inCall set around a call to the runner.
struct Fired {
    DISPID id;
    int32_t number;
    bool duringCall;
};

class JobRunnerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runner.Create(&m_identity)); }
    std::vector<DISPID> Ids() const
    {
        std::vector<DISPID> ids;
        for (const Fired& f : m_fired) ids.push_back(f.id);
        return ids;
    }
    // Waits until Complete is the last event and the runner is idle, then empties the queue, so
    // that a surplus event would show up in the caller's comparison.
    void Settle()
    {
        PumpMessagesUntil([&] { return !m_fired.empty() && m_fired.back().id == kComplete && !m_runner.Busy(); },
                          10000);
        PumpPendingMessages();
    }

    CountedDispatch m_identity;
    bool m_inCall = false;
    std::vector<Fired> m_fired;
    // The ids go in as about to run, complete, error, status, which is not their numeric order.
    // The runner is the last member and so is destroyed first, while the list its callback writes
    // to still exists.
    EncoderJobRunner m_runner{{kAboutToRun, kComplete, kError, kStatus}, [this](DISPID id, std::vector<VARIANT> args) {
                                  m_fired.push_back({id, args.empty() ? 0 : args[0].lVal, m_inCall});
                              }};
};

TEST_F(JobRunnerTest, EachEndingRaisesItsEventsInOrder)
{
    struct Case {
        const char* name;
        EncoderResult result;
        std::vector<DISPID> ids;
    };
    const Case cases[] = {
        {"finished", {S_OK, ""}, {kAboutToRun, kStatus, kComplete}},
        {"failed", {E_FAIL, "broken"}, {kAboutToRun, kStatus, kError, kComplete}},
        {"ended as stopped", {E_ABORT, ""}, {kAboutToRun, kStatus, kComplete}},
    };
    // One runner serves all three cases, which also shows that it takes a new job after each
    // ending. Only the failed case raises Error; E_ABORT goes straight to Complete.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fired.clear();
        m_inCall = true;
        m_runner.Run(std::make_unique<FakeWork>(c.result, false));
        m_inCall = false;
        // Even if the work has already reported its status, that event waits for the message
        // queue, and nothing has been pumped yet.
        ASSERT_EQ(Ids(), std::vector<DISPID>{kAboutToRun});  // inside the call
        EXPECT_TRUE(m_runner.Busy());
        Settle();
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_FALSE(m_runner.Busy());
        EXPECT_EQ(m_runner.Duration(), 2.0);  // the last job's figures stay
        double elapsed = m_runner.Elapsed();
        // A predicate that is never true pumps for the full 20 ms, time in which a running clock
        // would move on.
        PumpMessagesUntil([] { return false; }, 20);
        EXPECT_EQ(m_runner.Elapsed(), elapsed);  // frozen at the end
        m_runner.Stop();                         // closes nothing more
        EXPECT_EQ(Ids(), c.ids);
    }
}

TEST_F(JobRunnerTest, AStopRaisesCompleteBeforeItReturnsAndOnlyOnce)
{
    // This work ends only when cancelled, so Complete can come from nothing but the Stop below.
    m_runner.Run(std::make_unique<FakeWork>(EncoderResult{}, true));
    m_inCall = true;
    m_runner.Stop();
    m_inCall = false;
    // The test pumps no messages before this line, so Stop itself has delivered the waiting Status
    // ahead of Complete.
    ASSERT_EQ(Ids(), (std::vector<DISPID>{kAboutToRun, kStatus, kComplete}));
    EXPECT_TRUE(m_fired.back().duringCall);
    // Gives a second Complete left in the queue the chance to appear as a fourth event.
    PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(m_fired.size(), 3u);
}

TEST_F(JobRunnerTest, ARefusalStillWaitingAtAStopIsRaisedBeforeTheJobsComplete)
{
    m_runner.Refuse(E_INVALIDARG, "no");
    m_runner.Run(std::make_unique<FakeWork>(EncoderResult{}, true));
    m_runner.Stop();
    // AboutToRun comes first because Run raises it at once, while the earlier refusal is still
    // queued. Stop then delivers the refusal's Error and Complete, followed by the job's Status
    // and Complete: five events, two of them Complete.
    ASSERT_EQ(Ids(), (std::vector<DISPID>{kAboutToRun, kError, kComplete, kStatus, kComplete}));
    EXPECT_EQ(m_fired[1].number, E_INVALIDARG);
    EXPECT_FALSE(m_runner.Busy());
    PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(m_fired.size(), 5u);
}

TEST_F(JobRunnerTest, AStopFromInsideAboutToRunEndsTheJobBeforeItRuns)
{
    std::vector<DISPID> ids;
    // The callback has to stop the runner it belongs to, so it reaches it through a pointer that
    // is set once the runner exists and before Run can raise anything.
    EncoderJobRunner* runner = nullptr;
    EncoderJobRunner inner({kAboutToRun, kComplete, kError, kStatus}, [&](DISPID id, std::vector<VARIANT>) {
        ids.push_back(id);
        if (id == kAboutToRun) runner->Stop();
    });
    runner = &inner;
    ASSERT_TRUE(inner.Create(&m_identity));
    inner.Run(std::make_unique<FakeWork>(EncoderResult{}, true));
    EXPECT_EQ(ids, (std::vector<DISPID>{kAboutToRun, kComplete}));  // the work never reported
    EXPECT_FALSE(inner.Busy());
}

}  // namespace
