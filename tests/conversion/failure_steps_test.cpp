// The start failures a host cannot provoke with its settings: each step of the timeline and of
// the render engine's front end made to fail in turn, through stand-in objects registered over
// the media layer's classes for the one start. For each: the events and their order, what the
// engine still holds until the host stops it, the output file left alone, and a next
// conversion on the same control that runs to its end.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "conversion_host.h"
#include "media/timeline/timeline.h"

namespace conversion {
namespace {

using Names = std::vector<std::string>;

// Which calls of the stand-ins fail: by name and the how-many-th call of that name, with the
// HRESULT each returns. Every other call succeeds.
struct FailPlan {
    std::map<std::pair<std::string, int>, HRESULT> failing;
    std::map<std::string, int> calls;  // made so far, by name
    int live = 0;                      // stand-in objects alive

    HRESULT Call(const std::string& name)
    {
        int nth = ++calls[name];
        auto it = failing.find({name, nth});
        return it == failing.end() ? S_OK : it->second;
    }
};

FailPlan* g_plan = nullptr;  // the running case's plan; the test's thread only

// A timeline node of any kind: group, track or source, all interfaces at once.
class StandInNode : public ComObjectRoot,
                    public IAMTimelineObj,
                    public IAMTimelineGroup,
                    public IAMTimelineComp,
                    public IAMTimelineTrack,
                    public IAMTimelineSrc {
public:
    StandInNode() { ++g_plan->live; }
    ~StandInNode() { --g_plan->live; }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IAMTimelineObj) return static_cast<IAMTimelineObj*>(this);
        if (riid == IID_IAMTimelineGroup) return static_cast<IAMTimelineGroup*>(this);
        if (riid == IID_IAMTimelineComp) return static_cast<IAMTimelineComp*>(this);
        if (riid == IID_IAMTimelineTrack) return static_cast<IAMTimelineTrack*>(this);
        if (riid == IID_IAMTimelineSrc) return static_cast<IAMTimelineSrc*>(this);
        return nullptr;
    }
    HRESULT GetStartStop(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT SetStartStop(REFERENCE_TIME, REFERENCE_TIME) override { return g_plan->Call("SetStartStop"); }
    HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE*) override { return E_NOTIMPL; }
    HRESULT SetMediaType(const AM_MEDIA_TYPE*) override { return g_plan->Call("SetMediaType"); }
    HRESULT GetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT SetOutputFPS(double) override { return g_plan->Call("SetOutputFPS"); }
    HRESULT GetOutputFPS(double*) override { return E_NOTIMPL; }
    HRESULT VTrackInsBefore(IAMTimelineObj* track, LONG) override
    {
        m_held.push_back(ComPtr<IAMTimelineObj>(track));
        return g_plan->Call("VTrackInsBefore");
    }
    HRESULT VTrackGetCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetVTrack(IAMTimelineObj**, LONG) override { return E_NOTIMPL; }
    HRESULT SrcAdd(IAMTimelineObj* source) override
    {
        m_held.push_back(ComPtr<IAMTimelineObj>(source));
        return g_plan->Call("SrcAdd");
    }
    HRESULT GetSourcesCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetMediaTimes(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT SetMediaTimes(REFERENCE_TIME, REFERENCE_TIME) override { return g_plan->Call("SetMediaTimes"); }
    HRESULT GetMediaName(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetMediaName(BSTR) override { return g_plan->Call("SetMediaName"); }
    HRESULT SetStretchMode(int) override { return g_plan->Call("SetStretchMode"); }
    HRESULT GetStretchMode(int*) override { return E_NOTIMPL; }

private:
    std::vector<ComPtr<IAMTimelineObj>> m_held;  // a node holds what was put into it
};

class StandInTimeline : public ComObjectRoot, public IAMTimeline {
public:
    StandInTimeline() { ++g_plan->live; }
    ~StandInTimeline() { --g_plan->live; }
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == IID_IAMTimeline ? static_cast<IAMTimeline*>(this) : nullptr;
    }
    HRESULT CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE) override
    {
        *node = nullptr;
        if (HRESULT hr = g_plan->Call("CreateEmptyNode"); FAILED(hr)) return hr;
        return ComObject<StandInNode>::CreateInstance(nullptr, IID_IAMTimelineObj, reinterpret_cast<void**>(node));
    }
    HRESULT AddGroup(IAMTimelineObj* group) override
    {
        m_groups.push_back(ComPtr<IAMTimelineObj>(group));
        return g_plan->Call("AddGroup");
    }
    HRESULT GetGroupCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetGroup(IAMTimelineObj**, LONG) override { return E_NOTIMPL; }
    HRESULT GetDuration(REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT ValidateSourceNames(LONG, IUnknown*, LONG_PTR) override { return g_plan->Call("ValidateSourceNames"); }

private:
    std::vector<ComPtr<IAMTimelineObj>> m_groups;
};

// The render engine's front end, on the real timeline: it fails where the plan says.
class StandInRenderEngine : public ComObjectRoot, public IRenderEngine {
public:
    StandInRenderEngine() { ++g_plan->live; }
    ~StandInRenderEngine() { --g_plan->live; }
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == IID_IRenderEngine ? static_cast<IRenderEngine*>(this) : nullptr;
    }
    HRESULT SetTimelineObject(IAMTimeline* timeline) override
    {
        m_timeline = timeline;
        return S_OK;
    }
    HRESULT GetTimelineObject(IAMTimeline**) override { return E_NOTIMPL; }
    HRESULT GetFilterGraph(IGraphBuilder** graph) override
    {
        *graph = nullptr;
        HRESULT hr = g_plan->Call("GetFilterGraph");
        return FAILED(hr) ? hr : S_FALSE;  // no graph, as before one exists
    }
    HRESULT SetFilterGraph(IGraphBuilder*) override { return S_OK; }
    HRESULT SetRenderRange(REFERENCE_TIME, REFERENCE_TIME) override { return S_OK; }
    HRESULT ConnectFrontEnd() override { return g_plan->Call("ConnectFrontEnd"); }
    HRESULT GetGroupOutputPin(LONG, IPin**) override { return E_UNEXPECTED; }
    HRESULT ScrapIt() override { return S_OK; }

private:
    ComPtr<IAMTimeline> m_timeline;
};

// Makes stand-ins of T, or fails to when the plan says "Create<what>".
template <class T>
class StandInFactory final : public IClassFactory {
public:
    explicit StandInFactory(const char* what) : m_what(what) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!(riid == IID_IUnknown || riid == IID_IClassFactory)) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (HRESULT hr = g_plan->Call(m_what); FAILED(hr)) return hr;
        return ComObject<T>::CreateInstance(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::string m_what;
};

// The stand-in class registered over the media layer's for the life of the object.
class ScopedStandIn {
public:
    ScopedStandIn(REFCLSID clsid, IClassFactory* factory)
    {
        EXPECT_EQ(CoRegisterClassObject(clsid, factory, &m_cookie), S_OK);
    }
    ~ScopedStandIn() { CoRevokeClassObject(m_cookie); }
    ScopedStandIn(const ScopedStandIn&) = delete;
    ScopedStandIn& operator=(const ScopedStandIn&) = delete;

private:
    DWORD m_cookie = 0;
};

constexpr HRESULT kRefused = static_cast<HRESULT>(0x8004F00D);
constexpr HRESULT kRefusedToo = static_cast<HRESULT>(0x80040150);

struct StepCase {
    const char* name;
    const char* stands;  // "timeline" or "render engine"
    std::vector<std::pair<std::pair<std::string, int>, HRESULT>> failing;
    const char* message;
    HRESULT errorNumber;
    bool holdsStandIns = true;    // a stand-in made before the failure is held until the stop
    bool beforeTheOutput = true;  // the step comes before anything touches the output path
};

const StepCase kSteps[] = {
    // F5, F6: the groups' media types.
    {"VideoGroupType",
     "timeline",
     {{{"SetMediaType", 1}, kRefused}},
     "The DirectX video group could not be set",
     kRefused},
    {"AudioGroupType",
     "timeline",
     {{{"SetMediaType", 2}, kRefused}},
     "The DirectX audio could not be instanciate",
     kRefused},
    // F7: the audio group onto the timeline (the video group's result is not looked at).
    {"AudioGroupAdded",
     "timeline",
     {{{"AddGroup", 2}, kRefused}},
     "The DirectX component could not be instanciate",
     kRefused},
    // F8: the track and clip nodes, and the tracks into their groups.
    {"VideoTrackNode",
     "timeline",
     {{{"CreateEmptyNode", 3}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    {"AudioTrackNode",
     "timeline",
     {{{"CreateEmptyNode", 4}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    {"VideoTrackInserted",
     "timeline",
     {{{"VTrackInsBefore", 1}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    {"AudioTrackInserted",
     "timeline",
     {{{"VTrackInsBefore", 2}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    {"VideoClipNode",
     "timeline",
     {{{"CreateEmptyNode", 5}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    {"AudioClipNode",
     "timeline",
     {{{"CreateEmptyNode", 6}, kRefused}},
     "The DirectX component could not be instanciated",
     kRefused},
    // F9: the video clip's four settings; the report carries the OR of their results.
    {"VideoClipRange", "timeline", {{{"SetStartStop", 1}, kRefused}}, "The video source could not be loaded", kRefused},
    {"VideoClipMediaTimes",
     "timeline",
     {{{"SetMediaTimes", 1}, kRefused}},
     "The video source could not be loaded",
     kRefused},
    {"VideoClipName", "timeline", {{{"SetMediaName", 1}, kRefused}}, "The video source could not be loaded", kRefused},
    {"VideoClipStretch",
     "timeline",
     {{{"SetStretchMode", 1}, kRefused}},
     "The video source could not be loaded",
     kRefused},
    {"VideoClipTwoSettings",
     "timeline",
     {{{"SetMediaTimes", 1}, kRefused}, {{"SetStretchMode", 1}, kRefusedToo}},
     "The video source could not be loaded",
     kRefused | kRefusedToo},
    // F10: the audio clip's three settings.
    {"AudioClipRange", "timeline", {{{"SetStartStop", 2}, kRefused}}, "The audio source could not be loaded", kRefused},
    {"AudioClipMediaTimes",
     "timeline",
     {{{"SetMediaTimes", 2}, kRefused}},
     "The audio source could not be loaded",
     kRefused},
    {"AudioClipName",
     "timeline",
     {{{"SetMediaName", 2}, kRefused}, {{"SetStartStop", 2}, kRefusedToo}},
     "The audio source could not be loaded",
     kRefused | kRefusedToo},
    // F11, F12: the clips onto their tracks.
    {"VideoClipAdded",
     "timeline",
     {{{"SrcAdd", 1}, kRefused}},
     "The DirectX video component could not be instanciated",
     kRefused},
    {"AudioClipAdded",
     "timeline",
     {{{"SrcAdd", 2}, kRefused}},
     "The DirectX audio component could not be instanciated",
     kRefused},
    // The render engine and its front end: reported, and the build goes no further.
    {"RenderEngineNotCreated",
     "render engine",
     {{{"CreateRenderEngine", 1}, kRefused}},
     "The DirectX component could nto be instanciate",
     kRefused,
     false},
    {"FrontEndNotConnected",
     "render engine",
     {{{"ConnectFrontEnd", 1}, kRefused}},
     "The file could not be read. Please check that is is of a format that can be decompressed on this computer. "
     "Check that all neccesary codecs to decompress the file are available",
     kRefused,
     true,
     false},
    {"FrontEndWithoutGraph",
     "render engine",
     {{{"GetFilterGraph", 1}, E_FAIL}},
     "The conversion graph could not be built",
     E_FAIL,
     true,
     false},
};

class StartStepFailure : public ConversionHost, public testing::WithParamInterface<const StepCase*> {};

TEST_P(StartStepFailure, ReportsOnceHoldsUntilStoppedAndTheNextConversionRuns)
{
    const StepCase& c = *GetParam();
    FailPlan plan;
    for (const auto& [call, hr] : c.failing) plan.failing[call] = hr;
    g_plan = &plan;

    // An existing file at the output path, and a folder that holds nothing else.
    std::filesystem::create_directory(Out("out"));
    const std::string output = Out("out/result.avi");
    std::ofstream(output) << "an older file";
    Job job;
    job.source = FixturePath("wmv2-wmav2.wmv");
    job.output = output;

    {
        StandInFactory<StandInTimeline> timelines("CreateTimeline");
        StandInFactory<StandInRenderEngine> engines("CreateRenderEngine");
        std::optional<ScopedStandIn> standIn;
        if (std::string(c.stands) == "timeline")
            standIn.emplace(CLSID_AMTimeline, &timelines);
        else
            standIn.emplace(CLSID_RenderEngine, &engines);

        Configure(job);
        ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
        PumpMessagesUntil([] { return false; }, 100);
    }
    // The failing step was reached, and nothing after it ran.
    for (const auto& [call, hr] : c.failing) EXPECT_GE(plan.calls[call.first], call.second) << call.first;
    if (std::string(c.stands) == "timeline") {
        EXPECT_EQ(plan.calls["ValidateSourceNames"], 0);
    }

    // Reported once, with the failing status and the step's text; the build's objects stay.
    ASSERT_EQ(EventNames(), (Names{"Error"}));
    EXPECT_EQ(m_events[0].errorNumber, c.errorNumber);
    EXPECT_EQ(m_events[0].errorMessage, c.message);
    EXPECT_EQ(plan.live > 0, c.holdsStandIns);
    if (c.beforeTheOutput) {
        // The older output is as it was, and nothing was written beside it.
        std::ifstream older(output);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older file");
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Out("out"))) files += entry.exists();
        EXPECT_EQ(files, 1u);
    }

    // The host stops the failed job: its Complete, and every object of the build let go.
    ASSERT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(EventNames(), (Names{"Error", "Complete"}));
    EXPECT_EQ(plan.live, 0);

    // The next conversion on the same control, with the media layer's own objects.
    RunTrace trace = StartAndWait();
    EXPECT_TRUE(trace.completed);
    EXPECT_EQ(EventNames(), (Names{"Error", "Complete", "AboutToRun", "Complete"}));
    media_tools::FileFacts facts = Probe(output);
    EXPECT_GT(facts.video.frames, 0);
    g_plan = nullptr;
}

std::vector<const StepCase*> AllSteps()
{
    std::vector<const StepCase*> cases;
    for (const StepCase& c : kSteps) cases.push_back(&c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, StartStepFailure, testing::ValuesIn(AllSteps()),
                         [](const testing::TestParamInfo<const StepCase*>& info) { return info.param->name; });

}  // namespace
}  // namespace conversion
