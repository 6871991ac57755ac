// StartEngine: everything between the host's StartConversion and the running graph. The
// conversion is a timeline of one video and one audio group, each with one track holding one
// clip of the source cut to the range; the render engine makes the graph's front end from it;
// the capture graph builder adds the AVI multiplexer and the file writer; the compressor
// chain joins them. Apartment thread; synchronous.
#include "com/factory.h"
#include "component/RiffwrightObj.h"
#include "engine/ConversionEngine.h"
#include "engine/ConversionRules.h"
#include "media/avi/capture.h"
#include "media/graph/graph.h"
#include "media/source/source_probe.h"
#include "media/timeline/timeline.h"
#include "win/files.h"

namespace {

// The texts of the failure reports, as the host shows them.
constexpr const char* kSameFileMessage =
    "The source file is the same as the target file. Cannot perform this conversion";
constexpr const char* kUnreadableMessage =
    "The file could not be read. Please check that is is of a format that can be decompressed on this computer. Check "
    "that all neccesary codecs to decompress the file are available";
constexpr const char* kComponentMessage = "The DirectX component could nto be instanciate";
constexpr const char* kVideoGroupMessage = "The DirectX video group could not be set";
constexpr const char* kAudioGroupMessage = "The DirectX audio could not be instanciate";
constexpr const char* kAddGroupMessage = "The DirectX component could not be instanciate";
constexpr const char* kNodeMessage = "The DirectX component could not be instanciated";
constexpr const char* kVideoClipMessage = "The video source could not be loaded";
constexpr const char* kAudioClipMessage = "The audio source could not be loaded";
constexpr const char* kVideoTrackMessage = "The DirectX video component could not be instanciated";
constexpr const char* kAudioTrackMessage = "The DirectX audio component could not be instanciated";
constexpr const char* kCompressorsMessage = "The selected compression filters could not used";
constexpr const char* kRunMessage =
    "The conversion could not be started. Please check that the compression filters are working properly";
// Our own texts, for the failures the system reported no other way.
constexpr const char* kOutputFileMessage =
    "The AVI file could not be created. Please check that the output folder exists and can be written to";
constexpr const char* kGraphMessage = "The conversion graph could not be built";

// ValidateSourceNames: check, pop up, replace.
constexpr LONG kValidateFlags = SFN_VALIDATEF_CHECK | SFN_VALIDATEF_POPUP | SFN_VALIDATEF_REPLACE;

bool SamePath(const BSTR& a, const BSTR& b)
{
    return a.Str() == b.Str();  // an absent string reads as empty
}

HRESULT SetGroupType(IAMTimelineObj* group, const AM_MEDIA_TYPE& type)
{
    ComPtr<IAMTimelineGroup> settings;
    HRESULT hr = ComPtr<IAMTimelineObj>(group).As(&settings);
    if (FAILED(hr)) return hr;
    return settings->SetMediaType(&type);
}

HRESULT AppendTrack(IAMTimelineObj* group, IAMTimelineObj* track)
{
    ComPtr<IAMTimelineComp> composition;
    HRESULT hr = ComPtr<IAMTimelineObj>(group).As(&composition);
    if (FAILED(hr)) return hr;
    return composition->VTrackInsBefore(track, -1);
}

HRESULT AddClip(IAMTimelineObj* track, IAMTimelineObj* clip)
{
    ComPtr<IAMTimelineTrack> lane;
    HRESULT hr = ComPtr<IAMTimelineObj>(track).As(&lane);
    if (FAILED(hr)) return hr;
    return lane->SrcAdd(clip);
}

// Every call is made whatever the ones before answered; the results are ORed, as the failure
// report shows them.
HRESULT SetUpClip(IAMTimelineObj* clip, const ConversionRange& range, const BSTR& source, bool stretch)
{
    HRESULT all = clip->SetStartStop(range.start, range.stop);
    ComPtr<IAMTimelineSrc> media;
    HRESULT hr = ComPtr<IAMTimelineObj>(clip).As(&media);
    if (FAILED(hr)) return all | hr;
    all |= media->SetMediaTimes(range.start, range.stop);
    all |= media->SetMediaName(source);
    if (stretch) all |= media->SetStretchMode(RESIZEF_STRETCH);
    return all;
}

}  // namespace

HRESULT CConversionEngine::StartEngine(const BSTR& source, const BSTR& output, const BSTR& videoCodec,
                                       const BSTR& audioCodec)
{
    // An event handler may drop the host's last reference to the control: keep it (and so
    // this engine) alive until the start is over. Declared first, released last.
    ComPtr<IUnknown> keepAlive(m_pOwner->ControllingUnknown());

    // A fresh window for this conversion, our own copies of the paths.
    DestroyNotifyWindow();
    m_bstrSource = source;
    m_bstrOutput = output;
    // The same file under any spelling (sub/../, ./, a hard link), the AVI's temporary included,
    // is refused before anything is deleted, created or opened.
    OutputCommit writes({m_bstrOutput.ToUtf8()});
    std::string entry;  // what a playlist source stands for is the source as well
    bool playlist = SUCCEEDED(ResolveSourcePath(m_bstrSource.ToUtf8(), &entry)) && entry != m_bstrSource.ToUtf8();
    if (SamePath(m_bstrSource, m_bstrOutput) || !writes.ClashWithSource(m_bstrSource.ToUtf8()).empty() ||
        (playlist && !writes.ClashWithSource(entry).empty())) {
        ReleaseGraph();
        return ReportError(E_FAIL, kSameFileMessage);
    }
    m_output = std::move(writes);  // what a left-over conversion wrote goes now
    m_bKeepOutput = false;

    // The window the graph will post its events to, on this (the host's) thread.
    HRESULT hr = CreateNotifyWindow();
    if (FAILED(hr)) {
        ReleaseGraph();
        return ReportError(hr, kComponentMessage);
    }

    // What the source holds.
    SourceFacts facts;
    ProbeSource(m_bstrSource, &facts);
    if (facts.VideoLength == 0.0 || (facts.HasVideo == VARIANT_FALSE && facts.HasAudio == VARIANT_FALSE)) {
        // Error before Complete, as every other failure of a job reaches the host: a host that
        // moves on at Complete has then already heard that this job failed.
        ReleaseGraph();
        ReportError(E_FAIL, kUnreadableMessage);
        m_pOwner->Fire_Complete();
        return E_FAIL;
    }
    m_bSourceHasVideo = facts.HasVideo != VARIANT_FALSE;
    m_bSourceHasAudio = facts.HasAudio != VARIANT_FALSE;
    m_fSourceFPS = RoundSourceFrameRate(facts.FrameRate);

    // From here on a conversion counts as set up.
    hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                          m_pCaptureBuilder.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr) || !m_pCaptureBuilder) {
        if (SUCCEEDED(hr)) hr = E_NOINTERFACE;
        ReleaseGraph();
        return ReportError(hr, kComponentMessage);
    }

    // The timeline and its two groups.
    hr = CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_IAMTimeline,
                          m_pTimeline.ReleaseAndGetVoidAddressOf());
    if (SUCCEEDED(hr))
        hr = m_pTimeline->CreateEmptyNode(m_pVideoGroup.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP);
    if (SUCCEEDED(hr))
        hr = m_pTimeline->CreateEmptyNode(m_pAudioGroup.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP);
    if (FAILED(hr)) return ReportError(hr, kComponentMessage);

    LONG width = m_nOutputWidth != 0 ? m_nOutputWidth : facts.Width;
    LONG height = m_nOutputHeight != 0 ? m_nOutputHeight : facts.Height;
    hr = SetGroupType(m_pVideoGroup.Get(), MakeVideoGroupType(width, height));
    if (FAILED(hr)) return ReportError(hr, kVideoGroupMessage);
    hr = SetGroupType(m_pAudioGroup.Get(), MakeAudioGroupType());
    if (FAILED(hr)) return ReportError(hr, kAudioGroupMessage);

    if (ComPtr<IAMTimelineGroup> videoGroup = m_pVideoGroup.As<IAMTimelineGroup>())
        videoGroup->SetOutputFPS(GroupFrameRate(m_fOutputFPS, m_fSourceFPS));

    m_pTimeline->AddGroup(m_pVideoGroup.Get());
    hr = m_pTimeline->AddGroup(m_pAudioGroup.Get());
    if (FAILED(hr)) return ReportError(hr, kAddGroupMessage);

    // One track per group, one clip per track.
    ComPtr<IAMTimelineObj> pVideoTrack, pAudioTrack, pVideoClip, pAudioClip;
    hr = m_pTimeline->CreateEmptyNode(pVideoTrack.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRACK);
    if (SUCCEEDED(hr))
        hr = m_pTimeline->CreateEmptyNode(pAudioTrack.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRACK);
    if (SUCCEEDED(hr)) hr = AppendTrack(m_pVideoGroup.Get(), pVideoTrack.Get());
    if (SUCCEEDED(hr)) hr = AppendTrack(m_pAudioGroup.Get(), pAudioTrack.Get());
    if (SUCCEEDED(hr))
        hr = m_pTimeline->CreateEmptyNode(pVideoClip.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_SOURCE);
    if (SUCCEEDED(hr))
        hr = m_pTimeline->CreateEmptyNode(pAudioClip.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_SOURCE);
    if (FAILED(hr)) return ReportError(hr, kNodeMessage);

    // The clips cover the range, on the timeline and in the source alike.
    ConversionRange range = ClipRange(m_dStartTime, m_dEndTime, facts.VideoLength);
    hr = SetUpClip(pVideoClip.Get(), range, m_bstrSource, true);
    if (FAILED(hr)) {
        ReportError(hr, kVideoClipMessage);
        return E_FAIL;
    }
    hr = SetUpClip(pAudioClip.Get(), range, m_bstrSource, false);
    if (FAILED(hr)) {
        ReportError(hr, kAudioClipMessage);
        return E_FAIL;
    }
    hr = AddClip(pVideoTrack.Get(), pVideoClip.Get());
    if (FAILED(hr)) return ReportError(hr, kVideoTrackMessage);
    hr = AddClip(pAudioTrack.Get(), pAudioClip.Get());
    if (FAILED(hr)) return ReportError(hr, kAudioTrackMessage);

    m_pTimeline->ValidateSourceNames(kValidateFlags, nullptr, 0);

    // The render engine builds the graph's front end from the timeline. What follows needs
    // its graph and its group outputs, so a failure here ends the start (the objects made
    // so far stay for the next ReleaseGraph, as after the failures above).
    hr = CoCreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER, IID_IRenderEngine,
                          m_pRenderEngine.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr) || !m_pRenderEngine) return ReportError(FAILED(hr) ? hr : E_NOINTERFACE, kComponentMessage);
    m_pRenderEngine->SetTimelineObject(m_pTimeline.Get());

    // An existing output stays until the finished AVI is renamed over it; only a temporary an
    // earlier run left behind (a crash) goes now.
    if (!m_output.Begin()) return ReportError(HRESULT_FROM_WIN32(GetLastError()), kOutputFileMessage);

    hr = m_pRenderEngine->ConnectFrontEnd();
    if (FAILED(hr)) return ReportError(hr, kUnreadableMessage);
    hr = m_pRenderEngine->GetFilterGraph(m_pGraph.ReleaseAndGetAddressOf());
    if (FAILED(hr) || !m_pGraph) return ReportError(FAILED(hr) ? hr : E_POINTER, kGraphMessage);
    m_pCaptureBuilder->SetFiltergraph(m_pGraph.Get());

    // The AVI multiplexer and the file writer for the output path.
    BSTR temporary = BSTR::FromUtf8(m_output.Temporary(0));
    hr = m_pCaptureBuilder->SetOutputFileName(&MEDIASUBTYPE_Avi, temporary.c_str(), m_pMux.ReleaseAndGetAddressOf(),
                                              nullptr);
    if (FAILED(hr) || !m_pMux) return ReportError(FAILED(hr) ? hr : E_POINTER, kOutputFileMessage);

    // The compressor chain.
    hr = BindCompressors(videoCodec, audioCodec);
    if (FAILED(hr)) {
        ReleaseGraph();
        return ReportError(hr, kCompressorsMessage);
    }
    AddPassThroughGrabbers();
    ComPtr<IPin> pVideoOutPin, pAudioOutPin;
    m_pRenderEngine->GetGroupOutputPin(0, pVideoOutPin.ReleaseAndGetAddressOf());
    m_pRenderEngine->GetGroupOutputPin(1, pAudioOutPin.ReleaseAndGetAddressOf());
    RenderOutputPins(pVideoOutPin.Get(), pAudioOutPin.Get());

    // Only the range asked for is rendered; no clock holds the graph back.
    RenderRangeRule renderRange = RenderRange(m_dStartTime, m_dEndTime, range);
    if (renderRange.set) m_pRenderEngine->SetRenderRange(renderRange.start, renderRange.stop);
    SetNoClock(m_pGraph.Get());

    // Control, events and progress. Without them the run could neither be run, nor
    // stopped, nor ended for the host.
    m_pGraph.As(&m_pMediaEvent);
    m_pGraph.As(&m_pMediaControl);
    m_pMux.As(&m_pMuxSeeking);
    if (m_pMediaEvent) m_pMediaEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(m_wndNotify), WM_GRAPHNOTIFY, 0);
    m_pGraph.As(&m_pGraphSeeking);
    if (!m_pMediaEvent || !m_pMediaControl) {
        ReleaseGraph();
        return ReportError(E_NOINTERFACE, kGraphMessage);
    }

    ComPtr<ICaptureGraphBuilder2> conversion = m_pCaptureBuilder;
    m_pOwner->Fire_AboutToRun();
    m_pOwner->StampStartTime();
    // A host that stopped this conversion from its AboutToRun handler has had its Complete.
    if (m_pCaptureBuilder != conversion) return S_OK;
    m_bKeepOutput = true;
    hr = m_pMediaControl->Run();
    if (FAILED(hr)) {
        m_bKeepOutput = false;
        ReleaseGraph();
        return ReportError(hr, kRunMessage);
    }
    // The build's own references (pins, tracks, clips) go with this scope.
    return hr;
}
