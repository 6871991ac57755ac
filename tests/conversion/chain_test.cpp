// The compressor chain's graph helpers on doubles: which pin FindPin takes, and SetNoClock's
// removal of the reference clock with its two messages.
#include <gtest/gtest.h>

#include "com/factory.h"
#include "engine/ConversionEngine.h"
#include "media/core/enumerators.h"
#include "media/graph/graph.h"

namespace {

// A pin that answers what FindPin asks: its connection state and its direction.
class StatePin : public ComObjectRoot, public IPin {
public:
    // Both HRESULTs are handed back unchanged, so a test can make either question fail on its own.
    StatePin(HRESULT connectedTo, HRESULT queryDirection, PIN_DIRECTION dir)
        : m_connectedTo(connectedTo), m_queryDirection(queryDirection), m_dir(dir)
    {
    }
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == IID_IPin ? static_cast<IPin*>(this) : nullptr;
    }
    HRESULT Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Disconnect() override { return E_NOTIMPL; }
    HRESULT ConnectedTo(IPin** pin) override
    {
        *pin = nullptr;
        return m_connectedTo;  // S_OK would hand out a peer; FindPin only reads the answer
    }
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
    // The direction is filled in even when the answer is a failure. A caller that ignored the
    // HRESULT would therefore take the pin for a usable one, which pin 6 below would bring to
    // light.
    HRESULT QueryDirection(PIN_DIRECTION* dir) override
    {
        *dir = m_dir;
        return m_queryDirection;
    }
    HRESULT QueryId(BSTR*) override { return E_NOTIMPL; }
    HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
    HRESULT EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }

private:
    HRESULT m_connectedTo, m_queryDirection;
    PIN_DIRECTION m_dir;
};

// A filter that offers a fixed list of pins, or fails to enumerate them when `enumerable` is
// false. The remaining methods are there only to satisfy the interface.
class PinFilter : public ComObjectRoot, public IBaseFilter {
public:
    PinFilter(std::vector<ComPtr<IPin>> pins, bool enumerable) : m_pins(std::move(pins)), m_enumerable(enumerable) {}
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IBaseFilter) return static_cast<IBaseFilter*>(this);
        return nullptr;
    }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Run(REFERENCE_TIME) override { return S_OK; }
    HRESULT GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    HRESULT SetSyncSource(IReferenceClock*) override { return S_OK; }
    HRESULT GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
    HRESULT EnumPins(IEnumPins** out) override
    {
        if (!m_enumerable) return E_FAIL;
        return CreatePinEnumerator(m_pins, out);
    }
    // The interface's lookup by pin id, not the engine's static FindPin under test, which takes a
    // direction, an index and a state.
    HRESULT FindPin(LPCOLESTR, IPin**) override { return VFW_E_NOT_FOUND; }
    HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
    HRESULT JoinFilterGraph(IFilterGraph*, LPCOLESTR) override { return S_OK; }

private:
    std::vector<ComPtr<IPin>> m_pins;
    bool m_enumerable;
};

// The parameter order differs from StatePin's constructor: the direction's answer comes last here
// so that it can default to S_OK.
ComPtr<IPin> MakePin(HRESULT connectedTo, PIN_DIRECTION dir, HRESULT queryDirection = S_OK)
{
    StatePin* pin = nullptr;
    EXPECT_EQ(ComObject<StatePin>::Create(&pin, connectedTo, queryDirection, dir), S_OK);
    ComPtr<IPin> held;
    // Attach adds no reference of its own; `held` becomes the owner of the new pin.
    held.Attach(pin);
    return held;
}

ComPtr<IBaseFilter> MakeFilter(std::vector<ComPtr<IPin>> pins, bool enumerable = true)
{
    PinFilter* filter = nullptr;
    EXPECT_EQ(ComObject<PinFilter>::Create(&filter, std::move(pins), enumerable), S_OK);
    ComPtr<IBaseFilter> held;
    held.Attach(filter);
    return held;
}

TEST(CompressorChainTest, FindPinCountsPinsOfTheWantedDirectionAndState)
{
    // The two kinds of pin that must not count sit among the others on purpose. Were pin 3 taken
    // as unconnected, input index 1 would give pin 3 instead of pin 4; were pin 6 counted, index 2
    // would give it instead of nothing.
    std::vector<ComPtr<IPin>> pins = {
        MakePin(VFW_E_NOT_CONNECTED, PINDIR_INPUT),          // 0
        MakePin(S_OK, PINDIR_INPUT),                         // 1 connected
        MakePin(VFW_E_NOT_CONNECTED, PINDIR_OUTPUT),         // 2
        MakePin(E_FAIL, PINDIR_INPUT),                       // 3 neither state: never counted
        MakePin(VFW_E_NOT_CONNECTED, PINDIR_INPUT),          // 4
        MakePin(S_OK, PINDIR_OUTPUT),                        // 5 connected
        MakePin(VFW_E_NOT_CONNECTED, PINDIR_INPUT, E_FAIL),  // 6 direction unknown: never counted
    };
    ComPtr<IBaseFilter> filter = MakeFilter(pins);
    struct Case {
        PIN_DIRECTION dir;
        // Counts from 0 among the matching pins only, not among all pins of the filter. The
        // unconnected inputs are pins 0 and 4, so index 1 means pin 4.
        int index;
        bool connected;
        int expected;  // -1: none
    } cases[] = {
        {PINDIR_INPUT, 0, false, 0}, {PINDIR_INPUT, 1, false, 4},  {PINDIR_INPUT, 2, false, -1},
        {PINDIR_INPUT, 0, true, 1},  {PINDIR_INPUT, 1, true, -1},  {PINDIR_OUTPUT, 0, false, 2},
        {PINDIR_OUTPUT, 0, true, 5}, {PINDIR_OUTPUT, 1, true, -1}, {PINDIR_OUTPUT, 1, false, -1},
    };
    for (const Case& c : cases) {
        ComPtr<IPin> found = CConversionEngine::FindPin(filter.Get(), c.dir, c.index, c.connected);
        // `expected` is a position in `pins`, and the comparison is by pointer: the very same pin
        // must come back, not just one with the same state.
        IPin* expected = c.expected < 0 ? nullptr : pins[size_t(c.expected)].Get();
        EXPECT_EQ(found.Get(), expected) << c.dir << " " << c.index << " " << c.connected;
    }
    // Without a filter the answer is an empty pointer.
    EXPECT_EQ(CConversionEngine::FindPin(nullptr, PINDIR_INPUT, 0, false).Get(), nullptr);
    // Pin 0 would match here if the pins could be listed, so the empty result comes from the
    // failed enumeration alone.
    EXPECT_EQ(CConversionEngine::FindPin(MakeFilter(pins, false).Get(), PINDIR_INPUT, 0, false).Get(), nullptr);
}

// A graph whose IMediaFilter is missing or refuses to drop its clock.
class ClockGraph : public ComObjectRoot, public IGraphBuilder, public IMediaFilter {
public:
    ClockGraph(bool hasMediaFilter, HRESULT setSyncSource)
        : m_hasMediaFilter(hasMediaFilter), m_setSyncSource(setSyncSource)
    {
    }
    // IUnknown is reached through both bases, so each answer needs an explicit cast. IUnknown
    // itself goes through IGraphBuilder every time, which keeps the object's identity the same.
    // Leaving out IMediaFilter is how the double plays a graph without one.
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
            return static_cast<IGraphBuilder*>(this);
        if (riid == IID_IMediaFilter && m_hasMediaFilter) return static_cast<IMediaFilter*>(this);
        return nullptr;
    }
    HRESULT AddFilter(IBaseFilter*, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCOLESTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }
    HRESULT Connect(IPin*, IPin*) override { return E_NOTIMPL; }
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Run(REFERENCE_TIME) override { return S_OK; }
    HRESULT GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    HRESULT SetSyncSource(IReferenceClock* clock) override
    {
        // Recorded before the result is returned, so the test can see the argument even when the
        // double refuses.
        clockGiven = clock;
        ++calls;
        return m_setSyncSource;
    }
    HRESULT GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }

    // Starts as a marker that is not null and is never dereferenced. Finding null afterwards
    // proves that SetSyncSource was called with null, not merely that nothing happened.
    IReferenceClock* clockGiven = reinterpret_cast<IReferenceClock*>(1);
    int calls = 0;

private:
    bool m_hasMediaFilter;
    HRESULT m_setSyncSource;
};

TEST(CompressorChainTest, SetNoClockTakesTheClockAwayAndSaysWhyWhenItCannot)
{
    // The three ways through SetNoClock: success without output, no IMediaFilter, and a filter
    // that refuses. On failure the original code must be returned as well as printed: 0x80004002
    // is E_NOINTERFACE and 0x80040224 is VFW_E_NOT_STOPPED.
    struct Case {
        bool hasMediaFilter;
        HRESULT setSyncSource;
        HRESULT expected;
        const char* printed;
    } cases[] = {
        {true, S_OK, S_OK, ""},
        {false, S_OK, E_NOINTERFACE, "SetNoClock: Failed to QI for media filter!  hr=0x80004002\n"},
        {true, VFW_E_NOT_STOPPED, VFW_E_NOT_STOPPED, "SetNoClock: Failed to set sync source!  hr=0x80040224\n"},
    };
    for (const Case& c : cases) {
        ClockGraph* graph = nullptr;
        ASSERT_EQ(ComObject<ClockGraph>::Create(&graph, c.hasMediaFilter, c.setSyncSource), S_OK);
        ComPtr<IGraphBuilder> held;
        // `held` keeps the graph alive, so the raw pointer can still be used for the checks on
        // `calls` and `clockGiven`.
        held.Attach(graph);
        testing::internal::CaptureStdout();
        HRESULT hr = CConversionEngine::SetNoClock(held.Get());
        // Ends the capture before the first expectation, so that a failure message from the test
        // goes to the real output and not into the compared text.
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(hr, c.expected);
        EXPECT_EQ(printed, c.printed);
        // Without the interface SetNoClock has no way to reach SetSyncSource, so there is no call
        // to check in that case.
        if (c.hasMediaFilter) {
            EXPECT_EQ(graph->calls, 1);
            EXPECT_EQ(graph->clockGiven, nullptr);
        }
    }
}

// The counterpart to the doubles: the graph created through its class id has to keep the setting
// while it runs.
TEST(CompressorChainTest, SetNoClockLeavesARealGraphWithoutClock)
{
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               graph.ReleaseAndGetVoidAddressOf()),
              S_OK);
    EXPECT_EQ(CConversionEngine::SetNoClock(graph.Get()), S_OK);
    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    ASSERT_EQ(control->Run(), S_OK);  // an empty graph runs; it must not pick the default clock
    ComPtr<IReferenceClock> clock;
    // Having no clock is not an error: the call succeeds and the pointer stays empty, so both are
    // checked.
    ASSERT_EQ(graph.As<IMediaFilter>()->GetSyncSource(clock.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(clock.Get(), nullptr);
    control->Stop();
}

}  // namespace
