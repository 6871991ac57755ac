// Drives Asfwright.dll as the program does: registered into the test's own registry, created
// with CoCreateInstance, called by dispatch id, its events received by a sink on the test's
// thread (the control's apartment) and the queue pumped until Complete.
// Also: where the media are, and the independent readers (ffprobe, gst-discoverer-1.0) run as
// child processes with argument vectors.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "win/library.h"
#include "win/messages.h"

extern char** environ;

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

// The environment names the folders; the build's own places stand in when it does not.
inline std::string FixturePath(const std::string& name)
{
    const char* dir = std::getenv("MORVANE_FIXTURES");
    return std::string(dir ? dir : ASF_FIXTURES_DIR) + "/" + name;
}

inline std::string SharedMediaPath(const std::string& name)
{
    const char* dir = std::getenv("MORVANE_SHARED_MEDIA");
    return std::string(dir ? dir : ASF_SHARED_MEDIA_DIR) + "/" + name;
}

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

// One event as it arrived: its id, arguments in declaration order, and whether a call into
// the control was under way at the time.
struct Event {
    DISPID id;
    std::vector<VARIANT> args;
    bool duringCall;
    DWORD thread;
};

// The event sink: a dispinterface object that records every event.
class EventRecorder final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IID_IUnknown || riid == IID_IDispatch || riid == kEventsIid)) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Event e{id, {}, inCall, GetCurrentThreadId()};
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) e.args.push_back(params->rgvarg[i - 1]);
        events.push_back(std::move(e));
        if (onEvent) onEvent(events.back());
        return S_OK;
    }

    std::vector<DISPID> Ids() const
    {
        std::vector<DISPID> ids;
        for (const Event& e : events) ids.push_back(e.id);
        return ids;
    }
    size_t Count(DISPID id) const
    {
        size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }

    std::vector<Event> events;
    bool inCall = false;
    std::function<void(const Event&)> onEvent;  // runs inside the event, on the control's thread

private:
    ULONG m_refs = 0;
};

// A created control with the recorder connected. Calls made through Call/Put/Get here mark
// events raised during them.
class Control {
public:
    Control()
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
            EXPECT_EQ(m_point->Advise(&recorder, &m_cookie), S_OK);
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

    EventRecorder recorder;

private:
    ComPtr<IDispatch> m_control;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// Runs a program with `args` (no shell); its standard output, and its exit status (-1 when it
// could not run).
struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::vector<std::string>& args)
{
    CommandResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    if (rc != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// What ffprobe reports of one stream ("codec_name", "width", ...), plus "packets" and
// "packet_bytes" counted over the stream's packets. Empty when the file has no such stream.
inline std::map<std::string, std::string> ProbeStream(const std::string& path, const char* selector)
{
    std::map<std::string, std::string> facts;
    CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
                                      "stream=codec_name,codec_tag_string,width,height,r_frame_rate,avg_frame_rate,"
                                      "sample_rate,channels,duration",
                                      "-of", "default=noprint_wrappers=1", path});
    if (probe.status != 0) return facts;
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos && !facts.count(line.substr(0, eq)))
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (facts.empty()) return facts;
    CommandResult packets = RunCommand({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
                                        "packet=size", "-of", "csv=p=0", path});
    long count = 0, bytes = 0;
    std::istringstream sizes(packets.output);
    for (std::string line; std::getline(sizes, line);)
        if (!line.empty()) {
            ++count;
            bytes += std::atol(line.c_str());
        }
    facts["packets"] = std::to_string(count);
    facts["packet_bytes"] = std::to_string(bytes);
    return facts;
}

// The container's duration in seconds as ffprobe reads it; 0 when it cannot.
inline double ProbeDuration(const std::string& path)
{
    CommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    return probe.status == 0 ? std::atof(probe.output.c_str()) : 0.0;
}

// Frames per second of an ffprobe rate text such as "30000/1001".
inline double RateOf(const std::string& text)
{
    size_t slash = text.find('/');
    double num = std::atof(text.c_str());
    double den = slash == std::string::npos ? 1.0 : std::atof(text.c_str() + slash + 1);
    return den > 0 ? num / den : 0.0;
}

}  // namespace asf
