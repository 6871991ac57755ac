// The three encoders side by side, driven as a host drives them: each component file registered
// into the test's own registry, the control created by class id, members called by name through
// IDispatch, events recorded by a sink on the test's thread (the control's apartment) and the
// queue pumped until they arrive. Also the same jobs through the automate binary, for runs in a
// child process of their own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "com/unknown.h"
#include "common/event_sink.h"
#include "common/media.h"
#include "common/tempdir.h"
#include "win/library.h"
#include "win/messages.h"

namespace outputs {

// One member set before a job: a property (`value` in automate's syntax: integers, reals,
// true/false, "strings") or, with an empty value, a method called without arguments.
struct Step {
    std::string name;
    std::string value;
};

struct EncoderCase {
    const char* name;
    const char* path;
    const char* progId;
    GUID clsid;
    GUID events;
    DISPID completeId;
    DISPID errorId;
    const char* extension;           // of its output
    std::vector<Step> quick;         // a job of a moment
    std::vector<Step> slow;          // a job of some seconds on the minute-long fixture
    std::vector<std::string> sides;  // suffixes of the files it writes beside the output
};

inline const std::string kVideoCategory = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\\\";

inline const EncoderCase kRiffwright{
    "Riffwright",
    RIFFWRIGHT_PATH,
    "Riffwright.RiffwrightObj",
    MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}"),
    MakeGuid("{77E6D8E0-353D-4B94-A97C-EF99ED09124A}"),
    2,
    3,
    ".avi",
    {},
    {{"CurrentVideoCodecGuid", "\"" + kVideoCategory + "divx\""}, {"OutputWidth", "640"}, {"OutputHeight", "480"}},
    {}};
inline const EncoderCase kPswright{"Pswright",
                                   PSWRIGHT_PATH,
                                   "Pswright.PswrightObj",
                                   MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}"),
                                   MakeGuid("{1212DF68-72E3-4CC7-BF93-8A99A918D7DE}"),
                                   2,
                                   4,
                                   ".mpg",
                                   {{"TargetType", "0"}, {"Multiplex", "true"}},
                                   {{"TargetType", "7"}, {"Multiplex", "true"}},
                                   {"_vid.mpg", "_aud.mpg"}};
inline const EncoderCase kAsfwright{"Asfwright",
                                    ASFWRIGHT_PATH,
                                    "Asfwright.AsfwrightObj",
                                    MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}"),
                                    MakeGuid("{481584F2-2E9F-4066-A011-DD40768B5766}"),
                                    2,
                                    3,
                                    ".wmv",
                                    {{"ListProfiles", ""}, {"ProfileIndex", "1"}},
                                    {{"ListProfiles", ""}, {"ProfileIndex", "15"}},
                                    {}};
inline const EncoderCase* const kEncoders[] = {&kRiffwright, &kPswright, &kAsfwright};

using testkit::FixturePath;

// A value in automate's syntax as a VARIANT.
inline VARIANT ValueOf(const std::string& text)
{
    if (!text.empty() && text.front() == '"') {
        std::string inner = text.substr(1, text.size() - 2), unescaped;
        for (size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
            unescaped += inner[i];
        }
        return VARIANT::Str(unescaped);
    }
    if (text == "true" || text == "false") return VARIANT::Bool(text == "true");
    if (text.find('.') != std::string::npos) return VARIANT::R8(std::stod(text));
    return VARIANT::I4(std::stoi(text));
}

struct EventRecord {
    DISPID id = 0;
    std::string text;  // Error's message
};

// One control of one encoder, on the test's thread.
class Encoder {
public:
    explicit Encoder(const EncoderCase& c) : m_case(c)
    {
        HMODULE module = LoadLibrary(c.path);
        EXPECT_NE(module, nullptr) << c.path;
        auto entry = module ? reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        EXPECT_TRUE(entry && entry() == S_OK) << c.name;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   m_control.ReleaseAndGetVoidAddressOf()),
                  S_OK);
        if (!m_control) return;
        ComPtr<IConnectionPointContainer> container = m_control.As<IConnectionPointContainer>();
        EXPECT_TRUE(container && SUCCEEDED(container->FindConnectionPoint(c.events, m_point.ReleaseAndGetAddressOf())));
        ComPtr<testkit::EventSink> sink = testkit::MakeEventSink(c.events);
        // Error's message is its last argument.
        sink->onEvent = [this](const testkit::Event& e) {
            m_events.push_back({e.id, e.args.size() == 2 ? e.Text(1) : std::string()});
        };
        if (m_point) {
            EXPECT_EQ(m_point->Advise(sink.Get(), &m_cookie), S_OK);
        }
    }
    ~Encoder()
    {
        if (m_point) m_point->Unadvise(m_cookie);
        m_point = nullptr;
        m_control = nullptr;
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    DISPID IdOf(const std::string& name)
    {
        std::u16string wide = Utf8ToUtf16(name);
        LPOLESTR names[] = {wide.c_str()};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(m_control->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        return id;
    }
    HRESULT Put(const std::string& name, VARIANT value)
    {
        return DispInvoke(m_control.Get(), IdOf(name), DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr);
    }
    HRESULT Call(const std::string& name)
    {
        VARIANT ignored;
        return DispInvoke(m_control.Get(), IdOf(name), DISPATCH_METHOD, {}, &ignored);
    }
    double Read(const std::string& name)
    {
        VARIANT value;
        EXPECT_EQ(DispInvoke(m_control.Get(), IdOf(name), DISPATCH_PROPERTYGET, {}, &value), S_OK);
        return value.vt == VT_R8 ? value.dblVal : 0.0;
    }

    // Sets the steps, the source, the output and the range, and starts the job.
    void Start(const std::vector<Step>& steps, const std::string& source, const std::string& output, double end = 0)
    {
        for (const Step& s : steps) {
            HRESULT hr = s.value.empty() ? Call(s.name) : Put(s.name, ValueOf(s.value));
            ASSERT_TRUE(SUCCEEDED(hr)) << s.name;
        }
        ASSERT_EQ(Put("SourceFile", VARIANT::Str(source)), S_OK);
        ASSERT_EQ(Put("OutputFile", VARIANT::Str(output)), S_OK);
        ASSERT_EQ(Put("StartTime", VARIANT::R8(0.0)), S_OK);
        ASSERT_EQ(Put("EndTime", VARIANT::R8(end)), S_OK);
        Call("StartConversion");  // a refusal is told by events; some encoders also fail the call
    }

    size_t Count(DISPID id) const
    {
        size_t n = 0;
        for (const EventRecord& e : m_events) n += e.id == id;
        return n;
    }
    bool Completed() const { return Count(m_case.completeId) > 0; }
    bool Failed() const { return Count(m_case.errorId) > 0; }
    std::string Errors() const
    {
        std::string text;
        for (const EventRecord& e : m_events)
            if (e.id == m_case.errorId) text += e.text + "\n";
        return text;
    }
    // Complete and Error, in their order, as "C" and "E".
    std::string Ends() const
    {
        std::string order;
        for (const EventRecord& e : m_events) {
            if (e.id == m_case.completeId) order += "C";
            if (e.id == m_case.errorId) order += "E";
        }
        return order;
    }
    // Pumps until `done`, then a little longer so that nothing that follows is missed.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 120000)
    {
        bool ok = PumpMessagesUntil(done, timeoutMs);
        PumpMessagesUntil([] { return false; }, 200);
        return ok;
    }
    bool RunToTheEnd(DWORD timeoutMs = 120000)
    {
        return PumpUntil([&] { return Completed(); }, timeoutMs);
    }

    const EncoderCase& m_case;
    ComPtr<IDispatch> m_control;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    std::vector<EventRecord> m_events;
};

// The files a job of `c` writes for `output`, final names: the output and those beside it.
inline std::vector<std::string> FinalFiles(const EncoderCase& c, const std::string& output)
{
    std::vector<std::string> files{output};
    std::string stem = output.substr(0, output.rfind('.'));
    for (const std::string& side : c.sides) files.push_back(stem + side);
    return files;
}

// automate's arguments for the same job (its events printed, waited for up to a minute).
inline std::vector<std::string> AutomateJob(const EncoderCase& c, const std::vector<Step>& steps,
                                            const std::string& source, const std::string& output)
{
    std::vector<std::string> args{AUTOMATE_PATH, "--register", c.path, c.progId};
    for (const Step& s : steps) {
        if (s.value.empty())
            args.insert(args.end(), {"call", s.name});
        else
            args.insert(args.end(), {"put", s.name + "=" + s.value});
    }
    args.insert(args.end(), {"put", "SourceFile=\"" + source + "\"", "put", "OutputFile=\"" + output + "\"", "call",
                             "StartConversion", "wait", "Complete", "60"});
    return args;
}

}  // namespace outputs
