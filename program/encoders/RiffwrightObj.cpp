/*
 * Maps the AVI wrapper onto one InvokeHelper call per method, with all settings kept by the hosted
 * control. Codecs are counted per category, fetched by index as dispatch objects, and put back as
 * the current audio or video codec. StartConversion has no arguments, so files, codecs, frame
 * size, frame rate and time range have to be put before it. Progress and elapsed time are fresh
 * reads on each call.
 */
#include "encoders/RiffwrightObj.h"

namespace {

// Has to stay equal to kRiffwrightClsid in the main window's template; a change in one place alone
// would leave Create and the template asking for different components.
constexpr CLSID kClsid = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");

namespace dispid {
// The component defines these numbers, so a new member takes the id the component gives it, not
// the next free one.
constexpr DISPID StopConversion = 1, StartConversion = 2, CurrentAudioCodec = 3, CurrentVideoCodec = 4, Duration = 7,
                 Progress = 8, ListAVICompressionCodecs = 9, ShowCodecAboutBox = 10, ShowCodecConfigBox = 11,
                 SourceFile = 12, OutputFile = 13, OutputWidth = 14, OutputHeight = 15, OutputFPS = 16,
                 TimeElapsed = 17, StartTime = 20, EndTime = 21, CodecCount = 25, AudioCodec = 26, VideoCodec = 27;
}  // namespace dispid

}  // namespace

IMPLEMENT_DYNCREATE(CRiffwrightObj, CControlWrapper)

const CLSID& CRiffwrightObj::GetClsid()
{
    return kClsid;
}

BOOL CRiffwrightObj::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEncoderControl(GetClsid(), windowName, style, rect, parent, id);
}

void CRiffwrightObj::StopConversion()
{
    InvokeHelper(dispid::StopConversion, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

void CRiffwrightObj::StartConversion()
{
    InvokeHelper(dispid::StartConversion, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

// The codec goes out as a raw interface pointer, such as the one held by the result of
// GetAudioCodec. No reference is taken here, so the caller's must last through the call.
void CRiffwrightObj::SetCurrentAudioCodec(IDispatch* codec)
{
    InvokeHelper(dispid::CurrentAudioCodec, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_DISPATCH, codec);
}

void CRiffwrightObj::SetCurrentVideoCodec(IDispatch* codec)
{
    InvokeHelper(dispid::CurrentVideoCodec, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_DISPATCH, codec);
}

double CRiffwrightObj::GetDuration()
{
    double result = 0;
    InvokeHelper(dispid::Duration, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

double CRiffwrightObj::GetProgress()
{
    double result = 0;
    InvokeHelper(dispid::Progress, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

// `category` takes an EnumMediaCategory value, for example convCategoryVideo, which travels as 1.
// The method returns nothing itself; GetCodecCount is the call that yields a number for a
// category.
void CRiffwrightObj::ListAVICompressionCodecs(LONG category)
{
    InvokeHelper(dispid::ListAVICompressionCodecs, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, category);
}

// The window handle travels as a 32-bit integer because the descriptor says VTS_I4; Windows
// handles keep their meaning in 32 bits. The codec is named by a string here, not by an object as
// in SetCurrentVideoCodec.
void CRiffwrightObj::ShowCodecAboutBox(LONG hwndParent, const std::string& codecGuid)
{
    InvokeHelper(dispid::ShowCodecAboutBox, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, hwndParent, codecGuid);
}

void CRiffwrightObj::ShowCodecConfigBox(LONG hwndParent, const std::string& codecGuid)
{
    InvokeHelper(dispid::ShowCodecConfigBox, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, hwndParent,
                 codecGuid);
}

void CRiffwrightObj::SetSourceFile(const std::string& path)
{
    InvokeHelper(dispid::SourceFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

void CRiffwrightObj::SetOutputFile(const std::string& path)
{
    InvokeHelper(dispid::OutputFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

void CRiffwrightObj::SetOutputWidth(LONG width)
{
    InvokeHelper(dispid::OutputWidth, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, width);
}

void CRiffwrightObj::SetOutputHeight(LONG height)
{
    InvokeHelper(dispid::OutputHeight, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, height);
}

// Sent as a double, so a fractional rate such as 29.97 arrives unrounded, whereas width and height
// go out as integers.
void CRiffwrightObj::SetOutputFPS(double fps)
{
    InvokeHelper(dispid::OutputFPS, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, fps);
}

double CRiffwrightObj::GetTimeElapsed()
{
    double result = 0;
    InvokeHelper(dispid::TimeElapsed, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

void CRiffwrightObj::SetStartTime(double seconds)
{
    InvokeHelper(dispid::StartTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

void CRiffwrightObj::SetEndTime(double seconds)
{
    InvokeHelper(dispid::EndTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

// Audio and video have separate counts: convCategoryAudio sends 0 and convCategoryVideo sends 1. A
// count for one category says nothing about valid indexes in the other list.
LONG CRiffwrightObj::GetCodecCount(LONG category)
{
    LONG result = 0;
    InvokeHelper(dispid::CodecCount, DISPATCH_PROPERTYGET, VT_I4, &result, VTS_I4, category);
    return result;
}

ComPtr<IDispatch> CRiffwrightObj::GetAudioCodec(LONG index)
{
    ComPtr<IDispatch> result;
    // `result` starts empty and takes over the reference the call delivers, so no extra AddRef or
    // Release is needed here.
    InvokeHelper(dispid::AudioCodec, DISPATCH_PROPERTYGET, VT_DISPATCH, result.ReleaseAndGetAddressOf(), VTS_I4, index);
    return result;
}

ComPtr<IDispatch> CRiffwrightObj::GetVideoCodec(LONG index)
{
    ComPtr<IDispatch> result;
    InvokeHelper(dispid::VideoCodec, DISPATCH_PROPERTYGET, VT_DISPATCH, result.ReleaseAndGetAddressOf(), VTS_I4, index);
    return result;
}
