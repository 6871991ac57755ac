// The component's own dual interfaces, in slot order, and the private interface through
// which the control points a new codec object at a catalogue entry.
//
// Ownership: an interface returned through an out-pointer is one reference the caller
// releases; strings are returned as new copies the caller owns.
// Threads: apartment thread of the object (both classes are apartment-threaded).
#pragma once

#include <memory>

#include "com/bstr.h"
#include "com/dispatch.h"
#include "component/identities.h"

struct IAVICodec : IDispatch {
    static constexpr GUID iid = IID_IAVICodec;
    virtual HRESULT get_Guid(BSTR* pVal) = 0;
    virtual HRESULT put_Guid(const BSTR& newVal) = 0;
    virtual HRESULT get_CodecName(BSTR* pVal) = 0;
    virtual HRESULT put_CodecName(const BSTR& newVal) = 0;
    virtual HRESULT get_FormatCount(LONG* pVal) = 0;
    virtual HRESULT put_FormatCount(LONG newVal) = 0;
    virtual HRESULT get_Ident(BSTR* pVal) = 0;
    virtual HRESULT put_Ident(const BSTR& newVal) = 0;
    virtual HRESULT get_BestFormat(LONG* pVal) = 0;
    virtual HRESULT put_BestFormat(LONG newVal) = 0;
    virtual HRESULT GetFormat(LONG Index, LONG* Bitrate, LONG* Channels, LONG* Samples, BSTR* Description) = 0;
    virtual HRESULT get_HasConfigPage(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_HasAboutPage(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_CurrentFormat(LONG* pVal) = 0;
    virtual HRESULT put_CurrentFormat(LONG newVal) = 0;
};

struct IRiffwrightObj : IDispatch {
    static constexpr GUID iid = IID_IRiffwrightObj;
    virtual HRESULT StopConversion() = 0;
    virtual HRESULT StartConversion() = 0;
    virtual HRESULT get_CurrentAudioCodec(IAVICodec** pVal) = 0;
    virtual HRESULT put_CurrentAudioCodec(IAVICodec* newVal) = 0;
    virtual HRESULT ListAVICompressionCodecs(EnumMediaCategory category) = 0;
    virtual HRESULT ShowCodecAboutBox(LONG HwndParent, const BSTR& CodecGuid) = 0;
    virtual HRESULT ShowCodecConfigBox(LONG HwndParent, const BSTR& CodecGuid) = 0;
    virtual HRESULT get_SourceFile(BSTR* pVal) = 0;
    virtual HRESULT put_SourceFile(const BSTR& newVal) = 0;
    virtual HRESULT get_OutputFile(BSTR* pVal) = 0;
    virtual HRESULT put_OutputFile(const BSTR& newVal) = 0;
    virtual HRESULT get_OutputWidth(LONG* pVal) = 0;
    virtual HRESULT put_OutputWidth(LONG newVal) = 0;
    virtual HRESULT get_OutputHeight(LONG* pVal) = 0;
    virtual HRESULT put_OutputHeight(LONG newVal) = 0;
    virtual HRESULT get_OutputFPS(double* pVal) = 0;
    virtual HRESULT put_OutputFPS(double newVal) = 0;
    virtual HRESULT get_TimeElapsed(double* pVal) = 0;
    virtual HRESULT get_EstTimeRemaining(double* pVal) = 0;
    virtual HRESULT get_EncodeFramerate(LONG* pVal) = 0;
    virtual HRESULT get_StartTime(double* pVal) = 0;
    virtual HRESULT put_StartTime(double newVal) = 0;
    virtual HRESULT get_EndTime(double* pVal) = 0;
    virtual HRESULT put_EndTime(double newVal) = 0;
    virtual HRESULT FindSpecialCodec(const BSTR& Name, BSTR* pstrResult) = 0;
    virtual HRESULT get_CodecCount(EnumMediaCategory category, LONG* pVal) = 0;
    virtual HRESULT get_AudioCodec(LONG Index, IAVICodec** pVal) = 0;
    virtual HRESULT get_VideoCodec(LONG Index, IAVICodec** pVal) = 0;
    virtual HRESULT get_CurrentVideoCodecGuid(BSTR* pVal) = 0;
    virtual HRESULT put_CurrentVideoCodecGuid(const BSTR& newVal) = 0;
    virtual HRESULT get_CurrentAudioCodecGuid(BSTR* pVal) = 0;
    virtual HRESULT put_CurrentAudioCodecGuid(const BSTR& newVal) = 0;
    virtual HRESULT get_CurrentVideoCodec(IAVICodec** pVal) = 0;
    virtual HRESULT put_CurrentVideoCodec(IAVICodec* newVal) = 0;
    virtual HRESULT get_Duration(double* pVal) = 0;
    virtual HRESULT get_Progress(double* pVal) = 0;
};

struct CodecEntry;

// Private to this module (not in the type library): a codec object made by class id is
// pointed at its entry through it. The object keeps a weak reference, so a view that outlives
// its control answers like a view of no entry instead of reading freed memory.
struct IAVICodecBinding : IUnknown {
    static constexpr GUID iid = MakeGuid("{C44091B1-9283-4D76-9C79-F8E8D5D47D23}");
    virtual void BindEntry(std::weak_ptr<CodecEntry> entry) = 0;
};
