// Identities of the WMV encoder component and its dual interfaces, declared in slot order:
// IAsfwrightObj (the control) and IWmvProfile (a profile of the control's profile table).
// Hosts reach both only through IDispatch; this header is the component's own.
#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"

inline constexpr GUID LIBID_ASFWRIGHTLib = MakeGuid("{1CC0951C-1C8B-4566-9670-46D1D47F4AC0}");
inline constexpr GUID CLSID_Asfwright = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");
inline constexpr GUID DIID__IAsfwrightObjEvents = MakeGuid("{481584F2-2E9F-4066-A011-DD40768B5766}");

// _IAsfwrightObjEvents
enum AsfwrightEventId : DISPID {
    DISPID_ASF_ABOUTTORUN = 1,
    DISPID_ASF_COMPLETE = 2,
    DISPID_ASF_ERROR = 3,             // (ErrorNumber int32, ErrorMessage string)
    DISPID_ASF_CODECFOUND = 4,        // (Kind int32: 0 audio, else video; Name string; Identifier string)
    DISPID_ASF_AUDIOFORMATFOUND = 5,  // (Index int32, CodecId string, Bitrate int32 bit/s, Description string)
};

// One encoding profile. Index 0 of the control's table is the custom slot the host fills;
// a profile handed to CustomProfile is read back through these members.
struct IWmvProfile : IDispatch {
    static constexpr GUID iid = MakeGuid("{E958671A-38BC-4CC1-B304-1DB7C680CE85}");

    virtual HRESULT get_KeyFrameInterval(LONG* pVal) = 0;  // seconds between key frames
    virtual HRESULT put_KeyFrameInterval(LONG newVal) = 0;
    virtual HRESULT get_VideoQuality(LONG* pVal) = 0;  // 0..100 (mapping in WmvJobSettings.h)
    virtual HRESULT put_VideoQuality(LONG newVal) = 0;
    virtual HRESULT get_VideoFrameRate(double* pVal) = 0;
    virtual HRESULT put_VideoFrameRate(double newVal) = 0;
    virtual HRESULT get_VideoCodecId(BSTR* pVal) = 0;  // an identifier CodecFound reported
    virtual HRESULT put_VideoCodecId(const BSTR& newVal) = 0;
    virtual HRESULT get_AudioCodecId(BSTR* pVal) = 0;
    virtual HRESULT put_AudioCodecId(const BSTR& newVal) = 0;
    virtual HRESULT get_AudioFormat(LONG* pVal) = 0;  // an Index AudioFormatFound reported
    virtual HRESULT put_AudioFormat(LONG newVal) = 0;
    virtual HRESULT get_Unlisted(VARIANT_BOOL* pVal) = 0;  // true keeps it out of a profile list

protected:
    ~IWmvProfile() = default;
};

// Times in seconds. Every member returns a status code; pointer parameters are results the
// caller owns (an IDispatch result carries one reference for the caller to release).
struct IAsfwrightObj : IDispatch {
    static constexpr GUID iid = MakeGuid("{30C237A9-F472-416B-9737-693B5F51DFE1}");

    virtual HRESULT StartConversion() = 0;
    virtual HRESULT StopConversion() = 0;
    virtual HRESULT get_Progress(double* pVal) = 0;
    virtual HRESULT get_Duration(double* pVal) = 0;
    virtual HRESULT put_SourceFile(const BSTR& newVal) = 0;
    virtual HRESULT put_OutputFile(const BSTR& newVal) = 0;
    virtual HRESULT put_ProfileIndex(LONG newVal) = 0;
    virtual HRESULT get_ProfileDescription(LONG Index, BSTR* pVal) = 0;
    virtual HRESULT ListAudioFormats(LONG Kind, const BSTR& CodecId) = 0;
    virtual HRESULT ListCodecs(LONG Kind) = 0;
    virtual HRESULT ListProfiles() = 0;
    virtual HRESULT get_TimeElapsed(double* pVal) = 0;
    virtual HRESULT put_StartTime(double newVal) = 0;
    virtual HRESULT put_EndTime(double newVal) = 0;
    virtual HRESULT put_CustomProfile(IDispatch* newVal) = 0;
    virtual HRESULT get_Profile(LONG Index, IDispatch** pVal) = 0;
    virtual HRESULT get_ProfileName(LONG Index, BSTR* pVal) = 0;
    virtual HRESULT get_ProfileCount(LONG* pVal) = 0;

protected:
    ~IAsfwrightObj() = default;
};
