/*
 * Maps the MPEG and disc wrapper onto one InvokeHelper call per method, with the settings held by
 * the hosted control rather than by the wrapper. StartConversion takes no arguments, so the file
 * names, sizes, bitrates and target type for a run must be put first. ProbeSourceFile differs from
 * the rest: it returns several values through by-reference arguments and then converts two of them
 * for the caller's struct.
 */
#include "encoders/PswrightObj.h"

namespace {

// Has to stay equal to kPswrightClsid in the main window's template, where the control is created
// from a second copy of the id.
constexpr CLSID kClsid = MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}");

namespace dispid {
// Fixed by the component's interface, including the gaps; the names may change freely, the numbers
// may not.
constexpr DISPID AudioBitrate = 1, Multiplex = 2, Duration = 3, ProbeSourceFile = 6, OutputFile = 10,
                 OutputFrameRate = 11, OutputHeight = 12, Quality = 13, TargetType = 14, OutputWidth = 15,
                 Progress = 17, AlternateMode = 18, SourceFile = 20, StartConversion = 21, StartTime = 22, EndTime = 23,
                 StopConversion = 24, TimeElapsed = 25, VariableBitrate = 26, VideoBitrate = 27;
}  // namespace dispid

}  // namespace

IMPLEMENT_DYNCREATE(CPswrightObj, CControlWrapper)

const CLSID& CPswrightObj::GetClsid()
{
    return kClsid;
}

BOOL CPswrightObj::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEncoderControl(GetClsid(), windowName, style, rect, parent, id);
}

void CPswrightObj::SetAudioBitrate(LONG kbps)
{
    InvokeHelper(dispid::AudioBitrate, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, kbps);
}

void CPswrightObj::SetMultiplex(BOOL multiplex)
{
    // BOOL is a plain integer type. The comparison yields a C++ bool, so any nonzero value, such
    // as 2, goes out as true and the argument is built from a boolean to match VTS_BOOL.
    InvokeHelper(dispid::Multiplex, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BOOL, multiplex != FALSE);
}

double CPswrightObj::GetDuration()
{
    double result = 0;
    InvokeHelper(dispid::Duration, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

// Sends the path and receives eight values through pointers, with no return value. The descriptor
// lists the path and then the eight targets in the order of the arguments, so a field added or
// moved must change in both places. The pointers refer to `probe` and to locals, which outlive the
// call.
void CPswrightObj::ProbeSourceFile(const std::string& path, PswrightProbe& probe)
{
    // VTS_PBOOL stands for a pointer to the 16-bit VARIANT_BOOL, while the struct holds 32-bit
    // BOOLs, so the two flags need locals of the right size.
    VARIANT_BOOL ok = VARIANT_FALSE;
    VARIANT_BOOL hasAudio = VARIANT_FALSE;
    InvokeHelper(dispid::ProbeSourceFile, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 VTS_BSTR VTS_PR8 VTS_PR8 VTS_PBOOL VTS_PBOOL VTS_PI4 VTS_PI4 VTS_PI4 VTS_PBSTR, path, &probe.frameRate,
                 &probe.duration, &ok, &hasAudio, &probe.width, &probe.height, &probe.bitrate, &probe.description);
    // VARIANT_TRUE is -1; comparing with VARIANT_FALSE turns it into 1. If the call throws, these
    // lines are skipped and both flags keep the values the caller passed in.
    probe.ok = ok != VARIANT_FALSE;
    probe.hasAudio = hasAudio != VARIANT_FALSE;
}

// Reads the name back from the control; the AVI and WMV wrappers can only set theirs.
std::string CPswrightObj::GetOutputFile()
{
    std::string result;
    InvokeHelper(dispid::OutputFile, DISPATCH_PROPERTYGET, VT_BSTR, &result, VTS_NONE);
    return result;
}

void CPswrightObj::SetOutputFile(const std::string& path)
{
    InvokeHelper(dispid::OutputFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

void CPswrightObj::SetOutputFrameRate(double fps)
{
    InvokeHelper(dispid::OutputFrameRate, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, fps);
}

void CPswrightObj::SetOutputHeight(LONG height)
{
    InvokeHelper(dispid::OutputHeight, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, height);
}

void CPswrightObj::SetQuality(LONG percent)
{
    InvokeHelper(dispid::Quality, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, percent);
}

void CPswrightObj::SetTargetType(LONG type)
{
    InvokeHelper(dispid::TargetType, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, type);
}

void CPswrightObj::SetOutputWidth(LONG width)
{
    InvokeHelper(dispid::OutputWidth, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, width);
}

double CPswrightObj::GetProgress()
{
    double result = 0;
    InvokeHelper(dispid::Progress, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

void CPswrightObj::SetAlternateMode(BOOL alternate)
{
    InvokeHelper(dispid::AlternateMode, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BOOL, alternate != FALSE);
}

void CPswrightObj::SetSourceFile(const std::string& path)
{
    InvokeHelper(dispid::SourceFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

// Unlike the AVI and WMV wrappers, this one hands back a BOOL from the component, so a caller has
// two outcomes to handle besides success: a FALSE result and a thrown exception.
BOOL CPswrightObj::StartConversion()
{
    BOOL result = FALSE;
    InvokeHelper(dispid::StartConversion, DISPATCH_METHOD, VT_BOOL, &result, VTS_NONE);
    return result;
}

void CPswrightObj::SetStartTime(double seconds)
{
    InvokeHelper(dispid::StartTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

void CPswrightObj::SetEndTime(double seconds)
{
    InvokeHelper(dispid::EndTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

void CPswrightObj::StopConversion()
{
    InvokeHelper(dispid::StopConversion, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

double CPswrightObj::GetTimeElapsed()
{
    double result = 0;
    InvokeHelper(dispid::TimeElapsed, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

void CPswrightObj::SetVariableBitrate(BOOL variable)
{
    InvokeHelper(dispid::VariableBitrate, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BOOL, variable != FALSE);
}

void CPswrightObj::SetVideoBitrate(LONG kbps)
{
    InvokeHelper(dispid::VideoBitrate, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, kbps);
}
