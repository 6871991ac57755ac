// Identities of the MPEG and disc encoder component and its dual interface IPswrightObj,
// declared in slot order. Hosts reach the control only through IDispatch; this header is
// the component's own.
#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"

inline constexpr GUID LIBID_PSWRIGHTLib = MakeGuid("{168D7C75-827C-480B-8AB7-B2000BC89462}");
inline constexpr GUID CLSID_Pswright = MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}");
inline constexpr GUID DIID__IPswrightObjEvents = MakeGuid("{1212DF68-72E3-4CC7-BF93-8A99A918D7DE}");

// _IPswrightObjEvents
enum PswrightEventId : DISPID {
    DISPID_PSW_ABOUTTORUN = 1,
    DISPID_PSW_COMPLETE = 2,
    DISPID_PSW_STATUSMESSAGE = 3,  // (StatusNumber int32, StatusText string)
    DISPID_PSW_ERROR = 4,          // (ErrorNumber int32, ErrorMessage string)
};

// Times in seconds, bitrates in kbit/s. Every member returns a status code; pointer
// parameters are results the caller owns.
struct IPswrightObj : IDispatch {
    static constexpr GUID iid = MakeGuid("{642B4B97-38C4-40C0-AA94-450515964718}");

    virtual HRESULT put_AudioBitrate(LONG newVal) = 0;
    virtual HRESULT put_Multiplex(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Duration(double* pVal) = 0;
    virtual HRESULT ProbeSourceFile(const BSTR& Path, double* FrameRate, double* Duration, VARIANT_BOOL* Ok,
                                    VARIANT_BOOL* HasAudio, LONG* Width, LONG* Height, LONG* Bitrate,
                                    BSTR* Description) = 0;
    virtual HRESULT get_OutputFile(BSTR* pVal) = 0;
    virtual HRESULT put_OutputFile(const BSTR& newVal) = 0;
    virtual HRESULT put_OutputFrameRate(double newVal) = 0;
    virtual HRESULT put_OutputHeight(LONG newVal) = 0;
    virtual HRESULT put_Quality(LONG newVal) = 0;
    virtual HRESULT put_TargetType(LONG newVal) = 0;
    virtual HRESULT put_OutputWidth(LONG newVal) = 0;
    virtual HRESULT get_Progress(double* pVal) = 0;
    virtual HRESULT put_AlternateMode(VARIANT_BOOL newVal) = 0;
    virtual HRESULT put_SourceFile(const BSTR& newVal) = 0;
    virtual HRESULT StartConversion(VARIANT_BOOL* pStarted) = 0;
    virtual HRESULT put_StartTime(double newVal) = 0;
    virtual HRESULT put_EndTime(double newVal) = 0;
    virtual HRESULT StopConversion() = 0;
    virtual HRESULT get_TimeElapsed(double* pVal) = 0;
    virtual HRESULT put_VariableBitrate(VARIANT_BOOL newVal) = 0;
    virtual HRESULT put_VideoBitrate(LONG newVal) = 0;

protected:
    ~IPswrightObj() = default;
};
