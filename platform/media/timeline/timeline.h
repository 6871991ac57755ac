// The editing timeline and the render engine that turns it into the front end of a filter graph.
//
//   timeline   CoCreateInstance(CLSID_AMTimeline, ..., IAMTimeline); CreateEmptyNode makes
//              GROUP, TRACK and SOURCE nodes (IAMTimelineObj). A group (IAMTimelineGroup,
//              IAMTimelineComp) has a media type and an output frame rate and holds tracks
//              (VTrackInsBefore); a track (IAMTimelineTrack) holds sources (SrcAdd); a source
//              (IAMTimelineSrc) names a file, its place on the timeline (SetStartStop) and the
//              part of the file it shows (SetMediaTimes). Groups are numbered in the order
//              AddGroup added them.
//   engine     CoCreateInstance(CLSID_RenderEngine, ..., IRenderEngine); SetTimelineObject,
//              ConnectFrontEnd builds the front end in its own filter graph (GetFilterGraph);
//              GetGroupOutputPin(n) is group n's output, to be connected further by the caller.
//
// The front end of one group:
//   video  source -> trim to the clip -> frame-rate conversion to the group's rate (a frame is
//          repeated or dropped; a timeline point without a clip shows black) -> stretch to the
//          group's size and convert to its format: the group's media type, RGB24 with
//          bottom-up rows, AvgTimePerFrame set from the rate.
//   audio  source -> trim to the clip -> resampled to the group's format: PCM 16-bit, stereo,
//          44100 Hz unless the group's type has a WAVEFORMATEX; gaps are silence.
// A file that several clips name is opened and demultiplexed once (one reader, one output per
// stream). A clip whose file has no stream of its group's kind is a gap. Decoding, scaling and
// handing on to what follows the group output run on separate threads.
//
// Output times start at 0 at the start of the render range: [0, timeline duration) when none
// is set, else [start, stop) cut to the timeline (a stop at or before the start: the timeline's
// end). Video pictures lie on the group's rate from that start, so a group holds
// ceil(range x rate) pictures; audio holds round(range x sample rate) samples. The group output
// filters answer IMediaSeeking: duration the range, position the stream time handed on.
//
// Limits of this implementation: one source clip per group (ConnectFrontEnd: E_NOTIMPL for
// more); stretch mode RESIZEF_STRETCH only; no transitions, effects or compositions;
// ValidateSourceNames checks and reports but shows no dialog and replaces nothing.
//
// Ownership: a node holds its children (a group its tracks, a track its sources); the timeline
// holds its groups; the engine holds the timeline and its graph; the graph holds the front-end
// filters. Out-parameters are transfer full (filters.h). BSTRs are values.
// Threads: apartment thread of the creator. The front end streams on its own threads once the
// graph runs (graph.h).
#pragma once

#include "com/bstr.h"
#include "media/graph/graph.h"

enum TIMELINE_MAJOR_TYPE {
    TIMELINE_MAJOR_TYPE_COMPOSITE = 1,
    TIMELINE_MAJOR_TYPE_TRACK = 2,
    TIMELINE_MAJOR_TYPE_SOURCE = 4,
    TIMELINE_MAJOR_TYPE_TRANSITION = 8,
    TIMELINE_MAJOR_TYPE_EFFECT = 16,
    TIMELINE_MAJOR_TYPE_GROUP = 128,
};

// Stretch modes of a video source.
constexpr int RESIZEF_STRETCH = 0;
constexpr int RESIZEF_CROP = 1;
constexpr int RESIZEF_PRESERVEASPECTRATIO = 2;
constexpr int RESIZEF_PRESERVEASPECTRATIO_NOLETTERBOX = 3;

// ValidateSourceNames flags.
constexpr LONG SFN_VALIDATEF_CHECK = 0x01;
constexpr LONG SFN_VALIDATEF_POPUP = 0x02;
constexpr LONG SFN_VALIDATEF_TELLME = 0x04;
constexpr LONG SFN_VALIDATEF_REPLACE = 0x08;

struct IAMTimeline;
struct IAMTimelineGroup;

struct IAMTimelineObj : IUnknown {
    static constexpr GUID iid = MakeGuid("{78530B77-61F9-11D2-8CAD-00A024580902}");
    // Place on the timeline. A group's or track's span is that of what it holds.
    virtual HRESULT GetStartStop(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // Sources only (E_NOTIMPL for groups and tracks); E_INVALIDARG for stop < start or start < 0.
    virtual HRESULT SetStartStop(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) = 0;
};

struct IAMTimelineGroup : IUnknown {
    static constexpr GUID iid = MakeGuid("{9EED4F00-B8A6-11D2-8023-00C0DF10D434}");
    // Video: MEDIATYPE_Video, an uncompressed RGB subtype (RGB24, RGB32, RGB555, RGB565) with a
    // VIDEOINFOHEADER of a positive size. Audio: MEDIATYPE_Audio with subtype GUID_NULL or PCM
    // and no format block, or a 16-bit PCM WAVEFORMATEX. Anything else: E_INVALIDARG (the
    // group keeps its type). E_POINTER for null.
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) = 0;
    // VFW_E_INVALIDMEDIATYPE (and an empty type) before one was set.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE* mt) = 0;
    // Frames per second of a video group (default 15); E_INVALIDARG for 0 or less.
    virtual HRESULT SetOutputFPS(double fps) = 0;
    virtual HRESULT GetOutputFPS(double* fps) = 0;
};

// A node holding tracks (groups).
struct IAMTimelineComp : IUnknown {
    static constexpr GUID iid = MakeGuid("{EAE58536-622E-11D2-8CAD-00A024580902}");
    // Inserts `track` (a TRACK node not held elsewhere) before the track of that priority;
    // -1 (or past the end) appends it.
    virtual HRESULT VTrackInsBefore(IAMTimelineObj* track, LONG priority) = 0;
    virtual HRESULT VTrackGetCount(LONG* count) = 0;
    virtual HRESULT GetVTrack(IAMTimelineObj** track, LONG priority) = 0;
};

struct IAMTimelineTrack : IUnknown {
    static constexpr GUID iid = MakeGuid("{EAE58538-622E-11D2-8CAD-00A024580902}");
    // `source`: a SOURCE node not held elsewhere.
    virtual HRESULT SrcAdd(IAMTimelineObj* source) = 0;
    virtual HRESULT GetSourcesCount(LONG* count) = 0;
};

struct IAMTimelineSrc : IUnknown {
    static constexpr GUID iid = MakeGuid("{78530B79-61F9-11D2-8CAD-00A024580902}");
    // The part of the file shown, in 100 ns units of the file's own time.
    virtual HRESULT GetMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // E_INVALIDARG for stop < start or start < 0.
    virtual HRESULT SetMediaTimes(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT GetMediaName(BSTR* name) = 0;
    // Any path the source reader opens (.asx included), UTF-16.
    virtual HRESULT SetMediaName(BSTR name) = 0;
    // RESIZEF_STRETCH only (E_NOTIMPL for the other modes).
    virtual HRESULT SetStretchMode(int mode) = 0;
    virtual HRESULT GetStretchMode(int* mode) = 0;
};

struct IAMTimeline : IUnknown {
    static constexpr GUID iid = MakeGuid("{78530B74-61F9-11D2-8CAD-00A024580902}");
    // GROUP, TRACK or SOURCE (E_NOTIMPL for the other kinds). (transfer full)
    virtual HRESULT CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE type) = 0;
    // A GROUP node not yet added; E_INVALIDARG otherwise.
    virtual HRESULT AddGroup(IAMTimelineObj* group) = 0;
    virtual HRESULT GetGroupCount(LONG* count) = 0;
    virtual HRESULT GetGroup(IAMTimelineObj** group, LONG index) = 0;
    // The latest stop of any source.
    virtual HRESULT GetDuration(REFERENCE_TIME* duration) = 0;
    // With SFN_VALIDATEF_CHECK: S_OK when every source's file exists, S_FALSE when one does
    // not. `mediaLocator` and `notifyEvent` are not used (may be null / 0).
    virtual HRESULT ValidateSourceNames(LONG flags, IUnknown* mediaLocator, LONG_PTR notifyEvent) = 0;
};

struct IRenderEngine : IUnknown {
    static constexpr GUID iid = MakeGuid("{6BEE3A81-66C9-11D2-918F-00C0DF10D434}");
    virtual HRESULT SetTimelineObject(IAMTimeline* timeline) = 0;
    virtual HRESULT GetTimelineObject(IAMTimeline** timeline) = 0;
    // The graph ConnectFrontEnd builds in (made by ConnectFrontEnd when none was given).
    // Before one exists *graph is null and the answer S_FALSE.
    virtual HRESULT GetFilterGraph(IGraphBuilder** graph) = 0;
    // Only before ConnectFrontEnd (VFW_E_WRONG_STATE after).
    virtual HRESULT SetFilterGraph(IGraphBuilder* graph) = 0;
    // The part of the timeline rendered (see above); applies to a front end already built while
    // its graph is stopped (VFW_E_NOT_STOPPED while it runs).
    virtual HRESULT SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    // Builds the front end of every group. E_UNEXPECTED without a timeline; a group without a
    // media type: VFW_E_INVALIDMEDIATYPE; a file that cannot be opened: the source reader's
    // HRESULT (source_reader.h). A failure leaves nothing added to the graph.
    virtual HRESULT ConnectFrontEnd() = 0;
    // The output pin of group `group`; E_INVALIDARG for no such group, E_UNEXPECTED before
    // ConnectFrontEnd.
    virtual HRESULT GetGroupOutputPin(LONG group, IPin** pin) = 0;
    // Stops the graph, removes the front end from it and lets go of the graph.
    virtual HRESULT ScrapIt() = 0;
};

inline constexpr CLSID CLSID_AMTimeline = MakeGuid("{78530B75-61F9-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_RenderEngine = MakeGuid("{64D8A8E0-80A2-11D2-8CF3-00A0C9441E20}");

inline constexpr const GUID& IID_IAMTimeline = IAMTimeline::iid;
inline constexpr const GUID& IID_IAMTimelineObj = IAMTimelineObj::iid;
inline constexpr const GUID& IID_IAMTimelineGroup = IAMTimelineGroup::iid;
inline constexpr const GUID& IID_IAMTimelineComp = IAMTimelineComp::iid;
inline constexpr const GUID& IID_IAMTimelineTrack = IAMTimelineTrack::iid;
inline constexpr const GUID& IID_IAMTimelineSrc = IAMTimelineSrc::iid;
inline constexpr const GUID& IID_IRenderEngine = IRenderEngine::iid;
