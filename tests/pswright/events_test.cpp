// The job's events as the program relies on them: in the contract's order for a normal job, a
// stop and a failure, Complete after every job, and every event on the apartment thread.
#include <filesystem>

#include "pswright_host.h"

namespace {

using EventsTest = PswrightHost;

std::vector<DISPID> Ids(const std::vector<EventRecord>& events)
{
    std::vector<DISPID> ids;
    for (const EventRecord& e : events) ids.push_back(e.id);
    return ids;
}

constexpr DISPID kAboutToRun = DISPID_PSW_ABOUTTORUN, kComplete = DISPID_PSW_COMPLETE,
                 kStatus = DISPID_PSW_STATUSMESSAGE, kError = DISPID_PSW_ERROR;

TEST_F(EventsTest, NormalJobsRaiseTheirEventsInOrderOnTheApartmentThread)
{
    struct Case {
        int32_t target;
        bool multiplex;
        std::vector<DISPID> ids;
        std::vector<std::string> statuses;
    };
    const Case cases[] = {
        {0, true, {kAboutToRun, kStatus, kStatus, kComplete}, {"Encoding...", "Multiplexing..."}},
        {6, false, {kAboutToRun, kStatus, kComplete}, {"Encoding..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        JobSetup job;
        job.source = FixturePath("wmv2-wmav2.wmv");
        job.output = m_dir.File("events.mpg");
        job.targetType = c.target;
        job.multiplex = c.multiplex;
        job.end = 1.0;
        m_events.clear();
        Configure(job);
        EXPECT_TRUE(Start());
        // AboutToRun comes from inside StartConversion, as with the other encoders; the rest later.
        EXPECT_EQ(Ids(m_events), std::vector<DISPID>{kAboutToRun});
        ASSERT_TRUE(PumpUntil(kComplete));
        PumpPendingMessages();
        EXPECT_EQ(Ids(m_events), c.ids);
        std::vector<std::string> statuses;
        for (const EventRecord& e : m_events) {
            EXPECT_EQ(e.thread, m_apartment);
            if (e.id == kStatus) {
                statuses.push_back(e.text);
                EXPECT_EQ(e.number, int32_t(statuses.size()));
            }
        }
        EXPECT_EQ(statuses, c.statuses);
        // Closing the finished job raises nothing more.
        m_events.clear();
        EXPECT_EQ(Call(psw::StopConversion), S_OK);
        PumpPendingMessages();
        EXPECT_TRUE(m_events.empty());
        EXPECT_DOUBLE_EQ(Get(psw::Progress).dblVal, Get(psw::Duration).dblVal);
    }
}

TEST_F(EventsTest, StopEndsARunningJobWithCompleteAloneAndLeavesWholeFiles)
{
    JobSetup job;
    job.source = FixturePath("long-60s.wmv");
    job.output = m_dir.File("stopped.mpg");
    job.targetType = 6;  // DVD: the longest work per second of source
    job.multiplex = false;
    job.end = 60;
    Configure(job);
    ASSERT_TRUE(Start());
    // Polled as the program's progress timer does, until some of the range is written.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Get(psw::Progress).dblVal > 1.0; }, 60000));
    EXPECT_FALSE(Start());  // one job at a time
    ASSERT_EQ(Call(psw::StopConversion), S_OK);
    ASSERT_TRUE(PumpUntil(kComplete, 10000));
    PumpPendingMessages();
    EXPECT_EQ(Ids(m_events), (std::vector<DISPID>{kAboutToRun, kStatus, kComplete}));
    for (const EventRecord& e : m_events) EXPECT_EQ(e.thread, m_apartment);
    EXPECT_LT(Get(psw::Progress).dblVal, Get(psw::Duration).dblVal);

    // What was written is a whole stream (the encoder drained, the file closed).
    testkit::MediaInfo video =
        testkit::Probe(m_dir.File("stopped_vid.mpg"), {.countFrames = true, .format = "mpegvideo"});
    ASSERT_TRUE(video.HasStreams());
    EXPECT_GT(video.video.frames, 0);
    EXPECT_TRUE(testkit::Probe(m_dir.File("stopped_aud.mpg"), {.format = "mp3"}).HasStreams());

    // The control takes the next job.
    m_events.clear();
    job.source = FixturePath("wmv1-wmav1.wmv");
    job.end = 1.0;
    ASSERT_TRUE(RunJob(job));
    EXPECT_EQ(Errors(), "");
}

TEST_F(EventsTest, FailuresRaiseErrorThenComplete)
{
    struct Case {
        const char* name;
        std::string source;
        std::string output;
        int32_t target;
        bool starts;  // StartConversion's answer
        HRESULT hr;   // 0: any failure
    };
    const Case cases[] = {
        {"output folder missing", FixturePath("wmv2-wmav2.wmv"), m_dir.File("missing/out.mpg"), 0, false,
         HRESULT_FROM_WIN32(3)},
        {"source missing", m_dir.File("nothing.wmv"), m_dir.File("out.mpg"), 1, false, HRESULT_FROM_WIN32(2)},
        {"source not media", FixturePath("text.asf"), m_dir.File("out.mpg"), 0, false, 0},
        {"no source", "", m_dir.File("out.mpg"), 0, false, E_INVALIDARG},
        {"unknown target", FixturePath("wmv2-wmav2.wmv"), m_dir.File("out.mpg"), 9, false, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobSetup job;
        job.source = c.source;
        job.output = c.output;
        job.targetType = c.target;
        m_events.clear();
        Configure(job);
        EXPECT_EQ(Start(), c.starts);
        ASSERT_TRUE(PumpUntil(kComplete, 10000));
        PumpPendingMessages();
        ASSERT_EQ(Ids(m_events), (std::vector<DISPID>{kError, kComplete}));
        EXPECT_LT(m_events[0].number, 0);
        if (c.hr) {
            EXPECT_EQ(m_events[0].number, c.hr);
        }
        EXPECT_FALSE(m_events[0].text.empty());
        for (const EventRecord& e : m_events) EXPECT_EQ(e.thread, m_apartment);
        // The program answers an Error with StopConversion; nothing more follows.
        m_events.clear();
        EXPECT_EQ(Call(psw::StopConversion), S_OK);
        PumpPendingMessages();
        EXPECT_TRUE(m_events.empty());
        EXPECT_FALSE(std::filesystem::exists(c.output));
    }
}

}  // namespace
