// The render engine (what hosts see: timeline.h).
//
// Ownership: the engine holds its timeline, its graph and the front-end filters it made (the
// graph holds them too). Threads: the apartment thread of the creator only.
#pragma once

#include <string>
#include <vector>

#include "media/timeline/audio_format_filter.h"
#include "media/timeline/frame_rate_converter.h"
#include "media/timeline/media_source.h"
#include "media/timeline/timeline_objects.h"
#include "media/timeline/video_stretch.h"

class RenderEngine : public ComObjectRoot, public IRenderEngine {
public:
    RenderEngine() = default;
    ~RenderEngine() = default;
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    HRESULT SetTimelineObject(IAMTimeline* timeline) override;
    HRESULT GetTimelineObject(IAMTimeline** timeline) override;
    HRESULT GetFilterGraph(IGraphBuilder** graph) override;
    HRESULT SetFilterGraph(IGraphBuilder* graph) override;
    HRESULT SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT ConnectFrontEnd() override;
    HRESULT GetGroupOutputPin(LONG group, IPin** pin) override;
    HRESULT ScrapIt() override;

private:
    struct Source {
        std::u16string name;
        ComPtr<MediaSourceFilter> filter;
    };
    struct Group {
        bool video = false;
        TimelineNode* node = nullptr;  // the group; held by the timeline
        TimelineNode* clip = nullptr;  // held by the timeline
        MediaSourceFilter* source = nullptr;
        ComPtr<FrameRateConverterFilter> rate;
        ComPtr<IBaseFilter> stretch;  // a VideoStretchFilter
        ComPtr<IBaseFilter> audio;    // an AudioFormatFilter
        VideoStretchFilter* stretchFilter = nullptr;
        AudioFormatFilter* audioFilter = nullptr;
        GroupTiming timing;
    };

    HRESULT BuildGroup(TimelineNode* node, Group* group);
    MediaSourceFilter* SourceFor(const BSTR& name, HRESULT* hr);
    HRESULT Add(IBaseFilter* filter, const char16_t* name);
    HRESULT Join(IPin* output, IPin* input);
    // Range and placement of every group, and where each source starts reading.
    void ApplyTiming();
    void RemoveFrontEnd();
    bool GraphRunning() const;

    ComPtr<IAMTimeline> m_timeline;
    ComPtr<IGraphBuilder> m_graph;
    std::vector<Source> m_sources;
    std::vector<Group> m_groups;
    std::vector<ComPtr<IBaseFilter>> m_added;  // what ConnectFrontEnd put in the graph
    bool m_connected = false;
    bool m_rangeSet = false;
    REFERENCE_TIME m_rangeStart = 0;
    REFERENCE_TIME m_rangeStop = 0;
};
