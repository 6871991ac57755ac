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

constexpr EncoderJobDispids kJobDispids{dispid::StopConversion, dispid::Progress,   dispid::Duration,
                                        dispid::SourceFile,     dispid::OutputFile, dispid::TimeElapsed,
                                        dispid::StartTime,      dispid::EndTime};

}  // namespace

IMPLEMENT_DYNCREATE(CRiffwrightObj, CEncoderControl)

CRiffwrightObj::CRiffwrightObj() : CEncoderControl(kClsid, kJobDispids) {}

const CLSID& CRiffwrightObj::GetClsid()
{
    return kClsid;
}

void CRiffwrightObj::StartConversion()
{
    InvokeMethod(dispid::StartConversion);
}

void CRiffwrightObj::SetCurrentAudioCodec(IDispatch* codec)
{
    PutProp(dispid::CurrentAudioCodec, codec);
}

void CRiffwrightObj::SetCurrentVideoCodec(IDispatch* codec)
{
    PutProp(dispid::CurrentVideoCodec, codec);
}

void CRiffwrightObj::ListAVICompressionCodecs(LONG category)
{
    InvokeMethod(dispid::ListAVICompressionCodecs, category);
}

void CRiffwrightObj::ShowCodecAboutBox(LONG hwndParent, const std::string& codecGuid)
{
    InvokeMethod(dispid::ShowCodecAboutBox, hwndParent, codecGuid);
}

void CRiffwrightObj::ShowCodecConfigBox(LONG hwndParent, const std::string& codecGuid)
{
    InvokeMethod(dispid::ShowCodecConfigBox, hwndParent, codecGuid);
}

void CRiffwrightObj::SetOutputWidth(LONG width)
{
    PutProp(dispid::OutputWidth, width);
}

void CRiffwrightObj::SetOutputHeight(LONG height)
{
    PutProp(dispid::OutputHeight, height);
}

void CRiffwrightObj::SetOutputFPS(double fps)
{
    PutProp(dispid::OutputFPS, fps);
}

LONG CRiffwrightObj::GetCodecCount(LONG category)
{
    return GetProp<LONG>(dispid::CodecCount, category);
}

ComPtr<IDispatch> CRiffwrightObj::GetAudioCodec(LONG index)
{
    return GetProp<ComPtr<IDispatch>>(dispid::AudioCodec, index);
}

ComPtr<IDispatch> CRiffwrightObj::GetVideoCodec(LONG index)
{
    return GetProp<ComPtr<IDispatch>>(dispid::VideoCodec, index);
}
