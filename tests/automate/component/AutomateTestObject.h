// The test component's object: int, real, boolean, string and object properties, an indexed
// property, a method with out and in/out parameters, a failing method, and two methods that
// raise events, one at once and one later from a message posted to its own message window.
// Its stream persistence holds a version word and Number.
//
// Ownership: made by its class factory as ComObject<AutomateTestObject>; owns its message
// window (destroyed with it, dropping any message still queued) and its connection point.
// Threads: apartment-threaded; every call and event on the creating thread.
#pragma once

#include <optional>

#include "AutomateTestTables.h"
#include "com/bstr.h"
#include "com/connection.h"
#include "com/control.h"
#include "com/stream.h"
#include "win/messages.h"

class AutomateTestObject : public ComObjectRoot,
                           public DispatchImpl<IAutomateTest, AutomateTestObject>,
                           public IConnectionPointContainer,
                           public IPersistStreamInit,
                           public IProvideClassInfo2 {
public:
    AutomateTestObject() : AutomateTestObject(kClsidAutomateTest, true) {}

    static ComModule& Module();
    static const InterfaceInfo& DispatchTable() { return kAutomateTestInterface; }
    static const TypeLibInfo* TypeLibrary() { return &kAutomateTestLibrary; }

    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

    // Members of IAutomateTest, called by the table's thunks.
    int32_t m_nNumber = 0;
    double m_dReal = 0.0;
    bool m_bFlag = false;
    BSTR m_bstrText{u""};
    ComPtr<IDispatch> m_pPeer;

    void SetNumber(int32_t value)
    {
        m_nNumber = value;
        m_bDirty = true;
    }
    // The object's own IDispatch (transfer full).
    IDispatch* NewSelfReference();
    HRESULT Repeat(int32_t count, BSTR* text, int32_t* length, double* half, VARIANT_BOOL* even, BSTR* original);
    HRESULT Fire(int32_t number, const BSTR& message);
    HRESULT FireLater(int32_t value);

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;
    // IPersistStreamInit
    HRESULT GetClassID(CLSID* out) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULONGLONG* size) override;
    HRESULT InitNew() override;
    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override;
    HRESULT GetGUID(DWORD kind, GUID* out) override;

protected:
    AutomateTestObject(REFCLSID clsid, bool providesClassInfo) : m_clsid(clsid), m_bProvidesClassInfo(providesClassInfo)
    {
    }
    ~AutomateTestObject();

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);

    CLSID m_clsid;
    bool m_bProvidesClassInfo;
    bool m_bDirty = false;
    HWND m_wndNotify = nullptr;
    std::optional<ConnectionPoint> m_events;  // made in FinalConstruct, when the identity exists
};

// The same object without IProvideClassInfo: a host finds its events through the type
// library registered for its class.
class AutomateTestPlainObject : public AutomateTestObject {
public:
    AutomateTestPlainObject() : AutomateTestObject(kClsidAutomateTestPlain, false) {}
};
