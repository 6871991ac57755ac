// Drives Asfwright.dll as the program does: registered into the test's own registry, created
// with CoCreateInstance, called by dispatch id, its events received by a sink on the test's
// thread (the control's apartment) and the queue pumped until Complete.
// Also: what ffprobe reads of an output's streams.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "com/variant.h"
#include "common/event_sink.h"
#include "common/ffprobe.h"
#include "common/media.h"
#include "win/library.h"
#include "win/messages.h"

namespace asf {

inline const GUID kClsid = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");
inline const GUID kEventsIid = MakeGuid("{481584F2-2E9F-4066-A011-DD40768B5766}");

// Dispatch ids of the control.
enum : DISPID {
    kStartConversion = 1,
    kStopConversion = 2,
    kProgress = 3,
    kDuration = 4,
    kSourceFile = 5,
    kOutputFile = 6,
    kProfileIndex = 7,
    kProfileDescription = 8,
    kListAudioFormats = 9,
    kListCodecs = 10,
    kListProfiles = 11,
    kTimeElapsed = 12,
    kStartTime = 15,
    kEndTime = 16,
    kCustomProfile = 17,
    kProfile = 19,
    kProfileName = 20,
    kProfileCount = 22,
};
// Of IWmvProfile.
enum : DISPID {
    kKeyFrameInterval = 2,
    kVideoQuality = 3,
    kVideoFrameRate = 7,
    kVideoCodecId = 8,
    kAudioCodecId = 9,
    kAudioFormat = 10,
    kUnlisted = 13,
};
// Of the events.
enum : DISPID {
    kAboutToRun = 1,
    kComplete = 2,
    kError = 3,
    kCodecFound = 4,
    kAudioFormatFound = 5,
};

using testkit::FixturePath;
using testkit::SharedMediaPath;

inline HRESULT RegisterComponent()
{
    HMODULE module = LoadLibrary(ASFWRIGHT_PATH);
    if (!module) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
    return entry ? entry() : CO_E_ERRORINDLL;
}

inline HRESULT Get(IDispatch* target, DISPID id, VARIANT* result, std::vector<VARIANT> args = {})
{
    return DispInvoke(target, id, DISPATCH_PROPERTYGET, std::move(args), result);
}

inline HRESULT Put(IDispatch* target, DISPID id, VARIANT value)
{
    VARIANT ignored;
    return DispInvoke(target, id, DISPATCH_PROPERTYPUT, {std::move(value)}, &ignored);
}

inline HRESULT Call(IDispatch* target, DISPID id, std::vector<VARIANT> args = {})
{
    VARIANT ignored;
    return DispInvoke(target, id, DISPATCH_METHOD, std::move(args), &ignored);
}

inline int32_t GetInt(IDispatch* target, DISPID id, std::vector<VARIANT> args = {})
{
    VARIANT v;
    EXPECT_EQ(Get(target, id, &v, std::move(args)), S_OK) << "member " << id;
    return v.lVal;
}

inline double GetReal(IDispatch* target, DISPID id)
{
    VARIANT v;
    EXPECT_EQ(Get(target, id, &v), S_OK) << "member " << id;
    return v.dblVal;
}

inline std::string GetText(IDispatch* target, DISPID id, std::vector<VARIANT> args = {})
{
    VARIANT v;
    EXPECT_EQ(Get(target, id, &v, std::move(args)), S_OK) << "member " << id;
    return v.bstrVal.ToUtf8();
}

using Event = testkit::Event;

// A created control with the recorder connected. Calls made through Call/Put/Get here mark
// events raised during them.
class Control {
public:
    Control() : m_sink(testkit::MakeEventSink(kEventsIid)), recorder(*m_sink.Get())
    {
        EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   m_control.ReleaseAndGetVoidAddressOf()),
                  S_OK);
        if (!m_control) return;
        ComPtr<IConnectionPointContainer> container;
        m_control->QueryInterface(IConnectionPointContainer::iid, container.ReleaseAndGetVoidAddressOf());
        if (!container) return;
        container->FindConnectionPoint(kEventsIid, m_point.ReleaseAndGetAddressOf());
        if (m_point) {
            EXPECT_EQ(m_point->Advise(m_sink.Get(), &m_cookie), S_OK);
        }
    }
    ~Control() { Disconnect(); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void Disconnect()
    {
        if (m_point && m_cookie) m_point->Unadvise(m_cookie);
        m_cookie = 0;
        m_point = nullptr;
    }
    // Drops the test's references: the control goes (a running job with it).
    void Release()
    {
        Disconnect();
        m_control = nullptr;
    }

    IDispatch* Get() const { return m_control.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_control); }

    HRESULT Call(DISPID id, std::vector<VARIANT> args = {})
    {
        recorder.inCall = true;
        HRESULT hr = asf::Call(m_control.Get(), id, std::move(args));
        recorder.inCall = false;
        return hr;
    }
    HRESULT Put(DISPID id, VARIANT value) { return asf::Put(m_control.Get(), id, std::move(value)); }

    // Pumps the test thread's queue until `count` Complete events have arrived in all
    // (generous time-out: it only bounds a hang).
    bool WaitForComplete(size_t count = 1, DWORD timeoutMs = 120000)
    {
        return PumpMessagesUntil([&] { return recorder.Count(kComplete) >= count; }, timeoutMs);
    }
    // Lets anything already posted arrive.
    void Settle()
    {
        PumpMessagesUntil([] { return false; }, 200);
    }

private:
    ComPtr<testkit::EventSink> m_sink;

public:
    testkit::EventSink& recorder;

private:
    ComPtr<IDispatch> m_control;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// What ffprobe reads of the first stream `selector` picks ("v", "a"), with its packets counted;
// `info.present` is false when the file has no such stream.
struct StreamFacts {
    testkit::StreamInfo info;
    long packets = 0;
    long long packetBytes = 0;
};

inline StreamFacts ProbeStream(const std::string& path, const char* selector)
{
    StreamFacts facts;
    const testkit::MediaInfo file = testkit::Probe(path);
    facts.info = std::string(selector) == "v" ? file.video : file.audio;
    if (!facts.info.present) return facts;
    for (const testkit::PacketInfo& packet : testkit::Packets(path, selector)) {
        ++facts.packets;
        facts.packetBytes += packet.size;
    }
    return facts;
}

// The container's duration in seconds as ffprobe reads it; 0 when it cannot.
inline double ProbeDuration(const std::string& path)
{
    const double duration = testkit::Probe(path).duration;
    return std::isfinite(duration) ? duration : 0.0;
}

}  // namespace asf
