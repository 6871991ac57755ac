// UiTestControl.dll: a control with dispatch members, one event with two arguments, a
// 12-byte persisted state, an extent and an icon, hosted by the window-framework tests.
#include <optional>

#include "UiTestControl.h"
#include "com/connection.h"
#include "com/control.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registry.h"
#include "com/stream.h"

namespace {
// The static is built on first use, and this library has only one. DllCanUnloadNow reads its lock
// count to decide whether the library is still needed.
ComModule& Module()
{
    static ComModule module;
    return module;
}

// Adds no methods of its own, so its table of functions is that of IDispatch. It exists to give
// the dispatch interface its own type and id; the members are reached through DispatchTable.
struct IUiTestControl : IDispatch {
    static constexpr GUID iid = IID_IUiTestControl;
};

// One object behind several interfaces: GetInterface picks the base for an id, DispatchTable
// supplies the scripted members, and m_words is shared by the persistence methods, the extent
// methods and LoadedWord. The host gives it its state through InitNew or Load, and RaiseNotify
// sends events back through m_point.
class UiTestControl : public ComObjectRoot,
                      public DispatchImpl<IUiTestControl, UiTestControl>,
                      public IOleObject,
                      public IViewObject,
                      public IPersistStreamInit,
                      public IProvideClassInfo2,
                      public IConnectionPointContainer {
public:
    // The leading "::" is needed, as a plain Module() would find this member first and call itself
    // without end.
    static ComModule& Module() { return ::Module(); }
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary() { return nullptr; }

    // Creates the connection point. Until this has run m_point is empty, and EnumConnectionPoints,
    // FindConnectionPoint and RaiseNotify all dereference it without a check.
    HRESULT FinalConstruct()
    {
        m_point.emplace(ControllingUnknown(), DIID_UiTestControlEvents);
        return S_OK;
    }

    // Each static_cast moves the pointer to the matching base within the object, so the void
    // pointer carries that interface's own table. Returning "this" uncast would hand out the wrong
    // one for most ids. IUnknown always takes the same route, which keeps the object's identity
    // stable. Null means that the interface is not supported.
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUiTestControl)
            return static_cast<IUiTestControl*>(this);
        if (riid == IOleObject::iid) return static_cast<IOleObject*>(this);
        if (riid == IViewObject::iid) return static_cast<IViewObject*>(this);
        // IPersistStreamInit derives from IPersist, so one pointer serves both ids.
        if (riid == IPersistStreamInit::iid || riid == IPersist::iid) return static_cast<IPersistStreamInit*>(this);
        if (riid == IProvideClassInfo2::iid || riid == IProvideClassInfo::iid)
            return static_cast<IProvideClassInfo2*>(this);
        if (riid == IConnectionPointContainer::iid) return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    // SetClientSite accepts a site but does not keep it, so there is none to return; the output is
    // cleared all the same.
    HRESULT GetClientSite(IOleClientSite** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // The extent lives in the second and third persisted words, so LoadedWord(1) and LoadedWord(2)
    // show what was set here. The aspect argument is ignored.
    HRESULT SetExtent(DWORD, SIZEL* size) override
    {
        if (!size) return E_POINTER;
        m_words[1] = size->cx;
        m_words[2] = size->cy;
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL* size) override
    {
        if (!size) return E_POINTER;
        size->cx = m_words[1];
        size->cy = m_words[2];
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (status) *status = 0;
        return S_OK;
    }
    HRESULT Close(DWORD) override { return S_OK; }

    // IViewObject: the icon, a filled square.
    HRESULT Draw(DWORD, ICanvas* canvas, const RECT* bounds) override
    {
        // Only the top left corner of the bounds is used below. The icon keeps its fixed size and
        // is not scaled to the rectangle.
        if (!canvas || !bounds) return E_POINTER;
        CanvasImage icon;
        icon.width = icon.height = kUiTestIconSize;
        icon.pixels.assign(size_t(kUiTestIconSize * kUiTestIconSize), kUiTestIconColour);
        canvas->DrawImage(bounds->left, bounds->top, icon);
        return S_OK;
    }

    // IPersistStreamInit: three 32-bit words.
    HRESULT GetClassID(CLSID* out) override
    {
        if (!out) return E_POINTER;
        *out = CLSID_UiTestControl;
        return S_OK;
    }
    // S_FALSE tells the host that nothing needs saving, which fits Save not being implemented.
    HRESULT IsDirty() override { return S_FALSE; }
    // Reads exactly 12 bytes. A shorter stream gives STG_E_READFAULT and leaves m_words as it was,
    // because the words are set only after the length check.
    HRESULT Load(IStream* stream) override
    {
        uint8_t bytes[12] = {};
        ULONG read = 0;
        // The result code is not looked at; the number of bytes read decides, which also covers a
        // stream that ends early without an error.
        stream->Read(bytes, sizeof bytes, &read);
        if (read != sizeof bytes) return STG_E_READFAULT;
        // The words are stored lowest byte first: 00 03 00 00 gives 3 << 8, that is 0x300. The top
        // byte is widened to uint32_t before the shift, since a value of 0x80 or more would not
        // fit an int once moved up by 24 bits.
        for (int i = 0; i < 3; ++i)
            m_words[i] = LONG(bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                              (uint32_t(bytes[4 * i + 3]) << 24));
        return S_OK;
    }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULONGLONG* size) override
    {
        if (size) *size = 12;
        return S_OK;
    }
    // The host's alternative to Load for a new control. It fills the same three words, so
    // GetExtent reports 500 by 500 without any stream.
    HRESULT InitNew() override
    {
        m_words[0] = 0x300;
        m_words[1] = m_words[2] = 500;
        return S_OK;
    }

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Names the control's default event interface, so a host can learn which id to ask
    // FindConnectionPoint for. Other kinds of id are refused.
    HRESULT GetGUID(DWORD kind, GUID* out) override
    {
        if (!out) return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *out = DIID_UiTestControlEvents;
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        // The expression &*m_point turns the optional into a plain pointer, which is valid only
        // after FinalConstruct.
        return EnumConnectionPointsOf({&*m_point}, out);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        return FindConnectionPointIn({&*m_point}, riid, out);
    }

    // Members.
    LONG m_value = 0;
    // The three persisted words in stream order. The second and third are also the width and
    // height of the extent.
    LONG m_words[3] = {0, 0, 0};
    // Optional because it is built in FinalConstruct, from the controlling unknown, and not
    // together with the other members.
    std::optional<ConnectionPoint> m_point;
};

// A cast from void does not adjust the address, so the pointer must have been made from a
// UiTestControl pointer. One made from an interface base could be off, as the class has several.
UiTestControl* Self(void* self)
{
    return static_cast<UiTestControl*>(self);
}

// The table is built once and shared by all instances. Its handlers capture nothing and receive
// the object as their first argument. The id kDispValue stands in it twice, and DispKind tells
// reading from writing.
const InterfaceInfo& UiTestControl::DispatchTable()
{
    static const InterfaceInfo info{
        IID_IUiTestControl,
        "IUiTestControl",
        "UiTestControl",
        false,
        {
            {kDispValue,
             "Value",
             DispKind::PropGet,
             VT_I4,
             {},
             "",
             [](void* s, DispArgs& a) {
                 a.result.lVal = Self(s)->m_value;
                 return S_OK;
             }},
            {kDispValue,
             "Value",
             DispKind::PropPut,
             VT_EMPTY,
             {{"value", VT_I4}},
             "",
             [](void* s, DispArgs& a) {
                 Self(s)->m_value = a[0].lVal;
                 return S_OK;
             }},
            {kDispEcho,
             "Echo",
             DispKind::Method,
             VT_BSTR,
             {{"text", VT_BSTR}},
             "",
             [](void*, DispArgs& a) {
                 a.result.bstrVal = a[0].bstrVal;
                 return S_OK;
             }},
            {kDispRaiseNotify,
             "RaiseNotify",
             DispKind::Method,
             VT_EMPTY,
             {{"code", VT_I4}, {"text", VT_BSTR}},
             "",
             [](void* s, DispArgs& a) {
                 // The event carries the same two arguments in the order declared above, code
                 // first and then text.
                 Self(s)->m_point->FireEvent(kEventNotify, {a[0], a[1]});
                 return S_OK;
             }},
            {kDispFail, "Fail", DispKind::Method, VT_EMPTY, {}, "", [](void*, DispArgs&) { return kUiTestFailure; }},
            {kDispLoadedWord,
             "LoadedWord",
             DispKind::PropGet,
             VT_I4,
             {{"index", VT_I4}},
             "",
             [](void* s, DispArgs& a) {
                 LONG i = a[0].lVal;
                 // m_words has three elements, so the index must be 0, 1 or 2; it comes from the
                 // caller and is used directly below.
                 if (i < 0 || i > 2) return E_INVALIDARG;
                 a.result.lVal = Self(s)->m_words[i];
                 return S_OK;
             }},
        }};
    return info;
}
}  // namespace

// Clears the output before looking at the class id, so a caller with the wrong id gets a null
// pointer along with the error.
MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    // Static, so every call is answered by the same factory, which exists as long as the library
    // stays loaded.
    static ClassFactory<UiTestControl> factory;
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_UiTestControl)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return Module().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    std::string key = "CLSID\\" + GuidToString(CLSID_UiTestControl);
    // Takes the address of a function in this library to find its own module. The path registered
    // is therefore that of this file, not of the program that loaded it.
    std::string path = ModulePath(ModuleFromAddress(reinterpret_cast<const void*>(&DllRegisterServer)));
    // The empty value name means the key's default value. If the first write fails, the second is
    // not attempted.
    bool ok = RegistrySetString(HKEY_CLASSES_ROOT, key, "", "UiTestControl") &&
              RegistrySetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", path);
    return ok ? S_OK : E_FAIL;
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    // Deletes the key together with InprocServer32 below it. Any other outcome, such as a key that
    // is already gone, gives S_FALSE, which SUCCEEDED still counts as success.
    return RegDeleteTree(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidToString(CLSID_UiTestControl)).c_str()) == ERROR_SUCCESS
               ? S_OK
               : S_FALSE;
}
