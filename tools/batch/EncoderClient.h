// One encoder component as morvane-batch drives it: created by class id through the component
// model, called by dispatch id, its Complete and Error events caught by a sink of our own.
// The DISPIDs are the ones the program's wrappers call.
//
// Ownership: the client holds the component and its connection; both go (sink disconnected
// first) with the client.
// Threads: create, call and destroy it on one thread, which becomes the component's
// apartment; events arrive there while that thread pumps its message queue.
#pragma once

#include <string>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace batch {

inline constexpr CLSID kRiffwrightClsid = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");
inline constexpr CLSID kPswrightClsid = MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}");
inline constexpr CLSID kAsfwrightClsid = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");

namespace riffwright {
constexpr DISPID StopConversion = 1, StartConversion = 2, CurrentAudioCodec = 3, CurrentVideoCodec = 4, Duration = 7,
                 Progress = 8, ListAVICompressionCodecs = 9, SourceFile = 12, OutputFile = 13, OutputWidth = 14,
                 OutputHeight = 15, OutputFPS = 16, TimeElapsed = 17, StartTime = 20, EndTime = 21, CodecCount = 25,
                 AudioCodec = 26, VideoCodec = 27;
constexpr DISPID CodecName = 2;  // of a codec object
constexpr DISPID EventComplete = 2, EventError = 3;
constexpr int kCategoryAudio = 0, kCategoryVideo = 1;
}  // namespace riffwright

namespace pswright {
constexpr DISPID AudioBitrate = 1, Multiplex = 2, Duration = 3, ProbeSourceFile = 6, OutputFile = 10,
                 OutputFrameRate = 11, OutputHeight = 12, Quality = 13, TargetType = 14, OutputWidth = 15,
                 Progress = 17, AlternateMode = 18, SourceFile = 20, StartConversion = 21, StartTime = 22, EndTime = 23,
                 StopConversion = 24, TimeElapsed = 25, VariableBitrate = 26, VideoBitrate = 27;
constexpr DISPID EventComplete = 2, EventError = 4;
}  // namespace pswright

namespace asfwright {
constexpr DISPID StartConversion = 1, StopConversion = 2, Progress = 3, Duration = 4, SourceFile = 5, OutputFile = 6,
                 ProfileIndex = 7, ListProfiles = 11, TimeElapsed = 12, StartTime = 15, EndTime = 16,
                 CustomProfile = 17, Profile = 19, ProfileName = 20, ProfileCount = 22;
// Of a profile object.
constexpr DISPID KeyFrameInterval = 2, VideoQuality = 3, VideoFrameRate = 7, VideoCodecId = 8, AudioCodecId = 9,
                 AudioFormat = 10, Unlisted = 13;
constexpr DISPID EventComplete = 2, EventError = 3;
}  // namespace asfwright

// Catches Complete and Error. Ownership: made with ComObject; the client and the component's
// connection point hold it. Threads: the apartment thread.
class EventCatcher : public ComObjectRoot, public IDispatch {
public:
    EventCatcher(IID events, DISPID complete, DISPID error) : m_events(events), m_completeId(complete), m_errorId(error)
    {
    }
    void* GetInterface(REFIID riid);

    bool completed = false;
    bool failed = false;
    std::string errorText;  // the first Error's text of the current job
    void Reset()
    {
        completed = failed = false;
        errorText.clear();
    }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* pParams, VARIANT* pResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

protected:
    ~EventCatcher() = default;

private:
    IID m_events;
    DISPID m_completeId;
    DISPID m_errorId;
};

class EncoderClient {
public:
    EncoderClient() = default;
    ~EncoderClient();
    EncoderClient(const EncoderClient&) = delete;
    EncoderClient& operator=(const EncoderClient&) = delete;

    // Creates the component and connects its events. False with `error` saying why.
    bool Create(REFCLSID clsid, DISPID completeEvent, DISPID errorEvent, std::string* error);
    bool IsCreated() const { return m_object != nullptr; }
    IDispatch* Object() const { return m_object.Get(); }
    EventCatcher& Events() { return *m_sink.Get(); }

    // Each call returns false with `error` set when the component refuses it.
    bool Put(DISPID id, VARIANT value, std::string* error);
    bool PutOn(IDispatch* target, DISPID id, VARIANT value, std::string* error);
    bool Call(DISPID id, std::vector<VARIANT> args, std::string* error, VARIANT* result = nullptr);
    bool Get(DISPID id, std::vector<VARIANT> args, VARIANT* result, std::string* error);
    // A property read as a number; 0 when it cannot be read.
    double GetReal(DISPID id);

private:
    ComPtr<IDispatch> m_object;
    ComPtr<EventCatcher> m_sink;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// "HRESULT 0x80004005" and the component's own description, when it gave one.
std::string DescribeFailure(HRESULT hr, const EXCEPINFO& excep);

}  // namespace batch
