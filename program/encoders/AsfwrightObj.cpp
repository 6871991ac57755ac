/*
 * Turns each method of the WMV wrapper into one InvokeHelper call on the hosted control: property
 * puts for settings, property gets for state, method calls for commands and listings. Nothing is
 * cached in the wrapper, so a getter asks the component again each time. StartConversion carries
 * no arguments, so the source, output, profile and time range a run should use have to be put
 * before it. A profile can be given by index or as an object.
 */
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

}  // namespace

IMPLEMENT_DYNCREATE(CAsfwrightObj, CControlWrapper)

const CLSID& CAsfwrightObj::GetClsid()
{
    return kClsid;
}

BOOL CAsfwrightObj::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEncoderControl(GetClsid(), windowName, style, rect, parent, id);
}

void CAsfwrightObj::StartConversion()
{
    InvokeHelper(dispid::StartConversion, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

void CAsfwrightObj::StopConversion()
{
    InvokeHelper(dispid::StopConversion, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

double CAsfwrightObj::GetProgress()
{
    // A failed call throws, so 0 is not an error code; a caller cannot take it for one.
    double result = 0;
    InvokeHelper(dispid::Progress, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

double CAsfwrightObj::GetDuration()
{
    double result = 0;
    InvokeHelper(dispid::Duration, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

void CAsfwrightObj::SetSourceFile(const std::string& path)
{
    InvokeHelper(dispid::SourceFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

void CAsfwrightObj::SetOutputFile(const std::string& path)
{
    InvokeHelper(dispid::OutputFile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, path);
}

void CAsfwrightObj::SetProfileIndex(LONG index)
{
    InvokeHelper(dispid::ProfileIndex, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I4, index);
}

// An indexed property: the index travels as an argument of the property get, which is why a read
// has a parameter list here.
std::string CAsfwrightObj::GetProfileDescription(LONG index)
{
    std::string result;
    InvokeHelper(dispid::ProfileDescription, DISPATCH_PROPERTYGET, VT_BSTR, &result, VTS_I4, index);
    return result;
}

// The two VTS strings are adjacent literals that join into one descriptor, so their order must
// follow the arguments: kind first, then codecId.
void CAsfwrightObj::ListAudioFormats(LONG kind, const std::string& codecId)
{
    InvokeHelper(dispid::ListAudioFormats, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, kind, codecId);
}

void CAsfwrightObj::ListCodecs(LONG kind)
{
    InvokeHelper(dispid::ListCodecs, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, kind);
}

void CAsfwrightObj::ListProfiles()
{
    InvokeHelper(dispid::ListProfiles, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

double CAsfwrightObj::GetTimeElapsed()
{
    double result = 0;
    InvokeHelper(dispid::TimeElapsed, DISPATCH_PROPERTYGET, VT_R8, &result, VTS_NONE);
    return result;
}

void CAsfwrightObj::SetStartTime(double seconds)
{
    InvokeHelper(dispid::StartTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

void CAsfwrightObj::SetEndTime(double seconds)
{
    InvokeHelper(dispid::EndTime, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_R8, seconds);
}

// Passes the raw pointer without taking a reference here, so the caller has to hold its own until
// the call returns.
void CAsfwrightObj::SetCustomProfile(IDispatch* profile)
{
    InvokeHelper(dispid::CustomProfile, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_DISPATCH, profile);
}

ComPtr<IDispatch> CAsfwrightObj::GetProfile(LONG index)
{
    ComPtr<IDispatch> result;
    // The smart pointer's address receives the interface, so the reference that comes with the
    // result is owned by `result` and passes to the caller.
    InvokeHelper(dispid::Profile, DISPATCH_PROPERTYGET, VT_DISPATCH, result.ReleaseAndGetAddressOf(), VTS_I4, index);
    return result;
}

std::string CAsfwrightObj::GetProfileName(LONG index)
{
    std::string result;
    InvokeHelper(dispid::ProfileName, DISPATCH_PROPERTYGET, VT_BSTR, &result, VTS_I4, index);
    return result;
}

LONG CAsfwrightObj::GetProfileCount()
{
    LONG result = 0;
    InvokeHelper(dispid::ProfileCount, DISPATCH_PROPERTYGET, VT_I4, &result, VTS_NONE);
    return result;
}
