// Connection points and their enumerators.
#include "com/connection.h"

#include <algorithm>

namespace {

// A snapshot of a point's connections, taken when the enumerator is made.
class ConnectionEnumerator : public ComObjectRoot, public IEnumConnections {
public:
    // The cookie travels with its sink because a position in the snapshot stops matching the slot
    // number once an earlier slot is empty. Each entry holds its own reference, so a sink that
    // disconnects meanwhile can still be handed out.
    struct Entry {
        ComPtr<IUnknown> sink;
        DWORD cookie;
    };
    ConnectionEnumerator(std::vector<Entry> entries, size_t position)
        : m_entries(std::move(entries)), m_position(position)
    {
    }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IEnumConnections::iid) return static_cast<IEnumConnections*>(this);
        return nullptr;
    }
    HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) override
    {
        // The count may be left out only when one item is asked for, since S_OK or S_FALSE then
        // already says whether it came.
        if (!out || (!fetched && count != 1)) return E_POINTER;
        ULONG n = 0;
        // The position advances with n, so the next call resumes where this one stopped. With
        // three entries, position 2 and a count of 5, one item is delivered and the result is
        // S_FALSE.
        for (; n < count && m_position < m_entries.size(); ++n, ++m_position) {
            const Entry& e = m_entries[m_position];
            out[n].pUnk = e.sink.Get();
            out[n].pUnk->AddRef();
            out[n].dwCookie = e.cookie;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The position never passes the size, so this subtraction cannot wrap. With five entries
        // and position 3, Skip(4) finds 2 left, stops at 5 and returns S_FALSE.
        const size_t left = m_entries.size() - m_position;
        m_position += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnections** out) override
    {
        if (!out) return E_POINTER;
        // The clone gets the same snapshot and the current position, not the point's present
        // connections, and then moves independently.
        return ComObject<ConnectionEnumerator>::CreateInstance(nullptr, IEnumConnections::iid,
                                                               reinterpret_cast<void**>(out), m_entries, m_position);
    }

private:
    std::vector<Entry> m_entries;
    size_t m_position;
};

// The points of a container, in the container's order. Holding them holds the container.
class ConnectionPointEnumerator : public ComObjectRoot, public IEnumConnectionPoints {
public:
    ConnectionPointEnumerator(std::vector<ComPtr<IConnectionPoint>> points, size_t position)
        : m_points(std::move(points)), m_position(position)
    {
    }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IEnumConnectionPoints::iid)
            return static_cast<IEnumConnectionPoints*>(this);
        return nullptr;
    }
    HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override
    {
        if (!out || (!fetched && count != 1)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && m_position < m_points.size(); ++n, ++m_position) m_points[m_position].CopyTo(&out[n]);
        if (fetched) *fetched = n;
        // A count of zero gives S_OK even at the end, because n equals count without a pass
        // through the loop.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_points.size() - m_position;
        m_position += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnectionPoints** out) override
    {
        if (!out) return E_POINTER;
        return ComObject<ConnectionPointEnumerator>::CreateInstance(
            nullptr, IEnumConnectionPoints::iid, reinterpret_cast<void**>(out), m_points, m_position);
    }

private:
    std::vector<ComPtr<IConnectionPoint>> m_points;
    size_t m_position;
};

}  // namespace

// Identity is the point's own although its reference count is the container's: IUnknown yields the
// point, and the container's other interfaces are not reachable from here.
HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IConnectionPoint::iid) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* piid)
{
    if (!piid) return E_POINTER;
    *piid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return m_container->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(out));
}

// Slots are only ever appended, which keeps cookies unique: after sinks 1 and 2 connect and 1
// leaves, the next sink gets 3. Removing an emptied slot would shift the cookies behind it.
HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    void* iface = nullptr;
    if (FAILED(sink->QueryInterface(m_iid, &iface)) || !iface) return CONNECT_E_CANNOTCONNECT;
    // The slot holds the sink's interface for m_iid (every interface is an IUnknown).
    ComPtr<IUnknown> held;
    // QueryInterface has already counted this reference, so it is taken over rather than counted
    // again.
    held.Attach(static_cast<IUnknown*>(iface));
    m_slots.push_back(std::move(held));
    *cookie = static_cast<DWORD>(m_slots.size());
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    // Zero is ruled out first, as cookie - 1 would wrap. An emptied slot fails too, so a second
    // Unadvise with the same cookie reports no connection.
    if (cookie == 0 || cookie > m_slots.size() || !m_slots[cookie - 1]) return CONNECT_E_NOCONNECTION;
    // Emptied before the release: the sink may call back into this point as it goes.
    ComPtr<IUnknown> gone = std::move(m_slots[cookie - 1]);
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out)
{
    if (!out) return E_POINTER;
    std::vector<ConnectionEnumerator::Entry> entries;
    // Empty slots are left out but still count towards the cookie: slots A, null, C give A with 1
    // and C with 3.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]) entries.push_back({m_slots[i], static_cast<DWORD>(i + 1)});
    return ComObject<ConnectionEnumerator>::CreateInstance(nullptr, IEnumConnections::iid,
                                                           reinterpret_cast<void**>(out), std::move(entries), 0);
}

void ConnectionPoint::FireEvent(DISPID id, std::vector<VARIANT> args)
{
    // Arguments 1, 2, 3 end up as 3, 2, 1, so rgvarg[0] is the last one declared. The vector is
    // this call's own copy and must outlive the loop, because params points into it.
    std::reverse(args.begin(), args.end());
    DISPPARAMS params;
    params.rgvarg = args.empty() ? nullptr : args.data();
    params.cArgs = static_cast<UINT>(args.size());
    // By index, re-reading the size: a sink may Advise or Unadvise while it is called.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // A copy, not a reference into the vector: an Advise during the call may reallocate the
        // slots, and an Unadvise may empty this one. A sink added meanwhile lands at the end and
        // receives this event too.
        ComPtr<IUnknown> sink = m_slots[i];
        if (!sink) continue;
        // Event points are dispinterfaces: the slot holds the sink's IDispatch.
        auto* dispatch = static_cast<IDispatch*>(sink.Get());
        // Made afresh for each sink, so no sink sees what an earlier one returned.
        VARIANT result;
        dispatch->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    }
}

// The first point with a matching interface wins, and null entries are passed over. The reference
// taken for the caller keeps the whole container alive, as the point forwards its count there.
HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID riid, IConnectionPoint** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    for (ConnectionPoint* point : points) {
        if (point && point->Iid() == riid) {
            *out = point;
            point->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsOf(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out)
{
    if (!out) return E_POINTER;
    // With no points the list stays empty and an enumerator is still made; its first Next for one
    // item returns S_FALSE.
    std::vector<ComPtr<IConnectionPoint>> held;
    for (ConnectionPoint* point : points)
        if (point) held.emplace_back(point);
    return ComObject<ConnectionPointEnumerator>::CreateInstance(nullptr, IEnumConnectionPoints::iid,
                                                                reinterpret_cast<void**>(out), std::move(held), 0);
}
