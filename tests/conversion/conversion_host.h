// Test host for conversions: Riffwright registered into the test's own registry (RiffwrightHost),
// a control created by class id and driven through IDispatch as the converter program drives
// it, a sink that records its events with the thread each arrived on, and a message pump
// that runs until Complete while it samples the progress properties.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "com/connection.h"
#include "common/event_sink.h"
#include "common/media.h"
#include "media_tools.h"
#include "riffwright/host.h"
#include "win/messages.h"

namespace conversion {

// Identity strings of the compressors the cases use.
inline const std::string kVideoCategory = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\";
inline const std::string kAudioCategory = "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\";
inline const std::string kDivx = kVideoCategory + "divx";
inline const std::string kCinepak = kVideoCategory + "cvid";
inline const std::string kMotionJpeg = kVideoCategory + "MJPG";
inline const std::string kDv = "@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder";
inline const std::string kMp3 = kAudioCategory + "85MPEG Layer-3";
inline const std::string kImaAdpcm = kAudioCategory + "17IMA ADPCM";

using testkit::FixturePath;
using testkit::SharedMediaPath;

struct Event {
    std::string name;  // "AboutToRun", "Complete", "Error"
    int32_t errorNumber = 0;
    std::string errorMessage;
    DWORD threadId = 0;
};

// The settings of one job, as the program's AVI panel and driver set them.
struct Job {
    std::string source{}, output{};
    std::string video{}, audio{};  // identity strings; empty: no compression
    int32_t width = 0, height = 0;
    double fps = 0.0;
    double start = 0.0, end = 0.0;
};

// What a pumped conversion saw.
struct RunTrace {
    bool completed = false;
    std::vector<double> progress;  // Progress read while the run lasted
    std::vector<double> duration;  // Duration read while the run lasted
};

class ConversionHost : public RiffwrightHost {
protected:
    void SetUp() override
    {
        RiffwrightHost::SetUp();
        if (HasFatalFailure()) return;
        m_control = CreateControl();
        ASSERT_TRUE(m_control);
        ComPtr<IConnectionPointContainer> container = m_control.As<IConnectionPointContainer>();
        ASSERT_EQ(container->FindConnectionPoint(DIID__IRiffwrightObjEvents, m_point.ReleaseAndGetAddressOf()), S_OK);
        m_recorder = testkit::MakeEventSink(DIID__IRiffwrightObjEvents);
        m_recorder->onEvent = [this](const testkit::Event& sunk) {
            Event e;
            e.threadId = sunk.thread;
            if (sunk.id == DISPID_AboutToRun) e.name = "AboutToRun";
            if (sunk.id == DISPID_Complete) e.name = "Complete";
            if (sunk.id == DISPID_Error) {
                e.name = "Error";
                if (sunk.args.size() == 2) {  // (ErrorNumber, ErrorMessage)
                    e.errorNumber = sunk.Int(0);
                    e.errorMessage = sunk.Text(1);
                }
            }
            m_events.push_back(e);
            if (onEvent) onEvent(e);
        };
        ASSERT_EQ(m_point->Advise(m_recorder.Get(), &m_cookie), S_OK);
    }
    void TearDown() override
    {
        if (m_point) m_point->Unadvise(m_cookie);
        m_point = nullptr;
        m_recorder = nullptr;
        m_control = nullptr;
        RiffwrightHost::TearDown();
    }

    void Configure(const Job& job)
    {
        IDispatch* c = m_control.Get();
        ASSERT_EQ(Put(c, rw::SourceFile, VARIANT::Str(BSTR::FromUtf8(job.source))), S_OK);
        ASSERT_EQ(Put(c, rw::OutputFile, VARIANT::Str(BSTR::FromUtf8(job.output))), S_OK);
        ASSERT_EQ(Put(c, rw::CurrentVideoCodecGuid, VARIANT::Str(BSTR::FromUtf8(job.video))), S_OK);
        ASSERT_EQ(Put(c, rw::CurrentAudioCodecGuid, VARIANT::Str(BSTR::FromUtf8(job.audio))), S_OK);
        ASSERT_EQ(Put(c, rw::OutputWidth, VARIANT::I4(job.width)), S_OK);
        ASSERT_EQ(Put(c, rw::OutputHeight, VARIANT::I4(job.height)), S_OK);
        ASSERT_EQ(Put(c, rw::OutputFPS, VARIANT::R8(job.fps)), S_OK);
        ASSERT_EQ(Put(c, rw::StartTime, VARIANT::R8(job.start)), S_OK);
        ASSERT_EQ(Put(c, rw::EndTime, VARIANT::R8(job.end)), S_OK);
    }

    double Read(DISPID id)
    {
        VARIANT v = Get(m_control.Get(), id);
        return v.vt == VT_R8 ? v.dblVal : -1.0;
    }

    size_t Count(const std::string& name) const
    {
        size_t n = 0;
        for (const Event& e : m_events)
            if (e.name == name) ++n;
        return n;
    }
    std::vector<std::string> EventNames() const
    {
        std::vector<std::string> names;
        for (const Event& e : m_events) names.push_back(e.name);
        return names;
    }

    // Pumps the test thread's messages until Complete or Error arrives among the events from
    // index `from` on (or `timeoutMs` passes), reading Progress and Duration at every turn as
    // the program's progress timer does. A Complete that goes with an Error comes in the same
    // turn.
    RunTrace PumpUntilComplete(size_t from, DWORD timeoutMs = 60000)
    {
        RunTrace trace;
        auto ended = [&] {
            for (size_t i = from; i < m_events.size(); ++i)
                if (m_events[i].name == "Complete" || m_events[i].name == "Error") return true;
            return false;
        };
        PumpMessagesUntil(
            [&] {
                if (ended()) return true;
                trace.progress.push_back(Read(rw::Progress));
                trace.duration.push_back(Read(rw::Duration));
                return false;
            },
            timeoutMs);
        for (size_t i = from; i < m_events.size(); ++i)
            if (m_events[i].name == "Complete") trace.completed = true;
        return trace;
    }

    // Starts the job and waits for its end.
    RunTrace Convert(const Job& job, DWORD timeoutMs = 60000)
    {
        Configure(job);
        return StartAndWait(timeoutMs);
    }
    // Starts with the settings as they are and waits for the end.
    RunTrace StartAndWait(DWORD timeoutMs = 60000)
    {
        size_t from = m_events.size();
        EXPECT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
        return PumpUntilComplete(from, timeoutMs);
    }

    std::string Out(const std::string& name) const { return m_dir.File(name); }
    media_tools::FileFacts Probe(const std::string& path) const { return media_tools::Probe(path); }
    double Psnr(const std::string& output, const std::string& source, int width, int height, double fps,
                bool flip = false) const
    {
        return media_tools::Psnr(output, source, width, height, fps, flip);
    }

    ComPtr<IDispatch> m_control;
    ComPtr<IConnectionPoint> m_point;
    ComPtr<testkit::EventSink> m_recorder;
    std::function<void(const Event&)> onEvent;  // runs inside the event, after it is logged
    DWORD m_cookie = 0;
    std::vector<Event> m_events;
};

}  // namespace conversion
