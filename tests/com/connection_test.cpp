// Connection points: delivery order, sinks that disconnect while called, cookies,
// enumeration and the container helpers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com_test_util.h"

namespace {

// Builds a small event source and logging sinks to check how a connection point delivers events,
// issues cookies, enumerates its sinks and shares its container's lifetime. FireEvent reaches
// Sink::Invoke, which appends a line to the fixture's log and then runs the sink's hook, so a hook
// can change the connections in the middle of a delivery. Comparing that one vector checks who was
// called, in what order and with which arguments. The log is held by plain pointer and must
// outlive the last event; a destroyed flag must outlive its sink.
constexpr GUID kEventsIid = MakeGuid("{3F9A2C61-5D04-4B7E-8A13-6C2E9F0B4D58}");

// A dispinterface sink that logs each call as "name:id:args" with rgvarg in the order it
// arrived, and runs a hook while it is being called.
class Sink : public ComObjectRoot, public IDispatch {
public:
    Sink(std::string name, std::vector<std::string>* log, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_log(log), m_destroyed(destroyed)
    {
    }
    ~Sink()
    {
        // Lets a test see that the last reference has gone without touching the freed sink.
        if (m_destroyed) *m_destroyed = true;
    }
    void* GetInterface(REFIID riid)
    {
        // The event interface gets the IDispatch pointer because a dispinterface's calls all
        // arrive through Invoke. Without this answer Advise refuses the sink, as it does the
        // CountedDispatch in the Cookies test.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kEventsIid) return static_cast<IDispatch*>(this);
        return nullptr;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        std::string line = m_name + ":" + std::to_string(id);
        for (UINT i = 0; i < p->cArgs; ++i) line += ":" + Describe(p->rgvarg[i]);
        // Events must come as plain method calls without named arguments, with a result variable
        // and the user's default locale. Anything else marks the log line, so the test's exact
        // comparison fails.
        if (flags != DISPATCH_METHOD || p->cNamedArgs != 0 || !result || lcid != LOCALE_USER_DEFAULT)
            line += ":bad call";
        m_log->push_back(line);
        // Runs after the line is logged, so whatever the hook logs follows it. The hook may drop
        // this sink's connection, and answer is read afterwards, so the caller has to hold a
        // reference throughout the call.
        if (hook) hook();
        return answer;
    }

    std::function<void()> hook;
    HRESULT answer = S_OK;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

// An event source with one point, built as components build theirs.
class Source : public ComObjectRoot, public IConnectionPointContainer {
public:
    HRESULT FinalConstruct()
    {
        // Point() and Points() dereference the optional unchecked, so this must run before either
        // is used.
        m_point.emplace(ControllingUnknown(), kEventsIid);
        return S_OK;
    }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IConnectionPointContainer::iid)
            return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override { return EnumConnectionPointsOf(Points(), out); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        return FindConnectionPointIn(Points(), riid, out);
    }
    ConnectionPoint& Point() { return *m_point; }

private:
    std::vector<ConnectionPoint*> Points() { return {&*m_point}; }
    std::optional<ConnectionPoint> m_point;
};

template <class T, class... Args>
ComPtr<T> Make(Args&&... args)
{
    // Attach takes over the reference that Create returned. Adding another here would keep every
    // object alive and break the tests that expect destruction. A failed Create is recorded with
    // EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
    T* raw = nullptr;
    EXPECT_EQ(ComObject<T>::Create(&raw, std::forward<Args>(args)...), S_OK);
    ComPtr<T> p;
    p.Attach(raw);
    return p;
}

class ConnectionTest : public ::testing::Test {
protected:
    // Each test gets its own source, so its cookies start again at 1.
    ComPtr<Source> m_source = Make<Source>();
    std::vector<std::string> m_log;
};

TEST_F(ConnectionTest, SinkDisconnectingDuringAnEvent)
{
    bool middleGone = false;
    ComPtr<Sink> first = Make<Sink>("A", &m_log);
    ComPtr<Sink> third = Make<Sink>("C", &m_log);
    DWORD cookies[3] = {};
    ASSERT_EQ(m_source->Point().Advise(first.Get(), &cookies[0]), S_OK);
    {
        // Only the point holds the middle sink: it unadvises itself while being called.
        ComPtr<Sink> middle = Make<Sink>("B", &m_log, &middleGone);
        ASSERT_EQ(m_source->Point().Advise(middle.Get(), &cookies[1]), S_OK);
        // A plain pointer, because a ComPtr captured in the sink's own hook would be a cycle and
        // the sink would never be destroyed.
        Sink* self = middle.Get();
        DWORD cookie = cookies[1];
        ConnectionPoint* point = &m_source->Point();
        middle->hook = [self, cookie, point, &m_log = m_log] {
            EXPECT_EQ(point->Unadvise(cookie), S_OK);
            m_log.push_back(self->answer == S_OK ? "B alive" : "B odd");  // still held by the caller
        };
    }
    ASSERT_EQ(m_source->Point().Advise(third.Get(), &cookies[2]), S_OK);
    EXPECT_EQ(cookies[0], 1u);
    EXPECT_EQ(cookies[1], 2u);
    EXPECT_EQ(cookies[2], 3u);
    first->answer = E_FAIL;  // delivery goes on whatever a sink returns

    m_source->Point().FireEvent(1);
    // Checked straight after the first event: any reference that the delivery itself held is gone
    // once FireEvent returns.
    EXPECT_TRUE(middleGone);
    m_source->Point().FireEvent(2);
    // C is not skipped when B leaves during the first event, and the second event reaches only A
    // and C.
    const std::vector<std::string> expected = {"A:1", "B:1", "B alive", "C:1", "A:2", "C:2"};
    EXPECT_EQ(m_log, expected);
}

TEST_F(ConnectionTest, ArgumentsArriveReversed)
{
    ComPtr<Sink> sink = Make<Sink>("S", &m_log);
    DWORD cookie = 0;
    ASSERT_EQ(m_source->Point().Advise(sink.Get(), &cookie), S_OK);
    // Declared order is -5, "boom"; rgvarg carries the last argument first, so the string is
    // logged before the number.
    m_source->Point().FireEvent(3, {VARIANT::I4(-5), VARIANT::Str("boom")});
    EXPECT_EQ(m_log, std::vector<std::string>{"S:3:BSTR:\"boom\":I4:-5"});
}

TEST_F(ConnectionTest, Cookies)
{
    ConnectionPoint& point = m_source->Point();
    ComPtr<Sink> a = Make<Sink>("A", &m_log), b = Make<Sink>("B", &m_log);
    DWORD ca = 0, cb = 0, cc = 0;
    ASSERT_EQ(point.Advise(a.Get(), &ca), S_OK);
    ASSERT_EQ(point.Advise(b.Get(), &cb), S_OK);
    EXPECT_EQ(point.Unadvise(ca), S_OK);
    // A cookie already used up, zero and a number never issued all fail alike, and b stays
    // connected.
    EXPECT_EQ(point.Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(99), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(point.Advise(a.Get(), &cc), S_OK);
    EXPECT_EQ(cc, 3u);  // never reused

    CountedDispatch notASink;  // answers IDispatch but not the event interface
    // Starts at a value other than 0 to show that a refused Advise clears it.
    DWORD cookie = 77;
    EXPECT_EQ(point.Advise(&notASink, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(notASink.References(), 0u);

    ComPtr<IEnumConnections> e;
    ASSERT_EQ(point.EnumConnections(e.ReleaseAndGetAddressOf()), S_OK);
    CONNECTDATA data[3];
    ULONG fetched = 0;
    // Three are asked for and two exist: S_FALSE, with the first two entries still valid. The sink
    // that reconnected comes last, so the cookies are 2 and then 3.
    EXPECT_EQ(e->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cb);
    EXPECT_EQ(data[1].dwCookie, cc);
    EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(static_cast<IDispatch*>(b.Get())));
    // Next gives the caller a reference in each entry it fills; the third was not filled and must
    // not be released.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumConnections> clone;
    // The clone starts at the position of the original, here past the first connection, so its
    // first entry has cookie 3.
    ASSERT_EQ(e->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
    // The count pointer may be null when a single entry is asked for.
    EXPECT_EQ(clone->Next(1, data, nullptr), S_OK);
    EXPECT_EQ(data[0].dwCookie, cc);
    data[0].pUnk->Release();
    EXPECT_EQ(clone->Skip(1), S_FALSE);
}

TEST_F(ConnectionTest, ContainerFindsAndEnumeratesItsPoints)
{
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(m_source->FindConnectionPoint(kEventsIid, point.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(point.Get(), &m_source->Point());
    EXPECT_EQ(m_source->FindConnectionPoint(IID_IDispatch, point.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Get(), nullptr);

    ComPtr<IEnumConnectionPoints> e;
    ASSERT_EQ(m_source->EnumConnectionPoints(e.ReleaseAndGetAddressOf()), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    // Adopts the reference that Next handed out, so found[0] needs no Release of its own.
    point.Attach(found[0]);
    IID iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kEventsIid);
    ComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(point->GetConnectionPointContainer(back.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(back.Get(), static_cast<IConnectionPointContainer*>(m_source.Get()));
    EXPECT_TRUE(point.As<IUnknown>());
    EXPECT_FALSE(point.As<IDispatch>());

    // An object without points (the codec objects): lookups fail, enumeration is empty.
    EXPECT_EQ(FindConnectionPointIn({}, kEventsIid, point.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(EnumConnectionPointsOf({}, e.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(e->Next(1, found, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(ConnectionTest, PointSharesTheContainersLifetime)
{
    bool gone = false;
    {
        // This reference ends with the block, which leaves the connection as the sink's only
        // owner.
        ComPtr<Sink> sink = Make<Sink>("S", &m_log, &gone);
        DWORD cookie = 0;
        ASSERT_EQ(m_source->Point().Advise(sink.Get(), &cookie), S_OK);
    }
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(m_source->FindConnectionPoint(kEventsIid, point.ReleaseAndGetAddressOf()), S_OK);
    m_source = nullptr;  // the point's reference keeps the container, and so the sink
    EXPECT_FALSE(gone);
    point = nullptr;
    EXPECT_TRUE(gone);  // connected sinks go with the container
}

}  // namespace
