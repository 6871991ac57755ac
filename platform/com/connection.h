// Connection points: the event source side of a component.
// Threads: a connection point is used on its object's apartment thread only.
#pragma once

#include <vector>

#include "com/dispatch.h"
#include "com/unknown.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk = nullptr;  // a reference the receiver of Next releases
    DWORD dwCookie = 0;
};

struct IEnumConnections : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(IID* piid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    // QueryInterfaces the sink for the point's interface; CONNECT_E_CANNOTCONNECT if it has
    // none. Cookies start at 1 and are never reused by the same point.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // CONNECT_E_NOCONNECTION for an interface the container has no point for.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) = 0;
};

struct IPropertyNotifySink : IUnknown {
    static constexpr GUID iid = MakeGuid("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

// A connection point owned by (and living inside) its container object. The container
// passes its controlling unknown, which the point uses as its own identity for AddRef and
// Release, so the point lives exactly as long as the container.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown* container, REFIID iid) : m_container(container), m_iid(iid) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return m_container->AddRef(); }
    ULONG Release() override { return m_container->Release(); }
    HRESULT GetConnectionInterface(IID* piid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    REFIID Iid() const { return m_iid; }
    // Sinks in connection order; slots of sinks that disconnected are null.
    const std::vector<ComPtr<IUnknown>>& Slots() const { return m_slots; }

    // Raises a dispinterface event on every connected sink, in connection order: DISPATCH_METHOD,
    // the user's default locale, no named arguments, a result variant, `args` given in
    // declaration order and passed reversed. Each sink is held for the duration of its call;
    // delivery goes on whatever a sink returns; a sink disconnecting during the call is fine.
    void FireEvent(DISPID id, std::vector<VARIANT> args = {});

private:
    IUnknown* m_container;  // not owned: we live inside it
    GUID m_iid;
    std::vector<ComPtr<IUnknown>> m_slots;  // index = cookie - 1
};

// Implements IConnectionPointContainer over connection points that the object owns.
HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID riid, IConnectionPoint** out);
HRESULT EnumConnectionPointsOf(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out);
