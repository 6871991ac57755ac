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

constexpr EncoderJobDispids kJobDispids{dispid::StopConversion, dispid::Progress,   dispid::Duration,
                                        dispid::SourceFile,     dispid::OutputFile, dispid::TimeElapsed,
                                        dispid::StartTime,      dispid::EndTime};

}  // namespace

IMPLEMENT_DYNCREATE(CPswrightObj, CEncoderControl)

CPswrightObj::CPswrightObj() : CEncoderControl(kClsid, kJobDispids) {}

const CLSID& CPswrightObj::GetClsid()
{
    return kClsid;
}

void CPswrightObj::SetAudioBitrate(LONG kbps)
{
    PutProp(dispid::AudioBitrate, kbps);
}

void CPswrightObj::SetMultiplex(BOOL multiplex)
{
    PutProp(dispid::Multiplex, multiplex != FALSE);
}

void CPswrightObj::ProbeSourceFile(const std::string& path, PswrightProbe& probe)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    VARIANT_BOOL hasAudio = VARIANT_FALSE;
    InvokeMethod(dispid::ProbeSourceFile, path, &probe.frameRate, &probe.duration, &ok, &hasAudio, &probe.width,
                 &probe.height, &probe.bitrate, &probe.description);
    probe.ok = ok != VARIANT_FALSE;
    probe.hasAudio = hasAudio != VARIANT_FALSE;
}

std::string CPswrightObj::GetOutputFile()
{
    return GetProp<std::string>(dispid::OutputFile);
}

void CPswrightObj::SetOutputFrameRate(double fps)
{
    PutProp(dispid::OutputFrameRate, fps);
}

void CPswrightObj::SetOutputHeight(LONG height)
{
    PutProp(dispid::OutputHeight, height);
}

void CPswrightObj::SetQuality(LONG percent)
{
    PutProp(dispid::Quality, percent);
}

void CPswrightObj::SetTargetType(LONG type)
{
    PutProp(dispid::TargetType, type);
}

void CPswrightObj::SetOutputWidth(LONG width)
{
    PutProp(dispid::OutputWidth, width);
}

void CPswrightObj::SetAlternateMode(BOOL alternate)
{
    PutProp(dispid::AlternateMode, alternate != FALSE);
}

BOOL CPswrightObj::StartConversion()
{
    return InvokeMethod<bool>(dispid::StartConversion) ? TRUE : FALSE;
}

void CPswrightObj::SetVariableBitrate(BOOL variable)
{
    PutProp(dispid::VariableBitrate, variable != FALSE);
}

void CPswrightObj::SetVideoBitrate(LONG kbps)
{
    PutProp(dispid::VideoBitrate, kbps);
}
