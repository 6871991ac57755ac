/*
 * Each member turns one property of the profile object into a single dispatch put or get through
 * DispatchCall, and the driver caches no value. The numbers in dispid belong to that object's
 * interface, so changing one here would address a different member or none.
 */
#include "encoders/WmvProfileDriver.h"

#include "encoders/DispatchCall.h"

namespace {
namespace dispid {
constexpr DISPID KeyFrameInterval = 2, VideoQuality = 3, VideoFrameRate = 7, VideoCodecId = 8, AudioCodecId = 9,
                 AudioFormat = 10, Unlisted = 13;
}  // namespace dispid
}  // namespace

void IWmvProfile::SetKeyFrameInterval(LONG interval)
{
    DispatchCall(GetDispatch(), dispid::KeyFrameInterval, DISPATCH_PROPERTYPUT, interval);
}

void IWmvProfile::SetVideoQuality(LONG percent)
{
    DispatchCall(GetDispatch(), dispid::VideoQuality, DISPATCH_PROPERTYPUT, percent);
}

void IWmvProfile::SetVideoFrameRate(double fps)
{
    DispatchCall(GetDispatch(), dispid::VideoFrameRate, DISPATCH_PROPERTYPUT, fps);
}

void IWmvProfile::SetVideoCodecId(const std::string& id)
{
    DispatchCall(GetDispatch(), dispid::VideoCodecId, DISPATCH_PROPERTYPUT, id);
}

void IWmvProfile::SetAudioCodecId(const std::string& id)
{
    DispatchCall(GetDispatch(), dispid::AudioCodecId, DISPATCH_PROPERTYPUT, id);
}

void IWmvProfile::SetAudioFormat(LONG index)
{
    DispatchCall(GetDispatch(), dispid::AudioFormat, DISPATCH_PROPERTYPUT, index);
}

BOOL IWmvProfile::GetUnlisted()
{
    // Reading the answer as bool and mapping it gives callers exactly 1 or 0, so a comparison with
    // TRUE holds.
    return DispatchCall<bool>(GetDispatch(), dispid::Unlisted, DISPATCH_PROPERTYGET) ? TRUE : FALSE;
}
