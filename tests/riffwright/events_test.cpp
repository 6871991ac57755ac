// Connection points and event delivery: the Error a failing StartConversion raises (here: no
// source and no output, so the two are the same) reaches every sink in connection order,
// arguments reversed, whatever a sink answers.
#include "com/connection.h"
#include "host.h"

namespace {

using EventsTest = RiffwrightHost;

struct Delivery {
    std::string sink;
    DISPID id;
    WORD flags;
    UINT namedArgs;
    std::vector<VARIANT> args;  // as received: reversed
};

// Sink that logs each Invoke and returns a fixed answer. Several sinks share one log, so the order
// of entries shows the order of delivery; the log is held by plain pointer and must outlive them.
class RecordingSink : public ComObjectRoot, public IDispatch {
public:
    RecordingSink(std::string name, std::vector<Delivery>* log, HRESULT answer)
        : m_name(std::move(name)), m_log(log), m_answer(answer)
    {
    }
    void* GetInterface(REFIID riid)
    {
        // Events arrive through Invoke, so the IDispatch pointer also serves as the event
        // interface.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__IRiffwrightObjEvents)
            return static_cast<IDispatch*>(this);
        return nullptr;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Delivery d{m_name, id, flags, params->cNamedArgs, {}};
        // The arguments are copied in the order of rgvarg, since params belongs to the caller and
        // is only good during the call.
        for (UINT i = 0; i < params->cArgs; ++i) d.args.push_back(params->rgvarg[i]);
        m_log->push_back(std::move(d));
        return m_answer;
    }

private:
    std::string m_name;
    std::vector<Delivery>* m_log;
    HRESULT m_answer;
};

ComPtr<IUnknown> MakeSink(std::string name, std::vector<Delivery>* log, HRESULT answer = S_OK)
{
    ComPtr<IUnknown> sink;
    EXPECT_EQ(ComObject<RecordingSink>::CreateInstance(nullptr, IID_IUnknown, sink.ReleaseAndGetVoidAddressOf(),
                                                       std::move(name), log, answer),
              S_OK);
    return sink;
}

ComPtr<IConnectionPoint> EventPoint(IDispatch* control)
{
    ComPtr<IConnectionPointContainer> container = ComPtr<IDispatch>(control).As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IRiffwrightObjEvents, point.ReleaseAndGetAddressOf()), S_OK);
    return point;
}

// Checks the two arguments from the end: args[0] is the message, declared last, and args[1] the
// error code, E_FAIL. An ASSERT that fails here returns from this helper only, so the calling test
// goes on.
void ExpectSameFileError(const Delivery& d, const std::string& sink)
{
    EXPECT_EQ(d.sink, sink);
    EXPECT_EQ(d.id, DISPID_Error);
    EXPECT_EQ(d.flags, DISPATCH_METHOD);
    EXPECT_EQ(d.namedArgs, 0u);
    ASSERT_EQ(d.args.size(), 2u);
    ASSERT_EQ(d.args[0].vt, VT_BSTR);  // ErrorMessage comes first
    EXPECT_EQ(d.args[0].bstrVal.ToUtf8(),
              "The source file is the same as the target file. Cannot perform this conversion");
    ASSERT_EQ(d.args[1].vt, VT_I4);
    EXPECT_EQ(d.args[1].lVal, E_FAIL);
}

TEST_F(EventsTest, ErrorReachesSinksInConnectionOrderWithArgumentsReversed)
{
    std::vector<Delivery> log;
    ComPtr<IDispatch> control = CreateControl();
    ComPtr<IConnectionPoint> point = EventPoint(control.Get());
    ComPtr<IUnknown> first = MakeSink("first", &log, E_FAIL);  // a failing sink stops nobody
    ComPtr<IUnknown> second = MakeSink("second", &log);
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->Advise(first.Get(), &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(second.Get(), &secondCookie), S_OK);

    // The call itself returns S_OK though the conversion can't start; the failure shows up in the
    // event.
    ASSERT_EQ(Call(control.Get(), rw::StartConversion), S_OK);
    ASSERT_EQ(log.size(), 2u);
    ExpectSameFileError(log[0], "first");
    ExpectSameFileError(log[1], "second");

    // Clearing the log lets the next count stand for the second run alone: one entry, from the
    // sink still connected.
    log.clear();
    ASSERT_EQ(point->Unadvise(firstCookie), S_OK);
    ASSERT_EQ(Call(control.Get(), rw::StartConversion), S_OK);
    ASSERT_EQ(log.size(), 1u);
    ExpectSameFileError(log[0], "second");
    ASSERT_EQ(point->Unadvise(secondCookie), S_OK);
}

TEST_F(EventsTest, StopWithoutAConversionRaisesNothing)
{
    std::vector<Delivery> log;
    ComPtr<IDispatch> control = CreateControl();
    ComPtr<IConnectionPoint> point = EventPoint(control.Get());
    ComPtr<IUnknown> sink = MakeSink("sink", &log);
    DWORD cookie = 0;
    // Advised before the calls so that a stray event would be logged; the second stop checks that
    // repeating it is quiet too.
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::StopConversion), S_OK);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
}

TEST_F(EventsTest, ControlHasPropertyNotifyAndEventPoints)
{
    // The temporary control pointer is gone after this line; the container reference keeps the
    // object alive.
    ComPtr<IConnectionPointContainer> container = CreateControl().As<IConnectionPointContainer>();
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
    std::vector<IID> iids;
    IConnectionPoint* point = nullptr;
    ULONG fetched = 0;
    // Next hands out one referenced point at a time, so each must be released by hand; the loop
    // ends when fewer than the one requested comes back.
    while (points->Next(1, &point, &fetched) == S_OK && fetched == 1) {
        IID iid;
        EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
        iids.push_back(iid);
        point->Release();
    }
    // Comparing whole vectors fixes the order and the number of points as well as their ids.
    EXPECT_EQ(iids, (std::vector<IID>{IPropertyNotifySink::iid, DIID__IRiffwrightObjEvents}));

    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, none.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);
}

TEST_F(EventsTest, CodecObjectsHaveNoConnectionPoints)
{
    // The codec object does offer the container interface, so its lack of points must show in the
    // answers of that container, not in a failed query.
    ComPtr<IConnectionPointContainer> container = Create(CLSID_AVICodec).As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IRiffwrightObjEvents, point.ReleaseAndGetAddressOf()),
              CONNECT_E_NOCONNECTION);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
    IConnectionPoint* any = nullptr;
    // Starts at 7 so that the zero checked below must have been written by Next.
    ULONG fetched = 7;
    EXPECT_EQ(points->Next(1, &any, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

}  // namespace
