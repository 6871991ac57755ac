// The type library ASFWRIGHTLib: the tables that drive IDispatch, registration and
// LoadRegTypeLib. Everything here is immutable static data of the module; the tables are
// defined in dependency order so the resource registered at load sees them complete.
#include "AsfwrightObj.h"
#include "WmvProfile.h"
#include "com/typelib.h"

namespace {

// The coclass and the library both use this text, so changing it renames both.
constexpr const char* kDisplayName = "Asfwright WMV Encoder";

// Recovers the control from the untyped pointer the call functions below receive. A cast from
// void* adjusts nothing, so the caller must pass the address of the AsfwrightObj itself. The class
// has several bases, and the address of one of them need not equal that of the whole object;
// passing it would make the calls work on the wrong memory.
AsfwrightObj* Obj(void* self)
{
    return static_cast<AsfwrightObj*>(self);
}

// The same recovery for the profile table, with the same condition: self must have started as a
// WmvProfile*. The two helpers are not interchangeable, and the compiler cannot notice a table
// entry that uses the wrong one.
WmvProfile* Profile(void* self)
{
    return static_cast<WmvProfile*>(self);
}

// clang-format off
const InterfaceInfo kIWmvProfile{
    IWmvProfile::iid,
    "IWmvProfile",
    "IWmvProfile Interface",
    false,
    {
        {2, "KeyFrameInterval", DispKind::PropGet, VT_I4, {}, "property KeyFrameInterval",
         [](void* s, DispArgs& a) { return Profile(s)->get_KeyFrameInterval(&a.result.lVal); }},
        {2, "KeyFrameInterval", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property KeyFrameInterval",
         [](void* s, DispArgs& a) { return Profile(s)->put_KeyFrameInterval(a[0].lVal); }},
        {3, "VideoQuality", DispKind::PropGet, VT_I4, {}, "property VideoQuality",
         [](void* s, DispArgs& a) { return Profile(s)->get_VideoQuality(&a.result.lVal); }},
        {3, "VideoQuality", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property VideoQuality",
         [](void* s, DispArgs& a) { return Profile(s)->put_VideoQuality(a[0].lVal); }},
        {7, "VideoFrameRate", DispKind::PropGet, VT_R8, {}, "property VideoFrameRate",
         [](void* s, DispArgs& a) { return Profile(s)->get_VideoFrameRate(&a.result.dblVal); }},
        {7, "VideoFrameRate", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property VideoFrameRate",
         [](void* s, DispArgs& a) { return Profile(s)->put_VideoFrameRate(a[0].dblVal); }},
        {8, "VideoCodecId", DispKind::PropGet, VT_BSTR, {}, "property VideoCodecId",
         [](void* s, DispArgs& a) { return Profile(s)->get_VideoCodecId(&a.result.bstrVal); }},
        {8, "VideoCodecId", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property VideoCodecId",
         [](void* s, DispArgs& a) { return Profile(s)->put_VideoCodecId(a[0].bstrVal); }},
        {9, "AudioCodecId", DispKind::PropGet, VT_BSTR, {}, "property AudioCodecId",
         [](void* s, DispArgs& a) { return Profile(s)->get_AudioCodecId(&a.result.bstrVal); }},
        {9, "AudioCodecId", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property AudioCodecId",
         [](void* s, DispArgs& a) { return Profile(s)->put_AudioCodecId(a[0].bstrVal); }},
        {10, "AudioFormat", DispKind::PropGet, VT_I4, {}, "property AudioFormat",
         [](void* s, DispArgs& a) { return Profile(s)->get_AudioFormat(&a.result.lVal); }},
        {10, "AudioFormat", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property AudioFormat",
         [](void* s, DispArgs& a) { return Profile(s)->put_AudioFormat(a[0].lVal); }},
        {13, "Unlisted", DispKind::PropGet, VT_BOOL, {}, "property Unlisted",
         [](void* s, DispArgs& a) { return Profile(s)->get_Unlisted(&a.result.boolVal); }},
    }};

// A host's call is matched by the number that opens each entry, not by its position, so the gaps
// (13, 14, 18 and 21) must stay gaps rather than be closed by renumbering. The type tags and the
// functions have to agree: a VT_I4 argument is read from lVal, VT_R8 from dblVal, VT_BSTR from
// bstrVal, and results follow the same pairing. Arguments are indexed in declared order, so in
// ListAudioFormats a[0] is Kind and a[1] is CodecId. SourceFile, OutputFile, ProfileIndex,
// StartTime, EndTime and CustomProfile have no PropGet entry and are write-only for hosts.
const InterfaceInfo kIAsfwrightObj{
    IAsfwrightObj::iid,
    "IAsfwrightObj",
    "IAsfwrightObj Interface",
    false,
    {
        {1, "StartConversion", DispKind::Method, VT_EMPTY, {}, "method StartConversion",
         [](void* s, DispArgs&) { return Obj(s)->StartConversion(); }},
        {2, "StopConversion", DispKind::Method, VT_EMPTY, {}, "method StopConversion",
         [](void* s, DispArgs&) { return Obj(s)->StopConversion(); }},
        {3, "Progress", DispKind::PropGet, VT_R8, {}, "property Progress",
         [](void* s, DispArgs& a) { return Obj(s)->get_Progress(&a.result.dblVal); }},
        {4, "Duration", DispKind::PropGet, VT_R8, {}, "property Duration",
         [](void* s, DispArgs& a) { return Obj(s)->get_Duration(&a.result.dblVal); }},
        {5, "SourceFile", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property SourceFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_SourceFile(a[0].bstrVal); }},
        {6, "OutputFile", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property OutputFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputFile(a[0].bstrVal); }},
        {7, "ProfileIndex", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property ProfileIndex",
         [](void* s, DispArgs& a) { return Obj(s)->put_ProfileIndex(a[0].lVal); }},
        {8, "ProfileDescription", DispKind::PropGet, VT_BSTR, {{"Index", VT_I4}}, "property ProfileDescription",
         [](void* s, DispArgs& a) { return Obj(s)->get_ProfileDescription(a[0].lVal, &a.result.bstrVal); }},
        {9, "ListAudioFormats", DispKind::Method, VT_EMPTY, {{"Kind", VT_I4}, {"CodecId", VT_BSTR}},
         "method ListAudioFormats",
         [](void* s, DispArgs& a) { return Obj(s)->ListAudioFormats(a[0].lVal, a[1].bstrVal); }},
        {10, "ListCodecs", DispKind::Method, VT_EMPTY, {{"Kind", VT_I4}}, "method ListCodecs",
         [](void* s, DispArgs& a) { return Obj(s)->ListCodecs(a[0].lVal); }},
        {11, "ListProfiles", DispKind::Method, VT_EMPTY, {}, "method ListProfiles",
         [](void* s, DispArgs&) { return Obj(s)->ListProfiles(); }},
        {12, "TimeElapsed", DispKind::PropGet, VT_R8, {}, "property TimeElapsed",
         [](void* s, DispArgs& a) { return Obj(s)->get_TimeElapsed(&a.result.dblVal); }},
        {15, "StartTime", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property StartTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_StartTime(a[0].dblVal); }},
        {16, "EndTime", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property EndTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_EndTime(a[0].dblVal); }},
        {17, "CustomProfile", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_DISPATCH, ParamDir::In, "IWmvProfile"}},
         "property CustomProfile",
         [](void* s, DispArgs& a) { return Obj(s)->put_CustomProfile(a[0].pdispVal); }},
        {19, "Profile", DispKind::PropGet, VT_DISPATCH, {{"Index", VT_I4}}, "property Profile",
         [](void* s, DispArgs& a) { return Obj(s)->get_Profile(a[0].lVal, &a.result.pdispVal); }, "IWmvProfile"},
        {20, "ProfileName", DispKind::PropGet, VT_BSTR, {{"Index", VT_I4}}, "property ProfileName",
         [](void* s, DispArgs& a) { return Obj(s)->get_ProfileName(a[0].lVal, &a.result.bstrVal); }},
        {22, "ProfileCount", DispKind::PropGet, VT_I4, {}, "property ProfileCount",
         [](void* s, DispArgs& a) { return Obj(s)->get_ProfileCount(&a.result.lVal); }},
    }};

// These entries carry no call function because the direction is reversed: the host implements the
// methods and the control calls them. The numbers come from AsfwrightEventId and overlap those of
// IAsfwrightObj without conflict, since each interface numbers its own members. The parameter
// lists describe what a handler receives, so their order and types must match the arguments the
// control raises.
const InterfaceInfo kIAsfwrightObjEvents{
    DIID__IAsfwrightObjEvents,
    "_IAsfwrightObjEvents",
    "_IAsfwrightObjEvents Interface",
    true,
    {
        {DISPID_ASF_ABOUTTORUN, "AboutToRun", DispKind::Method, VT_EMPTY, {}, "method AboutToRun"},
        {DISPID_ASF_COMPLETE, "Complete", DispKind::Method, VT_EMPTY, {}, "method Complete"},
        {DISPID_ASF_ERROR, "Error", DispKind::Method, VT_EMPTY, {{"ErrorNumber", VT_I4}, {"ErrorMessage", VT_BSTR}},
         "method Error"},
        {DISPID_ASF_CODECFOUND, "CodecFound", DispKind::Method, VT_EMPTY,
         {{"Kind", VT_I4}, {"Name", VT_BSTR}, {"Identifier", VT_BSTR}}, "method CodecFound"},
        {DISPID_ASF_AUDIOFORMATFOUND, "AudioFormatFound", DispKind::Method, VT_EMPTY,
         {{"Index", VT_I4}, {"CodecId", VT_BSTR}, {"Bitrate", VT_I4}, {"Description", VT_BSTR}},
         "method AudioFormatFound"},
    }};

// Names the control's own interface and its event interface, then lists both again as the full
// set. IWmvProfile is absent because the control does not implement it; a host obtains profiles
// through the Profile property instead.
const CoClassInfo kAsfwright{
    CLSID_Asfwright, "Asfwright", kDisplayName, &kIAsfwrightObj, &kIAsfwrightObjEvents,
    {&kIAsfwrightObj, &kIAsfwrightObjEvents}};

// IWmvProfile has to be listed here although the coclass leaves it out, because the CustomProfile
// and Profile entries refer to it by name. Objects at namespace scope in one source file are
// initialised from top to bottom, so this definition must stay below the tables it points to and
// above kTypeLibResource, which takes its address.
const TypeLibInfo kAsfwrightLib{
    LIBID_ASFWRIGHTLib, "ASFWRIGHTLib", kDisplayName, 1, 0, 0x409,
    {&kIAsfwrightObj, &kIWmvProfile, &kIAsfwrightObjEvents}, {&kAsfwright}};

// clang-format on

const TypeLibResource kTypeLibResource(&kAsfwrightLib);

}  // namespace

// Defined in this file because the table sits in the unnamed namespace and cannot be named from
// another one. The reference stays good for the life of the module, but the contents are ready
// only once this file's statics are initialised.
const InterfaceInfo& AsfwrightObj::DispatchTable()
{
    return kIAsfwrightObj;
}

// Points at static data, so the caller must not free it.
const TypeLibInfo* AsfwrightObj::TypeLibrary()
{
    return &kAsfwrightLib;
}

// Describes the library's single coclass.
const CoClassInfo& AsfwrightObj::ClassInfo()
{
    return kAsfwright;
}

// The profile's counterpart of the control's table. Its entries cast with Profile(), so it may be
// used only with WmvProfile objects.
const InterfaceInfo& WmvProfile::DispatchTable()
{
    return kIWmvProfile;
}

// Profiles and the control share one library, so both classes return the same pointer.
const TypeLibInfo* WmvProfile::TypeLibrary()
{
    return &kAsfwrightLib;
}
