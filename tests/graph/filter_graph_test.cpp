// The filter graph: membership, connection with the colour converter, rendering into the
// multiplexer, running to EC_COMPLETE, error aborts, stopping at any moment, progress.
#include <sys/stat.h>

#include <fstream>

#include "graph/graph_test_util.h"
#include "graph/test_filters.h"
#include "media/core/media_format.h"
#include "media/core/media_module.h"

namespace {

ComPtr<IGraphBuilder> NewGraph()
{
    return Create<IGraphBuilder>(CLSID_FilterGraph);
}

// Counts by walking the graph's enumerator until Next returns something other than S_OK.
// ReleaseAndGetAddressOf drops the previous filter on each turn, so the walk leaves no reference
// behind that would upset the reference counts other checks compare.
int FilterCount(IGraphBuilder* graph)
{
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.ReleaseAndGetAddressOf());
    int n = 0;
    ComPtr<IBaseFilter> f;
    ULONG fetched = 0;
    while (e->Next(1, f.ReleaseAndGetAddressOf(), &fetched) == S_OK) ++n;
    return n;
}

// Release returns the count that is left, so a matched AddRef and Release reads it without
// changing it. The tests use it for differences between two moments, not for absolute values.
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

// ---- Membership ----

TEST(GraphMembership, NamesAreUniqueAndRemovalBreaksConnections)
{
    ComPtr<IGraphBuilder> graph = NewGraph();
    auto source = Make<PushSource>(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 0));
    auto sink = Make<CollectSink>();
    // Taken before the graph sees the filter, as the base for both later comparisons.
    ULONG before = RefCount(source.Get());
    EXPECT_EQ(graph->AddFilter(source.Get(), u"Same"), S_OK);
    // A clash of names is a success with a warning code: the filter goes in under the changed name
    // "Same 0001". Adding the same filter a second time is refused, even under a name that is
    // free.
    EXPECT_EQ(graph->AddFilter(sink.Get(), u"Same"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(graph->AddFilter(sink.Get(), u"Again"), E_INVALIDARG);
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(graph->FindFilterByName(u"Same 0001", found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(found.Get(), static_cast<IBaseFilter*>(sink.Get()));
    found = nullptr;
    EXPECT_EQ(RefCount(source.Get()), before + 1) << "the graph holds one reference";

    ASSERT_EQ(graph->Connect(&source->m_pin, &sink->m_pin), S_OK);
    EXPECT_EQ(FilterCount(graph.Get()), 2);
    EXPECT_EQ(graph->RemoveFilter(sink.Get()), S_OK);
    ComPtr<IPin> peer;
    // Asked of the source's pin, not the removed filter's: removal has to undo both ends, or the
    // source would go on pointing at a filter that has left the graph.
    EXPECT_EQ(source->m_pin.ConnectedTo(peer.ReleaseAndGetAddressOf()), VFW_E_NOT_CONNECTED);
    FILTER_INFO info;
    // QueryFilterInfo hands out a counted reference in `pGraph`, which a caller normally has to
    // release. Here it must be null, so there is nothing to give back.
    sink->QueryFilterInfo(&info);
    EXPECT_EQ(info.pGraph, nullptr);
    EXPECT_EQ(graph->RemoveFilter(sink.Get()), VFW_E_NOT_FOUND);

    // The source is still a member at this point, so this shows that the graph's own end releases
    // its filters and clears their pointer back to it.
    graph = nullptr;
    EXPECT_EQ(RefCount(source.Get()), before) << "releasing the graph lets go of its filters";
    EXPECT_EQ(source->Graph(), nullptr);
}

// ---- Connect and Render ----

struct ConnectCase {
    const char* name;
    AM_MEDIA_TYPE offered;
    GUID acceptedSubtype;  // the sink takes only this
    HRESULT result;
    // 2 is the source and the sink alone; 3 means that the graph added a converter between them.
    int filters;  // in the graph afterwards
};

void PrintTo(const ConnectCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphConnect : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(GraphConnect, ConnectsDirectlyOrThroughTheColourConverter)
{
    const ConnectCase& k = GetParam();
    ComPtr<IGraphBuilder> graph = NewGraph();
    auto source = Make<PushSource>(k.offered);
    auto sink = Make<CollectSink>();
    GUID wanted = k.acceptedSubtype;
    // The sink refuses every other subtype, so a direct connection can succeed only when the
    // source already offers this one. That is what forces the detour through the converter.
    sink->m_pin.accept = [wanted](const AM_MEDIA_TYPE& mt) { return mt.subtype == wanted; };
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(sink.Get(), u"Sink");
    EXPECT_EQ(graph->Connect(&source->m_pin, &sink->m_pin), k.result);
    EXPECT_EQ(FilterCount(graph.Get()), k.filters);
    ComPtr<IBaseFilter> converter;
    // The graph gives the filter it inserts a fixed name, so finding that name tells an inserted
    // converter from any other third filter.
    bool inserted = SUCCEEDED(graph->FindFilterByName(u"Color Space Converter", converter.ReleaseAndGetAddressOf()));
    EXPECT_EQ(inserted, k.filters == 3);
    if (SUCCEEDED(k.result)) {
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(sink->m_pin.ConnectionMediaType(&mt), S_OK);
        EXPECT_EQ(mt.subtype, k.acceptedSubtype);
    }
}

// In NothingHelps the source offers sound and the sink wants RGB32, which no colour conversion can
// bridge. The count of 2 shows that a failed attempt leaves no converter behind in the graph.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphConnect,
    ::testing::Values(
        ConnectCase{"Direct", MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 0), MEDIASUBTYPE_RGB24, S_OK, 2},
        ConnectCase{"ThroughConverter", MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 0), MEDIASUBTYPE_RGB32, S_OK, 3},
        ConnectCase{"ToYuv", MakeVideoType(MEDIASUBTYPE_RGB32, 8, 8, 0), MEDIASUBTYPE_I420, S_OK, 3},
        ConnectCase{"NothingHelps", MakePcmType(44100, 2), MEDIASUBTYPE_RGB32, VFW_E_NO_ACCEPTABLE_TYPES, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The source is deliberately never added. Being next to a pin of a member is not enough: both ends
// have to belong to the graph.
TEST(GraphConnect, RefusesPinsOutsideTheGraph)
{
    ComPtr<IGraphBuilder> graph = NewGraph();
    auto source = Make<PushSource>(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 0));
    auto sink = Make<CollectSink>();
    graph->AddFilter(sink.Get(), u"Sink");
    EXPECT_EQ(graph->Connect(&source->m_pin, &sink->m_pin), VFW_E_NOT_IN_GRAPH);
    EXPECT_EQ(graph->Connect(nullptr, &sink->m_pin), E_POINTER);
    EXPECT_EQ(graph->Render(&source->m_pin), VFW_E_NOT_IN_GRAPH);
}

TEST(GraphRender, TakesTheFirstFreeMultiplexerInput)
{
    TempDir dir;
    ComPtr<IGraphBuilder> graph = NewGraph();
    auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
    // The builder works on a graph it is given, so this comes before SetOutputFileName, which puts
    // the multiplexer into that graph.
    builder->SetFiltergraph(graph.Get());
    ComPtr<IBaseFilter> mux;
    std::u16string out = Utf8ToUtf16(dir.File("out.avi"));
    ASSERT_EQ(builder->SetOutputFileName(&MEDIASUBTYPE_Avi, out.c_str(), mux.ReleaseAndGetAddressOf(), nullptr), S_OK);
    auto audio = Make<PushSource>(MakePcmType(44100, 2));
    auto video = Make<PushSource>(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 400000));
    // RGB8 pictures are indices into a colour table, which makes this the one source here that the
    // multiplexer has to refuse.
    auto lonely = Make<PushSource>(MakeVideoType(MEDIASUBTYPE_RGB8, 8, 8, 400000));
    graph->AddFilter(audio.Get(), u"Audio");
    graph->AddFilter(video.Get(), u"Video");
    graph->AddFilter(lonely.Get(), u"Palette");
    EXPECT_EQ(graph->Render(&audio->m_pin), S_OK);
    EXPECT_EQ(graph->Render(&video->m_pin), S_OK);
    // A pin that already has a peer is reported as such; it is not given a second multiplexer
    // input.
    EXPECT_EQ(graph->Render(&video->m_pin), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(graph->Render(&lonely->m_pin), VFW_E_CANNOT_RENDER) << "no AVI stream carries a palette";
    ComPtr<IPin> first, second, third;
    mux->FindPin(u"Input 01", first.ReleaseAndGetAddressOf());
    mux->FindPin(u"Input 02", second.ReleaseAndGetAddressOf());
    mux->FindPin(u"Input 03", third.ReleaseAndGetAddressOf());
    ComPtr<IPin> peer;
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->ConnectedTo(peer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(peer.Get(), static_cast<IPin*>(&audio->m_pin));
    EXPECT_EQ(second->ConnectedTo(peer.ReleaseAndGetAddressOf()), S_OK);
    // Rendering filled inputs 01 and 02 in the order of the calls, sound first. The third is there
    // but unconnected, so the refused palette stream has not taken it.
    EXPECT_EQ(third->ConnectedTo(peer.ReleaseAndGetAddressOf()), VFW_E_NOT_CONNECTED) << "one free input stays";
}

// ---- The file writer and the capture graph builder ----

struct SinkPathCase {
    const char* name;
    std::string path;  // "$" is the test's directory
    HRESULT result;
};

void PrintTo(const SinkPathCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputFile : public ::testing::TestWithParam<SinkPathCase> {};

TEST_P(OutputFile, IsCheckedWhenTheMultiplexerIsSetUp)
{
    const SinkPathCase& k = GetParam();
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before the set-up looks at the file. The size check at the end relies on them.
    std::ofstream(dir.File("existing.avi")) << "old";
    std::ofstream(dir.File("file.txt")) << "x";
    mkdir(dir.File("folder.avi").c_str(), 0755);
    std::string path = k.path;
    // rfind with position 0 tests for a leading "$": "$/new.avi" becomes the test's directory
    // followed by "/new.avi", while "/dev/null" stays as it is.
    if (path.rfind("$", 0) == 0) path = dir.Path().string() + path.substr(1);

    ComPtr<IGraphBuilder> graph = NewGraph();
    auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
    builder->SetFiltergraph(graph.Get());
    ComPtr<IBaseFilter> mux;
    std::u16string wide = Utf8ToUtf16(path);
    EXPECT_EQ(builder->SetOutputFileName(&MEDIASUBTYPE_Avi, wide.c_str(), mux.ReleaseAndGetAddressOf(), nullptr),
              k.result);
    // On success the graph holds the multiplexer and the file writer. A refused path must leave it
    // empty, not with half of the pair.
    EXPECT_EQ(FilterCount(graph.Get()), SUCCEEDED(k.result) ? 2 : 0);
    EXPECT_EQ(bool(mux), SUCCEEDED(k.result));
    // Nothing is created or replaced before the run.
    struct stat st {};
    EXPECT_NE(stat(dir.File("new.avi").c_str(), &st), 0);
    ASSERT_EQ(stat(dir.File("existing.avi").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
}

// Win32 error 3 is "path not found"; it covers both a folder that does not exist and a plain file
// used as one. An existing directory gives "access denied" instead, and a path ending in a slash
// names no file at all, so it is an invalid argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFile,
    ::testing::Values(SinkPathCase{"NewFile", "$/new.avi", S_OK}, SinkPathCase{"ExistingFile", "$/existing.avi", S_OK},
                      SinkPathCase{"Device", "/dev/null", S_OK},
                      SinkPathCase{"MissingFolder", "$/no/such/folder/out.avi", HRESULT_FROM_WIN32(3)},
                      SinkPathCase{"FileAsFolder", "$/file.txt/out.avi", HRESULT_FROM_WIN32(3)},
                      SinkPathCase{"Directory", "$/folder.avi", E_ACCESSDENIED},
                      SinkPathCase{"FolderName", "$/new/", E_INVALIDARG}, SinkPathCase{"Empty", "", E_INVALIDARG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, OnlyAviIsMade)
{
    auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
    ComPtr<IGraphBuilder> graph;
    // No graph has been set on this builder, and it does not make one up for the caller.
    EXPECT_EQ(builder->GetFiltergraph(graph.ReleaseAndGetAddressOf()), E_UNEXPECTED);
    EXPECT_EQ(builder->SetOutputFileName(&MEDIASUBTYPE_PCM, u"/tmp/x.wav", nullptr, nullptr), E_NOTIMPL);
}

// ---- Running ----

ConversionSetup ShortClip(const TempDir& dir)
{
    ConversionSetup setup;
    setup.source = Fixture("wmv2-wmav2.wmv");
    setup.output = dir.File("out.avi");
    setup.width = 160;
    setup.height = 120;
    setup.fps = 25;
    // 1.5 s in 100 ns units. At 25 fps this is 37.5 pictures, which the file rounds up to 38.
    setup.length = 15000000;
    return setup;
}

// 60 s at 10 fps, 600 pictures: enough work for a test to act while the graph is still running.
ConversionSetup LongClip(const TempDir& dir)
{
    ConversionSetup setup = ShortClip(dir);
    setup.source = Fixture("long-60s.wmv");
    setup.fps = 10;
    setup.length = 600000000;
    return setup;
}

TEST(GraphRun, PostsOneCompleteToTheNotifyWindowAndReportsTheRange)
{
    TempDir dir;
    Conversion c;
    ASSERT_EQ(BuildConversion(ShortClip(dir), &c), S_OK);
    ComPtr<IReferenceClock> clock;
    c.graph.As<IMediaFilter>()->GetSyncSource(clock.ReleaseAndGetAddressOf());
    EXPECT_EQ(clock, nullptr) << "no clock: as fast as the filters go";
    // Made before Run, and kept across both runs below, so its counts add up over the two.
    EventWindow window(c.events.Get());
    LONGLONG duration = 0;
    EXPECT_EQ(c.muxSeeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 15000000);
    ASSERT_EQ(c.control->Run(), S_OK);
    OAFilterState state;
    c.control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    ASSERT_TRUE(window.WaitFor(EC_COMPLETE, 30000));
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(window.Count(EC_COMPLETE), 1);
    // One event must cause one window message, not only one entry in the event queue.
    EXPECT_EQ(window.Messages(), 1);
    LONGLONG position = 0;
    c.muxSeeking->GetCurrentPosition(&position);
    // The 38th picture runs from 1.48 s to 1.52 s, so the position ends near 15200000: past the
    // range, but by less than one 400000 unit picture.
    EXPECT_GE(position, 15000000);
    EXPECT_LT(position, 15000000 + 400000) << "within one picture of the range";
    LONGLONG graphDuration = 0;
    EXPECT_EQ(c.graph.As<IMediaSeeking>()->GetDuration(&graphDuration), S_OK);
    EXPECT_EQ(graphDuration, 15000000);
    EXPECT_EQ(c.control->Stop(), S_OK);

    // The same graph runs again from the start.
    ASSERT_EQ(c.control->Run(), S_OK);
    // The window still counts the first run's event, so 2 means that the second run has ended as
    // well.
    ASSERT_TRUE(PumpMessagesUntil([&] { return window.Count(EC_COMPLETE) == 2; }, 30000));
    c.Release();
    probe::File f = probe::Probe(dir.File("out.avi"));
    // 38 pictures, not 76: the second run replaces the file instead of adding to it.
    EXPECT_EQ(f.video.frames, 38);
}

TEST(GraphRun, StopsFromInsideTheNotificationHandler)
{
    TempDir dir;
    Conversion c;
    ASSERT_EQ(BuildConversion(LongClip(dir), &c), S_OK);
    // The handler stops the graph at the first event it sees; the multiplexer's first
    // notification is the end, so ask for an early event through the graph's own sink.
    EventWindow window(c.events.Get());
    bool stopped = false;
    window.onEvent = [&] {
        // Stop is called while the notification is still being handled, which would hang if the
        // graph waited for that handler to return. The flag turns true only when Stop succeeds,
        // and keeps later events from stopping the graph again.
        if (!stopped) stopped = SUCCEEDED(c.control->Stop());
    };
    ASSERT_EQ(c.control->Run(), S_OK);
    c.graph.As<IMediaEventSink>()->Notify(EC_USERABORT, 0, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return stopped; }, 30000));
    OAFilterState state;
    c.control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    c.Release();
    probe::File f = probe::Probe(dir.File("out.avi"));
    // The stop can fall at any point of the run, so the test asks only that the file can be read,
    // not how much is in it.
    EXPECT_TRUE(f.readable);
}

TEST(GraphRun, StopMidRunLeavesAPlayablePartialFileAndProgressRises)
{
    TempDir dir;
    Conversion c;
    ASSERT_EQ(BuildConversion(LongClip(dir), &c), S_OK);
    EventWindow window(c.events.Get());
    ASSERT_EQ(c.control->Run(), S_OK);
    std::vector<LONGLONG> positions;
    // The predicate doubles as the sampler: every poll records the position until 3 s of output
    // are written.
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            LONGLONG p = 0;
            c.muxSeeking->GetCurrentPosition(&p);
            positions.push_back(p);
            return p >= 3 * UNITS;
        },
        60000));
    EXPECT_EQ(c.control->Stop(), S_OK);
    LONGLONG stoppedAt = 0;
    // Read after Stop, when no more is written, so it can be held against the finished file.
    c.muxSeeking->GetCurrentPosition(&stoppedAt);
    EXPECT_EQ(window.Count(EC_COMPLETE), 0);
    // Equal neighbours are allowed, since polls can come faster than pictures are written. A step
    // back is not.
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
    EXPECT_GT(positions.back(), positions.front());
    c.Release();

    probe::File f = probe::Probe(dir.File("out.avi"));
    ASSERT_TRUE(f.readable);
    EXPECT_EQ(f.video.codec, "rawvideo");
    // The wait reached 3 s, which at 10 fps is 30 pictures. The upper limit of 600 is the whole
    // clip, so staying under it shows that the run really was cut short.
    EXPECT_GE(f.video.frames, 30);
    EXPECT_LT(f.video.frames, 600);
    // The position is where every stream is written up to; streams lead one another by at
    // most the multiplexer's interleaving span.
    EXPECT_GE(double(f.video.frames) / 10.0 + 0.1, double(stoppedAt) / UNITS);
    // With a stop at 3.25 s the two checks accept 32 to 47 pictures: at most a tenth of a second
    // behind the position and at most 1.5 s ahead of it.
    EXPECT_LE(double(f.video.frames) / 10.0, double(stoppedAt) / UNITS + 1.5);
    // Every picture written decodes.
    EXPECT_EQ(probe::Pictures(dir.File("out.avi"), "bgr24", 160, 120, 3, dir.Path().string()).size(),
              size_t(f.video.frames));
}

TEST(GraphRun, AFilterThatFailsAbortsWithItsHresult)
{
    TempDir dir;
    ConversionSetup setup = ShortClip(dir);
    auto timeline = Create<IAMTimeline>(CLSID_AMTimeline);
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    // The video stream goes to a sink that fails on its third picture instead.
    ComPtr<IPin> videoOut;
    c.engine->GetGroupOutputPin(0, videoOut.ReleaseAndGetAddressOf());
    ComPtr<IPin> peer;
    videoOut->ConnectedTo(peer.ReleaseAndGetAddressOf());
    // Disconnect works on one pin at a time, so both ends are freed before the video pin can be
    // given its new sink.
    c.graph->Disconnect(peer.Get());
    c.graph->Disconnect(videoOut.Get());
    auto failing = Make<CollectSink>();
    constexpr HRESULT kFailure = static_cast<HRESULT>(0x8004020B);
    failing->FailAt(3, kFailure);
    c.graph->AddFilter(failing.Get(), u"Failing");
    // The sound still goes to the multiplexer, so one stream fails while the other is healthy.
    ASSERT_EQ(c.graph->Connect(videoOut.Get(), &failing->m_pin), S_OK);

    EventWindow window(c.events.Get());
    ASSERT_EQ(c.control->Run(), S_OK);
    ASSERT_TRUE(window.WaitFor(EC_ERRORABORT, 30000));
    // Leaves time for a second abort or a late completion, both of which the counts below rule
    // out.
    PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(window.Count(EC_ERRORABORT), 1);
    EXPECT_EQ(window.Param(EC_ERRORABORT), kFailure);
    EXPECT_EQ(window.Count(EC_COMPLETE), 0) << "a stream that failed never ends";
    EXPECT_EQ(c.control->Stop(), S_OK);
    c.Release();
}

TEST(GraphRun, AWriteErrorAbortsWithTheDiskFullHresult)
{
    TempDir dir;
    ConversionSetup setup = ShortClip(dir);
    // On Linux /dev/full can be opened but every write fails with "no space left". Set-up and Run
    // therefore succeed, and the error comes up only while data is being written.
    setup.output = "/dev/full";
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    EventWindow window(c.events.Get());
    ASSERT_EQ(c.control->Run(), S_OK);
    ASSERT_TRUE(window.WaitFor(EC_ERRORABORT, 30000));
    // Win32 error 112 is ERROR_DISK_FULL.
    EXPECT_EQ(window.Param(EC_ERRORABORT), HRESULT_FROM_WIN32(112));
    EXPECT_EQ(window.Count(EC_COMPLETE), 0);
    EXPECT_EQ(c.control->Stop(), S_OK);
    c.Release();
}

TEST(GraphRun, RunFailsWhenAFilterCannotStart)
{
    TempDir dir;
    ConversionSetup setup = ShortClip(dir);
    setup.output = dir.File("sub/out.avi");
    // The folder has to exist while the graph is built, because set-up already refuses a missing
    // one.
    mkdir(dir.File("sub").c_str(), 0755);
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    // The folder goes between set-up and run: the writer cannot create the file.
    rmdir(dir.File("sub").c_str());
    // The failure comes back from Run itself, with the same code that set-up gives for a missing
    // folder, and the graph must be back in the stopped state, not left half started.
    EXPECT_EQ(c.control->Run(), HRESULT_FROM_WIN32(3));
    OAFilterState state;
    c.control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    c.Release();
}

TEST(GraphClock, TheDefaultClockIsPickedUnlessRemoved)
{
    ComPtr<IGraphBuilder> graph = NewGraph();
    auto filter = graph.As<IMediaFilter>();
    ComPtr<IReferenceClock> clock;
    auto control = graph.As<IMediaControl>();
    // Nobody has set a clock, so Run chooses one. It cannot be swapped while the graph runs.
    ASSERT_EQ(control->Run(), S_OK);
    filter->GetSyncSource(clock.ReleaseAndGetAddressOf());
    EXPECT_NE(clock, nullptr);
    EXPECT_EQ(filter->SetSyncSource(nullptr), VFW_E_NOT_STOPPED);
    control->Stop();
    // Setting null while stopped is a lasting choice of "no clock": the next Run must not pick the
    // default again.
    EXPECT_EQ(filter->SetSyncSource(nullptr), S_OK);
    control->Run();
    filter->GetSyncSource(clock.ReleaseAndGetAddressOf());
    EXPECT_EQ(clock, nullptr);
    // With nothing to render each run is complete at once; events wait until they are taken.
    auto events = graph.As<IMediaEventEx>();
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Both runs have left their event in the queue, and a timeout of 0 takes them without waiting.
    // The third call finds the queue empty and gives E_ABORT.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
    }
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    control->Stop();
}

TEST(GraphRun, ReleasingEverythingLeavesNoObjectBehind)
{
    long before = MediaModule().LockCount();
    {
        // The inner block ends the life of the conversion, the window and the folder before the
        // count is taken again.
        TempDir dir;
        Conversion c;
        ASSERT_EQ(BuildConversion(ShortClip(dir), &c), S_OK);
        EventWindow window(c.events.Get());
        ASSERT_EQ(c.control->Run(), S_OK);
        ASSERT_TRUE(window.WaitFor(EC_COMPLETE, 30000));
        c.Release();
    }
    EXPECT_EQ(MediaModule().LockCount(), before) << "a connection or a thread kept an object alive";
}

TEST(GraphRun, ASourceWithoutSoundGetsASilentTrackOfTheRangesLength)
{
    TempDir dir;
    ConversionSetup setup = ShortClip(dir);
    setup.source = Fixture("video-only.wmv");  // 320x240, 30 fps, 1 s
    setup.width = 320;
    setup.height = 240;
    setup.fps = 30;
    setup.length = 10000000;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    EventWindow window(c.events.Get());
    ASSERT_EQ(c.control->Run(), S_OK);
    ASSERT_TRUE(window.WaitFor(EC_COMPLETE, 30000));
    c.Release();
    probe::File f = probe::Probe(setup.output);
    EXPECT_EQ(f.video.frames, 30);
    EXPECT_EQ(f.audio.codec, "pcm_s16le");
    // 1 s at 44100 Hz, although the source has no audio stream to take it from.
    EXPECT_EQ(probe::AudioSamples(setup.output, 2, dir.Path().string()), 44100);
}

}  // namespace
