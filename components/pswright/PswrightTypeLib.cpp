// The type library PSWRIGHTLib: the tables that drive IDispatch, registration and
// LoadRegTypeLib. Everything here is immutable static data of the module; the tables are
// defined in dependency order so the resource registered at load sees them complete.
#include "PswrightObj.h"
#include "com/typelib.h"

namespace {

// Serves as display name for both the coclass and the library, so an edit here changes the two
// together.
constexpr const char* kDisplayName = "Pswright MPEG Encoder";

// The callbacks in kIPswrightObj receive the object as void* and get back to the class here. A
// static_cast from void* adjusts nothing, so the pointer has to have been made from a
// PswrightObj*; one made from a base class pointer could hold a different address.
PswrightObj* Obj(void* self)
{
    return static_cast<PswrightObj*>(self);
}

// clang-format off
const InterfaceInfo kIPswrightObj{
    IPswrightObj::iid,
    "IPswrightObj",
    "IPswrightObj Interface",
    false,
    {
        {1, "AudioBitrate", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property AudioBitrate",
         [](void* s, DispArgs& a) { return Obj(s)->put_AudioBitrate(a[0].lVal); }},
        {2, "Multiplex", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BOOL}}, "property Multiplex",
         [](void* s, DispArgs& a) { return Obj(s)->put_Multiplex(a[0].boolVal); }},
        {3, "Duration", DispKind::PropGet, VT_R8, {}, "property Duration",
         [](void* s, DispArgs& a) { return Obj(s)->get_Duration(&a.result.dblVal); }},
        {6, "ProbeSourceFile", DispKind::Method, VT_EMPTY,
         {{"Path", VT_BSTR},
          {"FrameRate", VT_R8, ParamDir::Out},
          {"Duration", VT_R8, ParamDir::Out},
          {"Ok", VT_BOOL, ParamDir::Out},
          {"HasAudio", VT_BOOL, ParamDir::Out},
          {"Width", VT_I4, ParamDir::Out},
          {"Height", VT_I4, ParamDir::Out},
          {"Bitrate", VT_I4, ParamDir::Out},
          {"Description", VT_BSTR, ParamDir::InOut}},
         "method ProbeSourceFile",
         [](void* s, DispArgs& a) {
             // Arguments are indexed by their place in the parameter list above: Width is the
             // sixth entry, so it is a[5]. The member picked must agree with the declared type
             // (VT_R8 with dblVal, VT_BOOL with boolVal, VT_I4 with lVal); two entries of one
             // type, such as FrameRate and Duration, can be swapped without a compile error. The
             // Out and InOut entries go as addresses, so the method writes its results straight
             // into the argument slots.
             return Obj(s)->ProbeSourceFile(a[0].bstrVal, &a[1].dblVal, &a[2].dblVal, &a[3].boolVal, &a[4].boolVal,
                                            &a[5].lVal, &a[6].lVal, &a[7].lVal, &a[8].bstrVal);
         }},
        {10, "OutputFile", DispKind::PropGet, VT_BSTR, {}, "property OutputFile",
         [](void* s, DispArgs& a) { return Obj(s)->get_OutputFile(&a.result.bstrVal); }},
        {10, "OutputFile", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property OutputFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputFile(a[0].bstrVal); }},
        {11, "OutputFrameRate", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property OutputFrameRate",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputFrameRate(a[0].dblVal); }},
        {12, "OutputHeight", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property OutputHeight",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputHeight(a[0].lVal); }},
        {13, "Quality", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property Quality",
         [](void* s, DispArgs& a) { return Obj(s)->put_Quality(a[0].lVal); }},
        {14, "TargetType", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property TargetType",
         [](void* s, DispArgs& a) { return Obj(s)->put_TargetType(a[0].lVal); }},
        {15, "OutputWidth", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property OutputWidth",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputWidth(a[0].lVal); }},
        {17, "Progress", DispKind::PropGet, VT_R8, {}, "property Progress",
         [](void* s, DispArgs& a) { return Obj(s)->get_Progress(&a.result.dblVal); }},
        {18, "AlternateMode", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BOOL}}, "property AlternateMode",
         [](void* s, DispArgs& a) { return Obj(s)->put_AlternateMode(a[0].boolVal); }},
        {20, "SourceFile", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property SourceFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_SourceFile(a[0].bstrVal); }},
        {21, "StartConversion", DispKind::Method, VT_BOOL, {}, "method StartConversion",
         [](void* s, DispArgs& a) { return Obj(s)->StartConversion(&a.result.boolVal); }},
        {22, "StartTime", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property StartTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_StartTime(a[0].dblVal); }},
        {23, "EndTime", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "property EndTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_EndTime(a[0].dblVal); }},
        {24, "StopConversion", DispKind::Method, VT_EMPTY, {}, "method StopConversion",
         [](void* s, DispArgs&) { return Obj(s)->StopConversion(); }},
        {25, "TimeElapsed", DispKind::PropGet, VT_R8, {}, "property TimeElapsed",
         [](void* s, DispArgs& a) { return Obj(s)->get_TimeElapsed(&a.result.dblVal); }},
        {26, "VariableBitrate", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_BOOL}}, "property VariableBitrate",
         [](void* s, DispArgs& a) { return Obj(s)->put_VariableBitrate(a[0].boolVal); }},
        {27, "VideoBitrate", DispKind::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property VideoBitrate",
         [](void* s, DispArgs& a) { return Obj(s)->put_VideoBitrate(a[0].lVal); }},
    }};

// These rows end after the description and give no callback, so the table describes the events but
// holds nothing to call. The ids are the DISPID_PSW_ constants, not literals as in kIPswrightObj.
const InterfaceInfo kIPswrightObjEvents{
    DIID__IPswrightObjEvents,
    "_IPswrightObjEvents",
    "_IPswrightObjEvents Interface",
    true,
    {
        {DISPID_PSW_ABOUTTORUN, "AboutToRun", DispKind::Method, VT_EMPTY, {}, "method AboutToRun"},
        {DISPID_PSW_COMPLETE, "Complete", DispKind::Method, VT_EMPTY, {}, "method Complete"},
        {DISPID_PSW_STATUSMESSAGE, "StatusMessage", DispKind::Method, VT_EMPTY,
         {{"StatusNumber", VT_I4}, {"StatusText", VT_BSTR}}, "method StatusMessage"},
        {DISPID_PSW_ERROR, "Error", DispKind::Method, VT_EMPTY, {{"ErrorNumber", VT_I4}, {"ErrorMessage", VT_BSTR}},
         "method Error"},
    }};

// Both interface tables go in by address, once in a field of their own and once in the closing
// list, so a change to one place needs the same change in the other.
const CoClassInfo kPswright{
    CLSID_Pswright, "Pswright", kDisplayName, &kIPswrightObj, &kIPswrightObjEvents,
    {&kIPswrightObj, &kIPswrightObjEvents}};

// Points to the same tables as kPswright, so the library and the class cannot describe an
// interface differently. A new interface or class joins the library only when its address is added
// here.
const TypeLibInfo kPswrightLib{
    LIBID_PSWRIGHTLib, "PSWRIGHTLib", kDisplayName, 1, 0, 0x409, {&kIPswrightObj, &kIPswrightObjEvents},
    {&kPswright}};

// clang-format on

const TypeLibResource kTypeLibResource(&kPswrightLib);

}  // namespace

// An id is not an index into this table: ProbeSourceFile has id 6 but is the fourth row. Nor is it
// unique, since id 10 is OutputFile twice, once as PropGet and once as PropPut, so a lookup needs
// the kind as well as the id.
const InterfaceInfo& PswrightObj::DispatchTable()
{
    return kIPswrightObj;
}

// Hands out the very object kTypeLibResource was built with. It is static, so it stays valid while
// the module is loaded and the caller must not free it.
const TypeLibInfo* PswrightObj::TypeLibrary()
{
    return &kPswrightLib;
}

const CoClassInfo& PswrightObj::ClassInfo()
{
    return kPswright;
}
