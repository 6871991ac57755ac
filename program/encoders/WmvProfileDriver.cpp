/*
 * Writes the settings of one WMV profile object, and reads one flag, through late-bound calls of
 * COleDispatchDriver. Each setter acts on the object the driver was built with, so a
 * default-constructed driver has no profile to change.
 */
#include "encoders/WmvProfileDriver.h"

namespace {
namespace dispid {
// Numbers of the profile object's interface, separate from those of the control: 7 is the frame
// rate here and the profile index there.
constexpr DISPID KeyFrameInterval = 2, VideoQuality = 3, VideoFrameRate = 7, VideoCodecId = 8, AudioCodecId = 9,
                 AudioFormat = 10, Unlisted = 13;
}  // namespace dispid
}  // namespace

void IWmvProfile::SetKeyFrameInterval(LONG interval)
{
    InvokeHelper(dispid::KeyFrameInterval, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, interval);
}

void IWmvProfile::SetVideoQuality(LONG percent)
{
    InvokeHelper(dispid::VideoQuality, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, percent);
}

void IWmvProfile::SetVideoFrameRate(double fps)
{
    InvokeHelper(dispid::VideoFrameRate, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, fps);
}

void IWmvProfile::SetVideoCodecId(const std::string& id)
{
    InvokeHelper(dispid::VideoCodecId, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, id);
}

void IWmvProfile::SetAudioCodecId(const std::string& id)
{
    InvokeHelper(dispid::AudioCodecId, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, id);
}

// The format is chosen by number, while the codecs above are chosen by string id.
void IWmvProfile::SetAudioFormat(LONG index)
{
    InvokeHelper(dispid::AudioFormat, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, index);
}

BOOL IWmvProfile::GetUnlisted()
{
    BOOL result = FALSE;
    InvokeHelper(dispid::Unlisted, DISPATCH_PROPERTYGET, VT_BOOL, &result, VTS_NONE);
    return result;
}
