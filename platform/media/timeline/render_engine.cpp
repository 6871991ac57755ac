/*
 * Turns a timeline into chains of connected filters, one per group, and hands out the last output
 * pin of a chain. ConnectFrontEnd has BuildGroup make the chains, with SourceFor supplying the
 * reader at the head. ApplyTiming then tells the filters the render range and clip placement;
 * SetRenderRange repeats that step alone, without rebuilding. m_added records what went into the
 * graph, so that RemoveFrontEnd can undo a finished or half-built front end.
 */
#include "media/timeline/render_engine.h"

#include <algorithm>
#include <cstdlib>

#include "com/factory.h"
#include "media/core/media_format.h"
#include "media/core/media_module.h"

ComModule& RenderEngine::Module()
{
    return MediaModule();
}

void* RenderEngine::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IRenderEngine) return static_cast<IRenderEngine*>(this);
    return nullptr;
}

HRESULT RenderEngine::SetTimelineObject(IAMTimeline* timeline)
{
    if (!timeline) return E_POINTER;
    // ConnectFrontEnd walks the groups through GroupCount and Group, which IAMTimeline does not
    // offer, so another implementation of the interface is refused here.
    if (!dynamic_cast<Timeline*>(timeline)) return E_INVALIDARG;
    m_timeline = timeline;
    return S_OK;
}

HRESULT RenderEngine::GetTimelineObject(IAMTimeline** timeline)
{
    if (!timeline) return E_POINTER;
    return m_timeline.CopyTo(timeline);
}

HRESULT RenderEngine::GetFilterGraph(IGraphBuilder** graph)
{
    if (!graph) return E_POINTER;
    m_graph.CopyTo(graph);
    return m_graph ? S_OK : S_FALSE;
}

HRESULT RenderEngine::SetFilterGraph(IGraphBuilder* graph)
{
    // RemoveFrontEnd takes the filters out of m_graph, so swapping the graph under a built front
    // end would leave them behind in the old one.
    if (m_connected) return VFW_E_WRONG_STATE;
    m_graph = graph;
    return S_OK;
}

bool RenderEngine::GraphRunning() const
{
    // A graph that is paused counts as running too; the timeout of 0 keeps GetState from waiting
    // for a state change to finish.
    ComPtr<IMediaControl> control = m_graph ? m_graph.As<IMediaControl>() : nullptr;
    OAFilterState state = State_Stopped;
    return control && SUCCEEDED(control->GetState(0, &state)) && state != State_Stopped;
}

HRESULT RenderEngine::SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (m_connected && GraphRunning()) return VFW_E_NOT_STOPPED;
    // The values are stored unchecked and take effect in ApplyTiming: at once for a built front
    // end, otherwise when ConnectFrontEnd gets there.
    m_rangeSet = true;
    m_rangeStart = start;
    m_rangeStop = stop;
    if (m_connected) ApplyTiming();
    return S_OK;
}

HRESULT RenderEngine::Add(IBaseFilter* filter, const char16_t* name)
{
    HRESULT hr = m_graph->AddFilter(filter, name);
    if (SUCCEEDED(hr)) m_added.emplace_back(filter);
    return hr;
}

HRESULT RenderEngine::Join(IPin* output, IPin* input)
{
    return m_graph->ConnectDirect(output, input, nullptr);
}

// Returns a borrowed pointer that m_sources keeps alive, or null with the reason in *hr. On reuse
// *hr is left as the caller set it, so the pointer is what tells success. Names are compared
// exactly: two spellings of one path open two readers. An empty name skips the search, so gaps do
// not share a filter.
MediaSourceFilter* RenderEngine::SourceFor(const BSTR& name, HRESULT* hr)
{
    // A file both groups use is read once.
    if (name.Length() > 0)
        for (auto& s : m_sources)
            if (s.name == name.Str()) return s.filter.Get();
    MediaSourceFilter* raw = nullptr;
    *hr = ComObject<MediaSourceFilter>::Create(&raw);
    if (FAILED(*hr)) return nullptr;
    ComPtr<MediaSourceFilter> filter;
    filter.Attach(raw);
    *hr = filter->Open(name.ToUtf8());
    if (FAILED(*hr)) return nullptr;
    *hr = Add(filter.Get(), name.Length() > 0 ? name.c_str() : u"Gap Source");
    if (FAILED(*hr)) return nullptr;
    m_sources.push_back({name.Length() > 0 ? name.Str() : std::u16string(), filter});
    return raw;
}

namespace {

// The group's picture type with the pixel shape that keeps the source's display shape, also
// when the group's size stretches the picture: the multiplexer then tells players the shape.
AM_MEDIA_TYPE GroupTypeKeepingShape(const AM_MEDIA_TYPE& groupType, const AM_MEDIA_TYPE& sourceType)
{
    AM_MEDIA_TYPE mt = groupType;
    VideoTypeFacts facts;
    if (ReadUncompressedVideoType(groupType, &facts))
        SetVideoTypeSampleAspect(&mt, SampleAspectKeepingDisplay(sourceType, facts.width, facts.height));
    return mt;
}

}  // namespace

// On failure filters may already be in the graph; ConnectFrontEnd answers that by calling
// RemoveFrontEnd, so nothing is undone here.
HRESULT RenderEngine::BuildGroup(TimelineNode* node, Group* group)
{
    if (!node->HasMediaType()) return VFW_E_INVALIDMEDIATYPE;
    const AM_MEDIA_TYPE& mt = node->MediaType();
    group->video = mt.majortype == MEDIATYPE_Video;
    std::vector<TimelineNode*> clips;
    node->CollectSources(&clips);
    // CollectSources looks through all tracks, so two clips on different tracks are refused as
    // well. A group with no clip goes on with a gap source.
    if (clips.size() > 1) return E_NOTIMPL;
    group->clip = clips.empty() ? nullptr : clips[0];

    HRESULT hr = S_OK;
    group->source = SourceFor(group->clip ? group->clip->MediaName() : BSTR(), &hr);
    if (!group->source) return hr;

    if (group->video) {
        FrameRateConverterFilter* rate = nullptr;
        VideoStretchFilter* stretch = nullptr;
        hr = ComObject<FrameRateConverterFilter>::Create(&rate);
        if (FAILED(hr)) return hr;
        group->rate.Attach(rate);
        hr = ComObject<VideoStretchFilter>::Create(&stretch);
        if (FAILED(hr)) return hr;
        group->stretch.Attach(static_cast<IBaseFilter*>(stretch));
        group->stretchFilter = stretch;
        hr = stretch->SetOutputType(GroupTypeKeepingShape(mt, group->source->Video().Type()));
        if (FAILED(hr)) return hr;
        if (FAILED(hr = Add(rate, u"Frame Rate Converter")) || FAILED(hr = Add(group->stretch.Get(), u"Stretch")))
            return hr;
        if (FAILED(hr = Join(&group->source->Video(), &rate->Input()))) return hr;
        return Join(&rate->Output(), stretch->PinAt(0));
    }
    AudioFormatFilter* audio = nullptr;
    hr = ComObject<AudioFormatFilter>::Create(&audio);
    if (FAILED(hr)) return hr;
    group->audio.Attach(static_cast<IBaseFilter*>(audio));
    group->audioFilter = audio;
    if (FAILED(hr = Add(group->audio.Get(), u"Audio Format"))) return hr;
    return Join(&group->source->Audio(), audio->PinAt(0));
}

void RenderEngine::ApplyTiming()
{
    REFERENCE_TIME duration = 0;
    m_timeline->GetDuration(&duration);
    RenderRange range = ResolveRenderRange(duration, m_rangeSet, m_rangeStart, m_rangeStop);
    // -1 marks a source no clip has claimed. If two groups share a file and need it from
    // 20,000,000 and 5,000,000, its entry goes -1, 20,000,000, 5,000,000, and reading starts at
    // 0.5 s. An entry still at -1 becomes 0 in the last loop.
    std::vector<REFERENCE_TIME> starts(m_sources.size(), -1);
    for (Group& g : m_groups) {
        GroupTiming t;
        t.range = range;
        if (g.clip) {
            t.hasClip = true;
            t.clip = {g.clip->Start(), g.clip->Stop(), g.clip->MediaStart(), g.clip->MediaStop()};
        }
        if (g.video) {
            const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(g.node->MediaType());
            t.width = vih->bmiHeader.biWidth;
            t.height = std::abs(vih->bmiHeader.biHeight);
            t.rate = GroupFrameRate(g.node->OutputFPS());
            // A frame time of 400,000 gives 10,000,000 / 400,000 = 25 frames per second; 0 or less
            // gives 0.0 instead of a division by zero.
            if (const VIDEOINFOHEADER* sv = MediaTypeVideoInfo(g.source->Video().Type()))
                t.sourceRate = sv->AvgTimePerFrame > 0 ? double(UNITS) / double(sv->AvgTimePerFrame) : 0.0;
            g.rate->SetTiming(t);
            g.stretchFilter->SetTiming(t);
        } else {
            // PCM 16-bit stereo 44.1 kHz unless the group's type says otherwise.
            if (const WAVEFORMATEX* wfx = MediaTypeWaveFormat(g.node->MediaType())) {
                t.sampleRate = int(wfx->nSamplesPerSec);
                t.channels = wfx->nChannels;
            }
            g.audioFilter->SetTiming(t);
        }
        g.timing = t;
        // Reading starts where the first clip that uses the file comes into the range.
        for (size_t i = 0; i < m_sources.size(); ++i) {
            if (m_sources[i].filter.Get() != g.source || !t.hasClip) continue;
            // A clip that begins before the range is entered part-way: the later of range start
            // and clip start is turned into file time.
            REFERENCE_TIME from = t.clip.MediaTimeAt(std::max(range.start, t.clip.timelineStart));
            starts[i] = starts[i] < 0 ? from : std::min(starts[i], from);
        }
    }
    for (size_t i = 0; i < m_sources.size(); ++i)
        m_sources[i].filter->SetStartPosition(std::max<REFERENCE_TIME>(starts[i], 0));
}

void RenderEngine::RemoveFrontEnd()
{
    if (m_graph) {
        // The graph is stopped before filters leave it, since their threads run while it streams.
        if (auto control = m_graph.As<IMediaControl>()) control->Stop();
        for (auto& f : m_added) m_graph->RemoveFilter(f.Get());
    }
    m_added.clear();
    // Groups hold bare pointers to the sources, so they go before m_sources.
    m_groups.clear();
    m_sources.clear();
    m_connected = false;
}

HRESULT RenderEngine::ConnectFrontEnd()
{
    if (!m_timeline) return E_UNEXPECTED;
    if (m_connected) RemoveFrontEnd();
    if (!m_graph) {
        HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      m_graph.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
    }
    // A rebuild has just stopped the graph in RemoveFrontEnd; this catches a graph from the host
    // that is already running.
    if (GraphRunning()) return VFW_E_NOT_STOPPED;
    auto* timeline = dynamic_cast<Timeline*>(m_timeline.Get());
    for (size_t i = 0; i < timeline->GroupCount(); ++i) {
        Group group;
        group.node = timeline->Group(i);
        HRESULT hr = BuildGroup(group.node, &group);
        if (FAILED(hr)) {
            RemoveFrontEnd();  // nothing stays in the graph
            return hr;
        }
        m_groups.push_back(std::move(group));
    }
    m_connected = true;
    ApplyTiming();
    return S_OK;
}

HRESULT RenderEngine::GetGroupOutputPin(LONG group, IPin** pin)
{
    if (!pin) return E_POINTER;
    *pin = nullptr;
    if (!m_connected) return E_UNEXPECTED;
    if (group < 0 || size_t(group) >= m_groups.size()) return E_INVALIDARG;
    const Group& g = m_groups[size_t(group)];
    IPin* out = g.video ? static_cast<IPin*>(&g.stretchFilter->Output()) : static_cast<IPin*>(&g.audioFilter->Output());
    // The pin leaves as a bare pointer, so the caller's reference is added by hand.
    out->AddRef();
    *pin = out;
    return S_OK;
}

HRESULT RenderEngine::ScrapIt()
{
    RemoveFrontEnd();
    // The timeline and the range stay, so ConnectFrontEnd can build again, in a new graph unless
    // SetFilterGraph supplies one.
    m_graph = nullptr;
    return S_OK;
}

IClassFactory* RenderEngineFactory()
{
    static ClassFactory<RenderEngine> factory;
    return &factory;
}
