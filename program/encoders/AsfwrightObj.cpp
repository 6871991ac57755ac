#include "encoders/AsfwrightObj.h"

namespace {

// Has to stay equal to kAsfwrightClsid in the main window's template, which creates the control
// from its own copy of the id.
constexpr CLSID kClsid = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");

namespace dispid {
// The numbers belong to the component's interface, so they cannot be closed up or reordered; a
// changed value would reach a different member or none.
constexpr DISPID StartConversion = 1, StopConversion = 2, Progress = 3, Duration = 4, SourceFile = 5, OutputFile = 6,
                 ProfileIndex = 7, ProfileDescription = 8, ListAudioFormats = 9, ListCodecs = 10, ListProfiles = 11,
                 TimeElapsed = 12, StartTime = 15, EndTime = 16, CustomProfile = 17, Profile = 19, ProfileName = 20,
                 ProfileCount = 22;
}  // namespace dispid

constexpr EncoderJobDispids kJobDispids{dispid::StopConversion, dispid::Progress,   dispid::Duration,
                                        dispid::SourceFile,     dispid::OutputFile, dispid::TimeElapsed,
                                        dispid::StartTime,      dispid::EndTime};

}  // namespace

IMPLEMENT_DYNCREATE(CAsfwrightObj, CEncoderControl)

CAsfwrightObj::CAsfwrightObj() : CEncoderControl(kClsid, kJobDispids) {}

const CLSID& CAsfwrightObj::GetClsid()
{
    return kClsid;
}

void CAsfwrightObj::StartConversion()
{
    InvokeMethod(dispid::StartConversion);
}

void CAsfwrightObj::SetProfileIndex(LONG index)
{
    PutProp(dispid::ProfileIndex, index);
}

std::string CAsfwrightObj::GetProfileDescription(LONG index)
{
    return GetProp<std::string>(dispid::ProfileDescription, index);
}

void CAsfwrightObj::ListAudioFormats(LONG kind, const std::string& codecId)
{
    InvokeMethod(dispid::ListAudioFormats, kind, codecId);
}

void CAsfwrightObj::ListCodecs(LONG kind)
{
    InvokeMethod(dispid::ListCodecs, kind);
}

void CAsfwrightObj::ListProfiles()
{
    InvokeMethod(dispid::ListProfiles);
}

void CAsfwrightObj::SetCustomProfile(IDispatch* profile)
{
    PutProp(dispid::CustomProfile, profile);
}

ComPtr<IDispatch> CAsfwrightObj::GetProfile(LONG index)
{
    return GetProp<ComPtr<IDispatch>>(dispid::Profile, index);
}

std::string CAsfwrightObj::GetProfileName(LONG index)
{
    return GetProp<std::string>(dispid::ProfileName, index);
}

LONG CAsfwrightObj::GetProfileCount()
{
    return GetProp<LONG>(dispid::ProfileCount);
}
