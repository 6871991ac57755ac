/*
 * Keeps the edited timeline as a tree: a Timeline holds groups, groups hold tracks and tracks hold
 * sources. One node class plays all three parts, and its type decides which interfaces it answers.
 * Parents hold children by counted references, while a child knows its parent by a bare pointer
 * that serves to refuse a second parent. Spans and the duration are worked out from the sources at
 * each call, so there is nothing to refresh after an edit.
 */
#include "media/timeline/timeline_objects.h"

#include <sys/stat.h>

#include <algorithm>

#include "com/factory.h"
#include "media/core/media_format.h"
#include "media/core/media_module.h"

namespace {

bool IsGroupVideoType(const AM_MEDIA_TYPE& mt)
{
    VideoTypeFacts facts;
    if (!ReadUncompressedVideoType(mt, &facts)) return false;
    return mt.subtype == MEDIASUBTYPE_RGB24 || mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_RGB555 ||
           mt.subtype == MEDIASUBTYPE_RGB565;
}

bool IsGroupAudioType(const AM_MEDIA_TYPE& mt)
{
    if (!(mt.majortype == MEDIATYPE_Audio)) return false;
    if (!(mt.subtype == GUID_NULL) && !(mt.subtype == MEDIASUBTYPE_PCM)) return false;
    // With no format block the type says only that the group is audio, and the render engine then
    // keeps its default rate and channels.
    if (mt.formattype == GUID_NULL || mt.formattype == FORMAT_None) return mt.pbFormat.empty();
    return ReadPcm16Type(mt, nullptr);
}

}  // namespace

TimelineNode* TimelineNodeOf(IUnknown* object)
{
    if (!object) return nullptr;
    ComPtr<IAMTimelineObj> obj;
    // The result is borrowed: the reference taken here ends on return, so it is good only while
    // the caller holds the object. A foreign IAMTimelineObj gives null from the cast.
    if (FAILED(object->QueryInterface(IID_IAMTimelineObj, obj.ReleaseAndGetVoidAddressOf())) || !obj) return nullptr;
    return dynamic_cast<TimelineNode*>(obj.Get());
}

// ---------------------------------------------------------------------------------------
// Nodes

TimelineNode::~TimelineNode()
{
    // A host may still hold a child after its parent is gone; clearing the pointer keeps it from
    // dangling and lets the child be added elsewhere.
    for (auto& child : m_children) AsNode(child)->m_parent = nullptr;
}

ComModule& TimelineNode::Module()
{
    return MediaModule();
}

void* TimelineNode::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IAMTimelineObj) return static_cast<IAMTimelineObj*>(this);
    // A node answers only the interfaces of its own type. That is why SetMediaTimes and
    // SetOutputFPS need no type check, while SetStartStop, on the interface all nodes share, has
    // one.
    if (m_type == TIMELINE_MAJOR_TYPE_GROUP) {
        if (riid == IID_IAMTimelineGroup) return static_cast<IAMTimelineGroup*>(this);
        if (riid == IID_IAMTimelineComp) return static_cast<IAMTimelineComp*>(this);
    }
    if (m_type == TIMELINE_MAJOR_TYPE_TRACK && riid == IID_IAMTimelineTrack)
        return static_cast<IAMTimelineTrack*>(this);
    if (m_type == TIMELINE_MAJOR_TYPE_SOURCE && riid == IID_IAMTimelineSrc) return static_cast<IAMTimelineSrc*>(this);
    return nullptr;
}

// Walks depth first in child order and appends to the list without clearing it. The pointers are
// borrowed from the tree.
void TimelineNode::CollectSources(std::vector<TimelineNode*>* sources)
{
    for (auto& child : m_children) {
        TimelineNode* node = AsNode(child);
        if (node->m_type == TIMELINE_MAJOR_TYPE_SOURCE)
            sources->push_back(node);
        else
            node->CollectSources(sources);
    }
}

HRESULT TimelineNode::GetStartStop(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop) return E_POINTER;
    if (m_type == TIMELINE_MAJOR_TYPE_SOURCE) {
        *start = m_start;
        *stop = m_stop;
        return S_OK;
    }
    std::vector<TimelineNode*> sources;
    CollectSources(&sources);
    *start = *stop = 0;
    // The first source sets *start, since a minimum taken from 0 would stay 0. Sources at 20 to 50
    // and 10 to 30 give start 20, then 10, and stop 50 both times. Without sources the span is 0
    // to 0.
    for (size_t i = 0; i < sources.size(); ++i) {
        *start = i == 0 ? sources[i]->m_start : std::min(*start, sources[i]->m_start);
        *stop = std::max(*stop, sources[i]->m_stop);
    }
    return S_OK;
}

HRESULT TimelineNode::SetStartStop(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (m_type != TIMELINE_MAJOR_TYPE_SOURCE) return E_NOTIMPL;
    if (start < 0 || stop < start) return E_INVALIDARG;
    m_start = start;
    m_stop = stop;
    return S_OK;
}

HRESULT TimelineNode::GetTimelineType(TIMELINE_MAJOR_TYPE* type)
{
    if (!type) return E_POINTER;
    *type = m_type;
    return S_OK;
}

HRESULT TimelineNode::SetMediaType(const AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    if (!IsGroupVideoType(*mt) && !IsGroupAudioType(*mt)) return E_INVALIDARG;
    m_mediaType = *mt;
    m_hasMediaType = true;
    return S_OK;
}

HRESULT TimelineNode::GetMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    if (!m_hasMediaType) {
        *mt = AM_MEDIA_TYPE();
        return VFW_E_INVALIDMEDIATYPE;
    }
    *mt = m_mediaType;
    return S_OK;
}

HRESULT TimelineNode::SetOutputFPS(double fps)
{
    // Written this way the test also refuses NaN, which fps <= 0 would let through.
    if (!(fps > 0)) return E_INVALIDARG;
    m_fps = fps;
    return S_OK;
}

HRESULT TimelineNode::GetOutputFPS(double* fps)
{
    if (!fps) return E_POINTER;
    *fps = m_fps;
    return S_OK;
}

// Sets only the child's side of the link. The caller must then put the node into m_children, both
// to hold it and so that the destructor can clear m_parent again. The type test admits only tracks
// under groups and sources under tracks, so no cycle can arise and the recursion in CollectSources
// ends.
HRESULT TimelineNode::Adopt(IAMTimelineObj* child, TIMELINE_MAJOR_TYPE wanted, TimelineNode** node)
{
    if (!child) return E_POINTER;
    TimelineNode* n = TimelineNodeOf(child);
    if (!n || n->m_type != wanted || n->HasParent() || n == this) return E_INVALIDARG;
    n->m_parent = this;
    *node = n;
    return S_OK;
}

HRESULT TimelineNode::VTrackInsBefore(IAMTimelineObj* track, LONG priority)
{
    TimelineNode* node = nullptr;
    HRESULT hr = Adopt(track, TIMELINE_MAJOR_TYPE_TRACK, &node);
    if (FAILED(hr)) return hr;
    // With three tracks, priority 1 puts the new one between the first and second, and the later
    // ones move up by one; -1 or 3 appends.
    auto at =
        (priority < 0 || size_t(priority) >= m_children.size()) ? m_children.end() : m_children.begin() + priority;
    m_children.insert(at, ComPtr<IAMTimelineObj>(static_cast<IAMTimelineObj*>(node)));
    return S_OK;
}

HRESULT TimelineNode::VTrackGetCount(LONG* count)
{
    if (!count) return E_POINTER;
    *count = LONG(m_children.size());
    return S_OK;
}

HRESULT TimelineNode::GetVTrack(IAMTimelineObj** track, LONG priority)
{
    if (!track) return E_POINTER;
    *track = nullptr;
    if (priority < 0 || size_t(priority) >= m_children.size()) return E_INVALIDARG;
    return m_children[size_t(priority)].CopyTo(track);
}

HRESULT TimelineNode::SrcAdd(IAMTimelineObj* source)
{
    TimelineNode* node = nullptr;
    HRESULT hr = Adopt(source, TIMELINE_MAJOR_TYPE_SOURCE, &node);
    if (FAILED(hr)) return hr;
    m_children.push_back(ComPtr<IAMTimelineObj>(static_cast<IAMTimelineObj*>(node)));
    return S_OK;
}

HRESULT TimelineNode::GetSourcesCount(LONG* count)
{
    if (!count) return E_POINTER;
    *count = LONG(m_children.size());
    return S_OK;
}

HRESULT TimelineNode::GetMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop) return E_POINTER;
    *start = m_mediaStart;
    *stop = m_mediaStop;
    return S_OK;
}

HRESULT TimelineNode::SetMediaTimes(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (start < 0 || stop < start) return E_INVALIDARG;
    m_mediaStart = start;
    m_mediaStop = stop;
    return S_OK;
}

HRESULT TimelineNode::GetMediaName(BSTR* name)
{
    if (!name) return E_POINTER;
    *name = m_mediaName;
    return S_OK;
}

HRESULT TimelineNode::SetMediaName(BSTR name)
{
    // The path is not looked at here; a bad one shows in ValidateSourceNames or when
    // ConnectFrontEnd opens it. An empty name makes the clip a gap.
    m_mediaName = std::move(name);
    return S_OK;
}

HRESULT TimelineNode::SetStretchMode(int mode)
{
    if (mode != RESIZEF_STRETCH) return E_NOTIMPL;
    m_stretchMode = mode;
    return S_OK;
}

HRESULT TimelineNode::GetStretchMode(int* mode)
{
    if (!mode) return E_POINTER;
    *mode = m_stretchMode;
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Timeline

ComModule& Timeline::Module()
{
    return MediaModule();
}

void* Timeline::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IAMTimeline) return static_cast<IAMTimeline*>(this);
    return nullptr;
}

HRESULT Timeline::CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE type)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    if (type != TIMELINE_MAJOR_TYPE_GROUP && type != TIMELINE_MAJOR_TYPE_TRACK && type != TIMELINE_MAJOR_TYPE_SOURCE)
        return E_NOTIMPL;
    return ComObject<TimelineNode>::CreateInstance(nullptr, IID_IAMTimelineObj, reinterpret_cast<void**>(node), type);
}

HRESULT Timeline::AddGroup(IAMTimelineObj* group)
{
    if (!group) return E_POINTER;
    TimelineNode* node = TimelineNodeOf(group);
    if (!node || node->Type() != TIMELINE_MAJOR_TYPE_GROUP || node->HasParent()) return E_INVALIDARG;
    node->SetInTimeline();
    m_groups.emplace_back(static_cast<IAMTimelineObj*>(node));
    return S_OK;
}

HRESULT Timeline::GetGroupCount(LONG* count)
{
    if (!count) return E_POINTER;
    *count = LONG(m_groups.size());
    return S_OK;
}

HRESULT Timeline::GetGroup(IAMTimelineObj** group, LONG index)
{
    if (!group) return E_POINTER;
    *group = nullptr;
    if (index < 0 || size_t(index) >= m_groups.size()) return E_INVALIDARG;
    return m_groups[size_t(index)].CopyTo(group);
}

HRESULT Timeline::GetDuration(REFERENCE_TIME* duration)
{
    if (!duration) return E_POINTER;
    *duration = 0;
    // The latest stop counts, not a sum: groups ending at 50 and 80 give 80. Time before the first
    // clip is included, as the measure starts at 0.
    for (const auto& g : m_groups) {
        REFERENCE_TIME start = 0, stop = 0;
        AsNode(g)->GetStartStop(&start, &stop);
        *duration = std::max(*duration, stop);
    }
    return S_OK;
}

HRESULT Timeline::ValidateSourceNames(LONG flags, IUnknown*, LONG_PTR)
{
    if (!(flags & SFN_VALIDATEF_CHECK)) return S_OK;
    bool allThere = true;
    for (const auto& g : m_groups) {
        std::vector<TimelineNode*> sources;
        AsNode(g)->CollectSources(&sources);
        for (TimelineNode* s : sources) {
            struct stat st {};
            // A source without a name is a gap, not a missing file.
            if (s->MediaName().Length() == 0) continue;
            // stat follows links, so a link to a regular file passes, while a directory does not.
            if (stat(s->MediaName().ToUtf8().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) allThere = false;
        }
    }
    return allThere ? S_OK : S_FALSE;
}

TimelineNode* Timeline::Group(size_t index) const
{
    // Borrowed, like the nodes from CollectSources; null past the end.
    return index < m_groups.size() ? AsNode(m_groups[index]) : nullptr;
}

IClassFactory* TimelineFactory()
{
    static ClassFactory<Timeline> factory;
    return &factory;
}
