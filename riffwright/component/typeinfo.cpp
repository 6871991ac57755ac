/*
 * Describes the component's interfaces, events and classes in static tables and carries late-bound
 * calls to the objects. A row gives a member's DISPID, kind and types and, for the two implemented
 * interfaces, a thunk that takes the object as void*, casts it back, reads the arguments from
 * DispArgs and calls the C++ method; a property's value goes into the result variant. The class
 * and library tables point at the interface tables, and a resource object registers the library
 * under IDR_TYPELIB. The functions at the end return references to these same tables, so callers
 * share one description.
 */
#include "component/typeinfo.h"

#include "com/typelib.h"
#include "component/AVICodec.h"
#include "component/RiffwrightObj.h"

namespace {

using K = DispKind;
// The results of FindSpecialCodec and GetFormat are written only when there is one to give;
// otherwise the caller's variable keeps its value. Declared in/out so that a dispatch call
// behaves as a direct one.
constexpr ParamDir Out = ParamDir::Out;

// A cast from void* adjusts nothing, so self must have been a RiffwrightObj* when it became void*.
// A pointer to one of the object's base interfaces can have another address, and calls made
// through it would go astray.
RiffwrightObj* Obj(void* self)
{
    return static_cast<RiffwrightObj*>(self);
}
// The rule of Obj applies here too: the void* must stem from an AVICodec*, not from one of its
// interface pointers.
AVICodec* Codec(void* self)
{
    return static_cast<AVICodec*>(self);
}

// A dispatch argument declared as IAVICodec: null stays null; an object that is no codec
// cannot be passed.
HRESULT CodecArgument(const VARIANT& v, ComPtr<IAVICodec>* codec)
{
    // Returns success with *codec untouched. PutCodec starts with an empty pointer, so its setter
    // then receives nullptr.
    if (!v.pdispVal) return S_OK;
    // A dispatch argument only promises IDispatch, so the object itself is asked for IAVICodec.
    // Success adds a reference that the ComPtr holds; a failure is reported as a type mismatch,
    // whatever error the object gave.
    if (FAILED(v.pdispVal->QueryInterface(IID_IAVICodec, codec->ReleaseAndGetVoidAddressOf())))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

// The setter is a template argument, so the audio and the video property each get a plain function
// for their table row while sharing this body.
template <HRESULT (RiffwrightObj::*Put)(IAVICodec*)>
HRESULT PutCodec(void* self, DispArgs& a)
{
    ComPtr<IAVICodec> codec;
    HRESULT hr = CodecArgument(a[0], &codec);
    if (FAILED(hr)) return hr;
    // The local ComPtr drops its reference on return, so the pointer is only sure to be good
    // during the call. A setter that keeps the codec has to take a reference of its own.
    return (Obj(self)->*Put)(codec.Get());
}

// The result variant owns the reference the getter hands out.
template <HRESULT (RiffwrightObj::*Get)(IAVICodec**)>
HRESULT GetCodec(void* self, DispArgs& a)
{
    // Starts as null so that a getter which fails without writing leaves a null in the result
    // variant and not a stray pointer.
    IAVICodec* codec = nullptr;
    HRESULT hr = (Obj(self)->*Get)(&codec);
    a.result.pdispVal = codec;
    return hr;
}

// Variant of GetCodec for the indexed properties, where a[0] is Index. The number is passed on
// unchecked, so the getter decides what a bad index gives.
template <HRESULT (RiffwrightObj::*Get)(LONG, IAVICodec**)>
HRESULT GetCodecAt(void* self, DispArgs& a)
{
    IAVICodec* codec = nullptr;
    HRESULT hr = (Obj(self)->*Get)(a[0].lVal, &codec);
    // The getter's reference moves into the variant here. Releasing codec afterwards would leave
    // the variant pointing at an object it no longer holds, and an extra AddRef would leak it.
    a.result.pdispVal = codec;
    return hr;
}

// The enum's underlying type is LONG, so the cast is defined for any number a client sends.
// Nothing is range-checked: 0 is audio, 1 is video, and a 5 reaches the method as 5.
EnumMediaCategory Category(const VARIANT& v)
{
    return static_cast<EnumMediaCategory>(v.lVal);
}

// The tables read best as one row per member.
// clang-format off
const DispParam kCategory{"category", VT_I4, ParamDir::In, "EnumMediaCategory"};
// Shared by the put rows of both codec properties. CodecArgument reads pdispVal, so the type has
// to stay VT_DISPATCH.
const DispParam kCodecValue{"newVal", VT_DISPATCH, ParamDir::In, "IAVICodec"};

// Rows follow the slot order of IRiffwrightObj, not the DISPIDs, which is why 4, 7 and 8 come
// last. A getter and its setter share one DISPID and differ in kind, as both SourceFile rows do
// with 12. In a thunk a[0] is the first declared parameter, read through the variant member that
// fits its declared type: lVal for VT_I4, dblVal for VT_R8, bstrVal for VT_BSTR. Change type and
// thunk together. Clients may have DISPIDs compiled in, so existing numbers must stay as they are.
const InterfaceInfo g_riffwrightObj{
    IID_IRiffwrightObj,
    "IRiffwrightObj",
    "IRiffwrightObj Interface",
    false,
    {
        {1, "StopConversion", K::Method, VT_EMPTY, {}, "Methode StopConversion",
         [](void* s, DispArgs&) { return Obj(s)->StopConversion(); }},
        {2, "StartConversion", K::Method, VT_EMPTY, {}, "Methode StartConversion",
         [](void* s, DispArgs&) { return Obj(s)->StartConversion(); }},
        {3, "CurrentAudioCodec", K::PropGet, VT_DISPATCH, {}, "Eigenschaft CurrentAudioCodec",
         GetCodec<&RiffwrightObj::get_CurrentAudioCodec>, "IAVICodec"},
        {3, "CurrentAudioCodec", K::PropPut, VT_EMPTY, {kCodecValue}, "Eigenschaft CurrentAudioCodec",
         PutCodec<&RiffwrightObj::put_CurrentAudioCodec>},
        {9, "ListAVICompressionCodecs", K::Method, VT_EMPTY, {kCategory}, "Methode ListAVICompressionCodecs",
         [](void* s, DispArgs& a) { return Obj(s)->ListAVICompressionCodecs(Category(a[0])); }},
        {10, "ShowCodecAboutBox", K::Method, VT_EMPTY, {{"HwndParent", VT_I4}, {"CodecGuid", VT_BSTR}},
         "Methode ShowCodecAboutBox",
         [](void* s, DispArgs& a) { return Obj(s)->ShowCodecAboutBox(a[0].lVal, a[1].bstrVal); }},
        {11, "ShowCodecConfigBox", K::Method, VT_EMPTY, {{"HwndParent", VT_I4}, {"CodecGuid", VT_BSTR}},
         "Methode ShowCodecConfigBox",
         [](void* s, DispArgs& a) { return Obj(s)->ShowCodecConfigBox(a[0].lVal, a[1].bstrVal); }},
        {12, "SourceFile", K::PropGet, VT_BSTR, {}, "Eigenschaft SourceFile",
         [](void* s, DispArgs& a) { return Obj(s)->get_SourceFile(&a.result.bstrVal); }},
        {12, "SourceFile", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "Eigenschaft SourceFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_SourceFile(a[0].bstrVal); }},
        {13, "OutputFile", K::PropGet, VT_BSTR, {}, "Eigenschaft OutputFile",
         [](void* s, DispArgs& a) { return Obj(s)->get_OutputFile(&a.result.bstrVal); }},
        {13, "OutputFile", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "Eigenschaft OutputFile",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputFile(a[0].bstrVal); }},
        {14, "OutputWidth", K::PropGet, VT_I4, {}, "Eigenschaft OutputWidth",
         [](void* s, DispArgs& a) { return Obj(s)->get_OutputWidth(&a.result.lVal); }},
        {14, "OutputWidth", K::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "Eigenschaft OutputWidth",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputWidth(a[0].lVal); }},
        {15, "OutputHeight", K::PropGet, VT_I4, {}, "Eigenschaft OutputHeight",
         [](void* s, DispArgs& a) { return Obj(s)->get_OutputHeight(&a.result.lVal); }},
        {15, "OutputHeight", K::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "Eigenschaft OutputHeight",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputHeight(a[0].lVal); }},
        {16, "OutputFPS", K::PropGet, VT_R8, {}, "Eigenschaft OutputFPS",
         [](void* s, DispArgs& a) { return Obj(s)->get_OutputFPS(&a.result.dblVal); }},
        {16, "OutputFPS", K::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "Eigenschaft OutputFPS",
         [](void* s, DispArgs& a) { return Obj(s)->put_OutputFPS(a[0].dblVal); }},
        {17, "TimeElapsed", K::PropGet, VT_R8, {}, "Eigenschaft TimeElapsed",
         [](void* s, DispArgs& a) { return Obj(s)->get_TimeElapsed(&a.result.dblVal); }},
        {18, "EstTimeRemaining", K::PropGet, VT_R8, {}, "Eigenschaft EstTimeRemaining",
         [](void* s, DispArgs& a) { return Obj(s)->get_EstTimeRemaining(&a.result.dblVal); }},
        {19, "EncodeFramerate", K::PropGet, VT_I4, {}, "Eigenschaft EncodeFramerate",
         [](void* s, DispArgs& a) { return Obj(s)->get_EncodeFramerate(&a.result.lVal); }},
        {20, "StartTime", K::PropGet, VT_R8, {}, "Eigenschaft StartTime",
         [](void* s, DispArgs& a) { return Obj(s)->get_StartTime(&a.result.dblVal); }},
        {20, "StartTime", K::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "Eigenschaft StartTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_StartTime(a[0].dblVal); }},
        {21, "EndTime", K::PropGet, VT_R8, {}, "Eigenschaft EndTime",
         [](void* s, DispArgs& a) { return Obj(s)->get_EndTime(&a.result.dblVal); }},
        {21, "EndTime", K::PropPut, VT_EMPTY, {{"newVal", VT_R8}}, "Eigenschaft EndTime",
         [](void* s, DispArgs& a) { return Obj(s)->put_EndTime(a[0].dblVal); }},
        {24, "FindSpecialCodec", K::Method, VT_EMPTY, {{"Name", VT_BSTR}, {"pstrResult", VT_BSTR, Out}},
         "method FindSpecialCodec",
         [](void* s, DispArgs& a) { return Obj(s)->FindSpecialCodec(a[0].bstrVal, &a[1].bstrVal); }},
        {25, "CodecCount", K::PropGet, VT_I4, {kCategory}, "property CodecCount",
         [](void* s, DispArgs& a) { return Obj(s)->get_CodecCount(Category(a[0]), &a.result.lVal); }},
        {26, "AudioCodec", K::PropGet, VT_DISPATCH, {{"Index", VT_I4}}, "property AudioCodec",
         GetCodecAt<&RiffwrightObj::get_AudioCodec>, "IAVICodec"},
        {27, "VideoCodec", K::PropGet, VT_DISPATCH, {{"Index", VT_I4}}, "property VideoCodec",
         GetCodecAt<&RiffwrightObj::get_VideoCodec>, "IAVICodec"},
        {28, "CurrentVideoCodecGuid", K::PropGet, VT_BSTR, {}, "property CurrentVideoCodecGuid",
         [](void* s, DispArgs& a) { return Obj(s)->get_CurrentVideoCodecGuid(&a.result.bstrVal); }},
        {28, "CurrentVideoCodecGuid", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property CurrentVideoCodecGuid",
         [](void* s, DispArgs& a) { return Obj(s)->put_CurrentVideoCodecGuid(a[0].bstrVal); }},
        {29, "CurrentAudioCodecGuid", K::PropGet, VT_BSTR, {}, "property CurrentAudioCodecGuid",
         [](void* s, DispArgs& a) { return Obj(s)->get_CurrentAudioCodecGuid(&a.result.bstrVal); }},
        {29, "CurrentAudioCodecGuid", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property CurrentAudioCodecGuid",
         [](void* s, DispArgs& a) { return Obj(s)->put_CurrentAudioCodecGuid(a[0].bstrVal); }},
        {4, "CurrentVideoCodec", K::PropGet, VT_DISPATCH, {}, "Eigenschaft CurrentVideoCodec",
         GetCodec<&RiffwrightObj::get_CurrentVideoCodec>, "IAVICodec"},
        {4, "CurrentVideoCodec", K::PropPut, VT_EMPTY, {kCodecValue}, "Eigenschaft CurrentVideoCodec",
         PutCodec<&RiffwrightObj::put_CurrentVideoCodec>},
        {7, "Duration", K::PropGet, VT_R8, {}, "Eigenschaft Duration",
         [](void* s, DispArgs& a) { return Obj(s)->get_Duration(&a.result.dblVal); }},
        {8, "Progress", K::PropGet, VT_R8, {}, "Eigenschaft Progress",
         [](void* s, DispArgs& a) { return Obj(s)->get_Progress(&a.result.dblVal); }},
    },
};

// DISPIDs are counted separately for each interface: 1 is Guid here but StopConversion on the
// control. The thunks cast to AVICodec, so they must not be run on a control object. HasConfigPage
// and HasAboutPage have no put row and are therefore read-only to dispatch clients.
const InterfaceInfo g_avicodec{
    IID_IAVICodec,
    "IAVICodec",
    "IAVICodec Interface",
    false,
    {
        {1, "Guid", K::PropGet, VT_BSTR, {}, "property Guid",
         [](void* s, DispArgs& a) { return Codec(s)->get_Guid(&a.result.bstrVal); }},
        {1, "Guid", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property Guid",
         [](void* s, DispArgs& a) { return Codec(s)->put_Guid(a[0].bstrVal); }},
        {2, "CodecName", K::PropGet, VT_BSTR, {}, "property CodecName",
         [](void* s, DispArgs& a) { return Codec(s)->get_CodecName(&a.result.bstrVal); }},
        {2, "CodecName", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property CodecName",
         [](void* s, DispArgs& a) { return Codec(s)->put_CodecName(a[0].bstrVal); }},
        {3, "FormatCount", K::PropGet, VT_I4, {}, "property FormatCount",
         [](void* s, DispArgs& a) { return Codec(s)->get_FormatCount(&a.result.lVal); }},
        {3, "FormatCount", K::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property FormatCount",
         [](void* s, DispArgs& a) { return Codec(s)->put_FormatCount(a[0].lVal); }},
        {4, "Ident", K::PropGet, VT_BSTR, {}, "property Ident",
         [](void* s, DispArgs& a) { return Codec(s)->get_Ident(&a.result.bstrVal); }},
        {4, "Ident", K::PropPut, VT_EMPTY, {{"newVal", VT_BSTR}}, "property Ident",
         [](void* s, DispArgs& a) { return Codec(s)->put_Ident(a[0].bstrVal); }},
        {5, "BestFormat", K::PropGet, VT_I4, {}, "property BestFormat",
         [](void* s, DispArgs& a) { return Codec(s)->get_BestFormat(&a.result.lVal); }},
        {5, "BestFormat", K::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property BestFormat",
         [](void* s, DispArgs& a) { return Codec(s)->put_BestFormat(a[0].lVal); }},
        {6, "GetFormat", K::Method, VT_EMPTY,
         {{"Index", VT_I4}, {"Bitrate", VT_I4, Out}, {"Channels", VT_I4, Out}, {"Samples", VT_I4, Out},
          {"Description", VT_BSTR, Out}},
         "method GetFormat",
         [](void* s, DispArgs& a) {
             // The codec writes its results straight into the argument slots, so position is what
             // ties them to their names: a[1] is Bitrate, a[2] Channels, a[3] Samples. All three
             // are LONG, and swapping two of them would still compile.
             return Codec(s)->GetFormat(a[0].lVal, &a[1].lVal, &a[2].lVal, &a[3].lVal, &a[4].bstrVal);
         }},
        {7, "HasConfigPage", K::PropGet, VT_BOOL, {}, "property HasConfigPage",
         [](void* s, DispArgs& a) { return Codec(s)->get_HasConfigPage(&a.result.boolVal); }},
        {8, "HasAboutPage", K::PropGet, VT_BOOL, {}, "property HasAboutPage",
         [](void* s, DispArgs& a) { return Codec(s)->get_HasAboutPage(&a.result.boolVal); }},
        {9, "CurrentFormat", K::PropGet, VT_I4, {}, "property CurrentFormat",
         [](void* s, DispArgs& a) { return Codec(s)->get_CurrentFormat(&a.result.lVal); }},
        {9, "CurrentFormat", K::PropPut, VT_EMPTY, {{"newVal", VT_I4}}, "property CurrentFormat",
         [](void* s, DispArgs& a) { return Codec(s)->put_CurrentFormat(a[0].lVal); }},
    },
};

// Raised, never implemented here: no thunks.
const InterfaceInfo g_events{
    DIID__IRiffwrightObjEvents,
    "_IRiffwrightObjEvents",
    "_IRiffwrightObjEvents Interface",
    true,
    {
        {DISPID_AboutToRun, "AboutToRun", K::Method, VT_EMPTY, {}, "Methode AboutToRun"},
        {DISPID_Complete, "Complete", K::Method, VT_EMPTY, {}, "Methode Complete"},
        {DISPID_Error, "Error", K::Method, VT_EMPTY, {{"ErrorNumber", VT_I4}, {"ErrorMessage", VT_BSTR}},
         "Methode Error"},
    },
};

// The events table appears twice, once in its own place and once in the list of the class's
// interfaces. A change of event interface has to be made in both.
const CoClassInfo g_riffwrightClass{
    CLSID_Riffwright, "Riffwright", RIFFWRIGHT_DISPLAY_NAME, &g_riffwrightObj, &g_events, {&g_riffwrightObj, &g_events},
};

// Null stands where the control has its events table, since this class lists IAVICodec alone.
const CoClassInfo g_avicodecClass{
    CLSID_AVICodec, "AVICodec", RIFFWRIGHT_DISPLAY_NAME, &g_avicodec, nullptr, {&g_avicodec},
};

// Holds the addresses of the tables above, not copies, so a new interface or class belongs to the
// library only once it is listed here. Id, version and locale come from the constants that
// unregistration also uses, which keeps the keys written and the keys removed the same.
const TypeLibInfo g_typeLib{
    LIBID_RIFFWRIGHTLib,
    "RIFFWRIGHTLib",
    RIFFWRIGHT_DISPLAY_NAME,
    RIFFWRIGHT_LIB_MAJOR,
    RIFFWRIGHT_LIB_MINOR,
    RIFFWRIGHT_LIB_LCID,
    {&g_riffwrightObj, &g_avicodec, &g_events},
    {&g_riffwrightClass, &g_avicodecClass},
};

// clang-format on

// Declared after the tables it points at, so it registers them fully built.
const TypeLibResource g_typeLibResource(&g_typeLib, IDR_TYPELIB);

}  // namespace

// RegisterRiffwrightServer hands this table to RegisterTypeLib. A call from another file's static
// initialiser could come before the tables are built, because the order of initialisation between
// files is not fixed.
const TypeLibInfo& RiffwrightTypeLib()
{
    return g_typeLib;
}
// The thunks in this table expect a RiffwrightObj, so a dispatcher must pair it with such an
// object.
const InterfaceInfo& IRiffwrightObjTable()
{
    return g_riffwrightObj;
}
const InterfaceInfo& IAVICodecTable()
{
    return g_avicodec;
}
// These rows have no thunks: the table describes the events for those who raise or receive them,
// and a call cannot be dispatched to an object through it.
const InterfaceInfo& RiffwrightEventsTable()
{
    return g_events;
}
const CoClassInfo& RiffwrightCoClass()
{
    return g_riffwrightClass;
}
// The event pointer in this class's table is null, so code that treats both coclasses alike has to
// check it.
const CoClassInfo& AVICodecCoClass()
{
    return g_avicodecClass;
}
