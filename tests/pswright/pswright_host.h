// Test host for Pswright, driving it as the converter program does: Pswright.dll (and Tessel.ax,
// for .asx sources) registered into the test's own registry with their DllRegisterServer, the
// control created by class id, properties set by DISPID through IDispatch, events received by
// a sink on the control's event point, and messages pumped until Complete.
// Everything runs on the test's thread, which is the control's apartment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "IPswrightObj.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "common/event_sink.h"
#include "common/ffprobe.h"
#include "common/media.h"
#include "common/tempdir.h"
#include "win/library.h"
#include "win/messages.h"

namespace psw {
// These numbers are the whole link to the control's members, since calls go through IDispatch by
// number. A changed value would reach a different member or none, and the compiler could not tell.
constexpr DISPID AudioBitrate = 1, Multiplex = 2, Duration = 3, ProbeSourceFile = 6, OutputFile = 10,
                 OutputFrameRate = 11, OutputHeight = 12, Quality = 13, TargetType = 14, OutputWidth = 15,
                 Progress = 17, AlternateMode = 18, SourceFile = 20, StartConversion = 21, StartTime = 22, EndTime = 23,
                 StopConversion = 24, TimeElapsed = 25, VariableBitrate = 26, VideoBitrate = 27;
}  // namespace psw

using testkit::FixturePath;
using testkit::SharedMediaPath;

// One event as the sink saw it. The thread is kept so that a test can compare it with m_apartment.
struct EventRecord {
    DISPID id = 0;
    int32_t number = 0;
    std::string text;
    DWORD thread = 0;
};

struct ProbeAnswer {
    // Starts as a failure, so an answer that was never filled in cannot pass for a successful
    // call.
    HRESULT hr = E_FAIL;
    double frameRate = 0, duration = 0;
    bool ok = false, hasAudio = false;
    int32_t width = 0, height = 0, bitrate = 0;
    std::string description;
};

// One job as the program sets it up; the fields left unset are not written.
struct JobSetup {
    std::string source;
    std::string output;
    int32_t targetType = 0;
    bool multiplex = true;
    double start = 0;
    double end = 0;
    // Unset is negative rather than 0, because 0 is a value a test may want written: a width of 0
    // is put to the control, a width of -1 is skipped.
    int32_t width = -1, height = -1;
    double frameRate = -1;
    int variableBitrate = -1;  // -1 unset, 0 false, 1 true
    int32_t quality = -1;
    int32_t audioBitrate = -1, videoBitrate = -1;
};

class PswrightHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before CoCreateInstance, which finds the library for a class id
        // through the registry.
        for (const char* path : {PSWRIGHT_PATH, TESSEL_PATH}) {
            HMODULE module = LoadLibrary(path);
            ASSERT_NE(module, nullptr) << path;
            auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(entry(), S_OK) << path;
        }
        ASSERT_EQ(CoCreateInstance(CLSID_Pswright, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   m_control.ReleaseAndGetVoidAddressOf()),
                  S_OK);
        ComPtr<IConnectionPointContainer> container = m_control.As<IConnectionPointContainer>();
        ASSERT_TRUE(container);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IPswrightObjEvents, m_point.ReleaseAndGetAddressOf()), S_OK);
        ComPtr<testkit::EventSink> sink = testkit::MakeEventSink(DIID__IPswrightObjEvents);
        // The sink holds a plain pointer to this fixture, so it must be detached before the
        // fixture goes away; TearDown does that.
        sink->onEvent = [this](const testkit::Event& e) {
            EventRecord record{e.id, 0, "", e.thread};
            // Number and text stay 0 and empty unless the event carries exactly two arguments, so
            // an event of another shape is still recorded by its id.
            if (e.args.size() == 2) {  // (number, text)
                record.number = e.Int(0);
                record.text = e.Text(1);
            }
            m_events.push_back(std::move(record));
        };
        ASSERT_EQ(m_point->Advise(sink.Get(), &m_cookie), S_OK);
        m_apartment = GetCurrentThreadId();
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT in SetUp failed, and then there may be no connection
        // point yet.
        if (m_point) m_point->Unadvise(m_cookie);
        // The sink is detached before the control is released, so that the shutdown of a running
        // job adds nothing to m_events.
        m_point = nullptr;
        m_control = nullptr;  // stops a job still running
    }

    HRESULT Put(DISPID id, VARIANT value)
    {
        return DispInvoke(m_control.Get(), id, DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr);
    }
    VARIANT Get(DISPID id)
    {
        VARIANT result;
        // A fatal ASSERT cannot be used in a function that returns a value. A failed read is
        // reported here and the caller gets the variant as it stands.
        EXPECT_EQ(DispInvoke(m_control.Get(), id, DISPATCH_PROPERTYGET, {}, &result), S_OK) << "DISPID " << id;
        return result;
    }
    HRESULT Call(DISPID id, VARIANT* result = nullptr)
    {
        VARIANT ignored;
        // A caller that passes no result still has one supplied, so a method's return value always
        // has somewhere to go.
        return DispInvoke(m_control.Get(), id, DISPATCH_METHOD, {}, result ? result : &ignored);
    }

    ProbeAnswer Probe(const std::string& path)
    {
        ProbeAnswer a;
        // Automation booleans are 16 bits wide, so the control needs real VARIANT_BOOL variables
        // to write through; the address of a C++ bool would not do.
        VARIANT_BOOL ok = VARIANT_FALSE, hasAudio = VARIANT_FALSE;
        BSTR description(u"");
        VARIANT ignored;
        a.hr = DispInvoke(m_control.Get(), psw::ProbeSourceFile, DISPATCH_METHOD,
                          {VARIANT::Str(path), VARIANT::ByRef(&a.frameRate), VARIANT::ByRef(&a.duration),
                           VARIANT::ByRef(&ok), VARIANT::ByRef(&hasAudio), VARIANT::ByRef(&a.width),
                           VARIANT::ByRef(&a.height), VARIANT::ByRef(&a.bitrate), VARIANT::ByRef(&description)},
                          &ignored);
        // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
        a.ok = ok != VARIANT_FALSE;
        a.hasAudio = hasAudio != VARIANT_FALSE;
        a.description = description.ToUtf8();
        return a;
    }

    // The program's order: Multiplex, AlternateMode, SourceFile, the set-up, OutputFile, times.
    void Configure(const JobSetup& job)
    {
        // A failed ASSERT leaves just this function. The caller carries on with a test already
        // marked as failed, and the properties after the failing one stay unwritten.
        ASSERT_EQ(Put(psw::Multiplex, VARIANT::Bool(job.multiplex)), S_OK);
        ASSERT_EQ(Put(psw::AlternateMode, VARIANT::Bool(false)), S_OK);
        ASSERT_EQ(Put(psw::SourceFile, VARIANT::Str(job.source)), S_OK);
        ASSERT_EQ(Put(psw::TargetType, VARIANT::I4(job.targetType)), S_OK);
        if (job.frameRate >= 0) {
            ASSERT_EQ(Put(psw::OutputFrameRate, VARIANT::R8(job.frameRate)), S_OK);
        }
        if (job.width >= 0) {
            ASSERT_EQ(Put(psw::OutputWidth, VARIANT::I4(job.width)), S_OK);
        }
        if (job.height >= 0) {
            ASSERT_EQ(Put(psw::OutputHeight, VARIANT::I4(job.height)), S_OK);
        }
        // Three states in one int: -1 writes nothing, 0 writes false and 1 writes true.
        if (job.variableBitrate >= 0) {
            ASSERT_EQ(Put(psw::VariableBitrate, VARIANT::Bool(job.variableBitrate)), S_OK);
        }
        if (job.quality >= 0) {
            ASSERT_EQ(Put(psw::Quality, VARIANT::I4(job.quality)), S_OK);
        }
        if (job.audioBitrate >= 0) {
            ASSERT_EQ(Put(psw::AudioBitrate, VARIANT::I4(job.audioBitrate)), S_OK);
        }
        if (job.videoBitrate >= 0) {
            ASSERT_EQ(Put(psw::VideoBitrate, VARIANT::I4(job.videoBitrate)), S_OK);
        }
        ASSERT_EQ(Put(psw::OutputFile, VARIANT::Str(job.output)), S_OK);
        ASSERT_EQ(Put(psw::StartTime, VARIANT::R8(job.start)), S_OK);
        ASSERT_EQ(Put(psw::EndTime, VARIANT::R8(job.end)), S_OK);
    }

    // StartConversion's answer.
    bool Start()
    {
        VARIANT started;
        EXPECT_EQ(Call(psw::StartConversion, &started), S_OK);
        // The type is checked before the value, because a failed or empty answer holds no boolean
        // to read.
        return started.vt == VT_BOOL && started.boolVal != VARIANT_FALSE;
    }

    bool Has(DISPID id) const
    {
        for (const EventRecord& e : m_events)
            if (e.id == id) return true;
        return false;
    }
    bool PumpUntil(DISPID id, DWORD timeoutMs = 120000)
    {
        // Events already recorded count too: if the id is in m_events from before, the wait ends
        // at once. The default limit is 120000 ms, two minutes.
        return PumpMessagesUntil([&] { return Has(id); }, timeoutMs);
    }

    // Runs one job to its Complete; false when it never came. Errors stay in m_events.
    bool RunJob(const JobSetup& job)
    {
        // Without this, the Complete of an earlier job in the same test would end the wait below
        // immediately.
        m_events.clear();
        Configure(job);
        // The answer is not used here; whether the job ran is judged by its Complete. A test that
        // needs the answer calls Start itself.
        Start();
        bool completed = PumpUntil(DISPID_PSW_COMPLETE);
        Call(psw::StopConversion);  // as the program does before touching the files
        return completed;
    }
    std::string Errors() const
    {
        // One line for each error event: text "bad" with number 5 gives "bad (5)". An empty result
        // means that no error was recorded since the last clear.
        std::string text;
        for (const EventRecord& e : m_events)
            if (e.id == DISPID_PSW_ERROR) text += e.text + " (" + std::to_string(e.number) + ")\n";
        return text;
    }

    std::string StemOf(const std::string& name) const { return m_dir.File(name); }

    // Members are destroyed in reverse order, so being first also makes the folder the last to go,
    // after the pointers to the control.
    TempDir m_dir;  // first: the registry of this test lives in it
    ComPtr<IDispatch> m_control;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    // The id of the thread that ran SetUp, set once the sink is connected.
    DWORD m_apartment = 0;
    std::vector<EventRecord> m_events;
};
