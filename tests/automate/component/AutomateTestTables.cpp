/*
 * Describes the test component to the dispatch layer as constant tables: one interface with its
 * members, one event interface, two classes and the type library that joins them. Each member row
 * pairs a DISPID, a name and parameter types with a thunk that casts the raw object pointer back,
 * reads its arguments from a[i] in the row's parameter order and puts an answer, if there is one,
 * in a.result. Event rows carry no thunk, since the component raises those members and its clients
 * implement them. The tables refer to one another by address, and the last object registers the
 * library when the file's statics are constructed.
 */
#include "AutomateTestTables.h"
#include "AutomateTestObject.h"
#include "com/typelib.h"

namespace {

AutomateTestObject* Self(void* p)
{
    // A cast from void* adjusts nothing, so p must have been an AutomateTestObject* before it lost
    // its type. A pointer to one of the interface bases can hold another address and would give a
    // wrong object.
    return static_cast<AutomateTestObject*>(p);
}

// An out value holding the object's own IDispatch (one reference, owned by the VARIANT).
HRESULT GiveSelf(void* p, VARIANT* out)
{
    ComPtr<IDispatch> self;
    // Attach takes over the reference that NewSelfReference hands out, and self gives it back on
    // return. Assigning the raw pointer would add a second reference that nobody releases.
    self.Attach(Self(p)->NewSelfReference());
    *out = VARIANT::Dispatch(self.Get());
    return self ? S_OK : E_UNEXPECTED;
}

}  // namespace

using K = DispKind;

// clang-format off
const InterfaceInfo kAutomateTestInterface{
    kIidAutomateTest, "IAutomateTest", "IAutomateTest Interface", false,
    {
        {1, "Number", K::PropGet, VT_I4, {}, "property Number",
         [](void* s, DispArgs& a) { a.result.lVal = Self(s)->m_nNumber; return S_OK; }},
        {1, "Number", K::PropPut, VT_EMPTY, {{"Value", VT_I4}}, "property Number",
         [](void* s, DispArgs& a) { Self(s)->SetNumber(a[0].lVal); return S_OK; }},
        {2, "Real", K::PropGet, VT_R8, {}, "property Real",
         [](void* s, DispArgs& a) { a.result.dblVal = Self(s)->m_dReal; return S_OK; }},
        {2, "Real", K::PropPut, VT_EMPTY, {{"Value", VT_R8}}, "property Real",
         [](void* s, DispArgs& a) { Self(s)->m_dReal = a[0].dblVal; return S_OK; }},
        {3, "Flag", K::PropGet, VT_BOOL, {}, "property Flag",
         [](void* s, DispArgs& a) { a.result.boolVal = Self(s)->m_bFlag ? VARIANT_TRUE : VARIANT_FALSE; return S_OK; }},
        {3, "Flag", K::PropPut, VT_EMPTY, {{"Value", VT_BOOL}}, "property Flag",
         [](void* s, DispArgs& a) { Self(s)->m_bFlag = a[0].boolVal != VARIANT_FALSE; return S_OK; }},
        {4, "Text", K::PropGet, VT_BSTR, {}, "property Text",
         [](void* s, DispArgs& a) { a.result.bstrVal = Self(s)->m_bstrText; return S_OK; }},
        {4, "Text", K::PropPut, VT_EMPTY, {{"Value", VT_BSTR}}, "property Text",
         [](void* s, DispArgs& a) { Self(s)->m_bstrText = a[0].bstrVal; return S_OK; }},
        {5, "Peer", K::PropGet, VT_DISPATCH, {}, "property Peer",
         [](void* s, DispArgs& a) { a.result = VARIANT::Dispatch(Self(s)->m_pPeer.Get()); return S_OK; }},
        {5, "Peer", K::PropPut, VT_EMPTY, {{"Value", VT_DISPATCH}}, "property Peer",
         [](void* s, DispArgs& a) { Self(s)->m_pPeer = a[0].pdispVal; return S_OK; }},
        {6, "Self", K::PropGet, VT_DISPATCH, {}, "property Self",
         [](void* s, DispArgs& a) { return GiveSelf(s, &a.result); }},
        {7, "Item", K::PropGet, VT_BSTR, {{"Index", VT_I4}}, "property Item",
         [](void*, DispArgs& a) { a.result.bstrVal = BSTR::FromUtf8("item " + std::to_string(a[0].lVal)); return S_OK; }},
        {8, "Repeat", K::Method, VT_BSTR,
         {{"Count", VT_I4}, {"Text", VT_BSTR, ParamDir::InOut}, {"Length", VT_I4, ParamDir::Out},
          {"Half", VT_R8, ParamDir::Out}, {"Even", VT_BOOL, ParamDir::Out}, {"Owner", VT_DISPATCH, ParamDir::Out}},
         "method Repeat",
         [](void* s, DispArgs& a) {
             // Repeat writes straight into the argument slots, so slot order and VARIANT member
             // must agree with the parameter list above. The return value takes what Repeat calls
             // original.
             HRESULT hr = Self(s)->Repeat(a[0].lVal, &a[1].bstrVal, &a[2].lVal, &a[3].dblVal, &a[4].boolVal,
                                          &a.result.bstrVal);
             // Owner is filled only after Repeat has succeeded; a failure goes back with its own
             // HRESULT.
             return SUCCEEDED(hr) ? GiveSelf(s, &a[5]) : hr;
         }},
        {9, "Fail", K::Method, VT_EMPTY, {}, "method Fail",
         [](void*, DispArgs&) { return E_ACCESSDENIED; }},
        {10, "Fire", K::Method, VT_EMPTY, {{"Number", VT_I4}, {"Message", VT_BSTR}}, "method Fire",
         [](void* s, DispArgs& a) { return Self(s)->Fire(a[0].lVal, a[1].bstrVal); }},
        {11, "FireLater", K::Method, VT_EMPTY, {{"Value", VT_I4}}, "method FireLater",
         [](void* s, DispArgs& a) { return Self(s)->FireLater(a[0].lVal); }},
    }};

const InterfaceInfo kAutomateTestEvents{
    kIidAutomateTestEvents, "_IAutomateTestEvents", "_IAutomateTestEvents Interface", true,
    {
        {kDispidNotified, "Notified", K::Method, VT_EMPTY, {{"Number", VT_I4}, {"Message", VT_BSTR}}, "event Notified"},
        {kDispidDelayed, "Delayed", K::Method, VT_EMPTY, {{"Value", VT_I4}}, "event Delayed"},
    }};
const CoClassInfo kAutomateTestCoClass{
    kClsidAutomateTest, "AutomateTest", "AutomateTest Object",
    &kAutomateTestInterface, &kAutomateTestEvents, {&kAutomateTestInterface, &kAutomateTestEvents}};

// Shares both interface tables with the class above, so a member added there shows up in the two
// classes alike.
const CoClassInfo kAutomateTestPlainCoClass{
    kClsidAutomateTestPlain, "AutomateTestPlain", "AutomateTest Plain Object",
    &kAutomateTestInterface, &kAutomateTestEvents, {&kAutomateTestInterface, &kAutomateTestEvents}};

// A new interface or class belongs to the library only once its table is listed here.
const TypeLibInfo kAutomateTestLibrary{
    kLibidAutomateTest, "AUTOMATETESTLib", "AutomateTest 1.0 Type Library", 1, 0, 0,
    {&kAutomateTestInterface, &kAutomateTestEvents},
    {&kAutomateTestCoClass, &kAutomateTestPlainCoClass}};
// clang-format on

// Declared after the tables it points at, in the same file, so they exist when it registers.
static TypeLibResource s_typeLibResource(&kAutomateTestLibrary);
