// The timeline and its nodes (what hosts see: timeline.h), and what the render engine reads
// of them.
//
// Ownership: a node holds its children; a child points back at its parent without a reference
// (the parent clears that pointer when it goes); the timeline holds its groups. Threads: the
// apartment thread of the creator only.
#pragma once

#include <vector>

#include "media/timeline/timeline.h"

class TimelineNode : public ComObjectRoot,
                     public IAMTimelineObj,
                     public IAMTimelineGroup,
                     public IAMTimelineComp,
                     public IAMTimelineTrack,
                     public IAMTimelineSrc {
public:
    explicit TimelineNode(TIMELINE_MAJOR_TYPE type) : m_type(type) {}
    ~TimelineNode();
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // IAMTimelineObj
    HRESULT GetStartStop(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetStartStop(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) override;
    // IAMTimelineGroup
    HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE* mt) override;
    HRESULT SetOutputFPS(double fps) override;
    HRESULT GetOutputFPS(double* fps) override;
    // IAMTimelineComp
    HRESULT VTrackInsBefore(IAMTimelineObj* track, LONG priority) override;
    HRESULT VTrackGetCount(LONG* count) override;
    HRESULT GetVTrack(IAMTimelineObj** track, LONG priority) override;
    // IAMTimelineTrack
    HRESULT SrcAdd(IAMTimelineObj* source) override;
    HRESULT GetSourcesCount(LONG* count) override;
    // IAMTimelineSrc
    HRESULT GetMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetMediaTimes(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT GetMediaName(BSTR* name) override;
    HRESULT SetMediaName(BSTR name) override;
    HRESULT SetStretchMode(int mode) override;
    HRESULT GetStretchMode(int* mode) override;

    // For the timeline and the render engine.
    TIMELINE_MAJOR_TYPE Type() const { return m_type; }
    bool HasParent() const { return m_parent != nullptr || m_inTimeline; }
    void SetInTimeline() { m_inTimeline = true; }
    bool HasMediaType() const { return m_hasMediaType; }
    const AM_MEDIA_TYPE& MediaType() const { return m_mediaType; }
    double OutputFPS() const { return m_fps; }
    // Every source under this node, in track order.
    void CollectSources(std::vector<TimelineNode*>* sources);
    REFERENCE_TIME Start() const { return m_start; }
    REFERENCE_TIME Stop() const { return m_stop; }
    REFERENCE_TIME MediaStart() const { return m_mediaStart; }
    REFERENCE_TIME MediaStop() const { return m_mediaStop; }
    const BSTR& MediaName() const { return m_mediaName; }

private:
    HRESULT Adopt(IAMTimelineObj* child, TIMELINE_MAJOR_TYPE wanted, TimelineNode** node);

    TIMELINE_MAJOR_TYPE m_type;
    TimelineNode* m_parent = nullptr;  // not counted: the parent holds us
    bool m_inTimeline = false;
    std::vector<ComPtr<IAMTimelineObj>> m_children;  // each a TimelineNode
    // Group
    bool m_hasMediaType = false;
    AM_MEDIA_TYPE m_mediaType;
    double m_fps = 15.0;
    // Source
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    REFERENCE_TIME m_mediaStart = 0;
    REFERENCE_TIME m_mediaStop = 0;
    BSTR m_mediaName;
    int m_stretchMode = RESIZEF_STRETCH;
};

class Timeline : public ComObjectRoot, public IAMTimeline {
public:
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    HRESULT CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE type) override;
    HRESULT AddGroup(IAMTimelineObj* group) override;
    HRESULT GetGroupCount(LONG* count) override;
    HRESULT GetGroup(IAMTimelineObj** group, LONG index) override;
    HRESULT GetDuration(REFERENCE_TIME* duration) override;
    HRESULT ValidateSourceNames(LONG flags, IUnknown* mediaLocator, LONG_PTR notifyEvent) override;

    size_t GroupCount() const { return m_groups.size(); }
    TimelineNode* Group(size_t index) const;

private:
    std::vector<ComPtr<IAMTimelineObj>> m_groups;  // each a TimelineNode
};

// The node behind a timeline interface of ours; null for anything else.
TimelineNode* TimelineNodeOf(IUnknown* object);
// A node held as its IAMTimelineObj.
inline TimelineNode* AsNode(const ComPtr<IAMTimelineObj>& obj)
{
    return static_cast<TimelineNode*>(obj.Get());
}
