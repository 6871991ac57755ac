// The run of a conversion: the hidden window the graph posts its events to, the event drain,
// the tear-down and the progress the host polls. Everything here runs on the apartment thread
// (the window belongs to the thread that started the conversion).
#include "component/RiffwrightObj.h"
#include "engine/ConversionEngine.h"
#include "media/avi/capture.h"
#include "media/graph/graph.h"
#include "media/source/source_probe.h"
#include "media/timeline/timeline.h"
#include "win/files.h"

namespace {

// Messages up to this number are offered to the engine; it acts on WM_GRAPHNOTIFY only.
constexpr UINT kLastEngineMessage = 0xBFFF;

// What the host is told when the graph gives up on its own: a filter failed while streaming
// (a source that cannot be decoded further, a compressor that failed, a write that failed).
constexpr const char* kStreamingFailedMessage =
    "The conversion stopped because of an error while converting. Please check the source file, the compression "
    "filters and the free space on the target drive";
// A read error of the source file itself (damaged packets are passed over and never end a run).
constexpr const char* kSourceReadFailedMessage =
    "The conversion stopped because the source file could not be read further (a read error of the disk or the file "
    "system)";
// A run that ended without writing what the source holds.
constexpr const char* kNoVideoMessage =
    "Nothing was converted: no picture of the source file could be decoded. The file may be damaged";
constexpr const char* kNoAudioMessage =
    "Nothing was converted: no sound of the source file could be decoded. The file may be damaged";
constexpr const char* kRenameMessage =
    "The converted AVI file could not be given its name. Please check the output folder";

LONGLONG ChunksWritten(IBaseFilter* mux, REFGUID majortype)
{
    ComPtr<IAviMuxWritten> written;
    LONGLONG count = 0;
    if (mux && SUCCEEDED(mux->QueryInterface(IID_IAviMuxWritten, written.ReleaseAndGetVoidAddressOf())) && written)
        written->GetChunksWritten(majortype, &count);
    return count;
}

}  // namespace

LRESULT CConversionEngine::NotifyWindowProc(HWND, UINT msg, WPARAM, LPARAM, void* context)
{
    // Every other message gets the default handling of a message window: nothing.
    if (msg > kLastEngineMessage || !context) return 0;
    if (msg == WM_GRAPHNOTIFY) static_cast<CConversionEngine*>(context)->DrainGraphEvents();
    return 0;
}

HRESULT CConversionEngine::CreateNotifyWindow()
{
    m_wndNotify = CreateMessageWindow(&CConversionEngine::NotifyWindowProc, this);
    return m_wndNotify ? S_OK : E_FAIL;
}

void CConversionEngine::DestroyNotifyWindow()
{
    if (!m_wndNotify) return;
    DestroyWindow(m_wndNotify);
    m_wndNotify = nullptr;
}

void CConversionEngine::DrainGraphEvents()
{
    // A handler may drop the host's last reference to the control (and so this engine): keep
    // it alive until the drain is over. Declared first, released last.
    ComPtr<IUnknown> keepAlive(m_pOwner->ControllingUnknown());
    for (;;) {
        // A handler of an event fired below may release the graph: work on our own reference.
        ComPtr<IMediaEventEx> events = m_pMediaEvent;
        if (!events) return;
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        if (FAILED(events->GetEvent(&code, &param1, &param2, 0))) return;
        events->FreeEventParams(code, param1, param2);
        if (code == EC_COMPLETE && !WroteWhatTheSourceHolds()) {
            // A header without frames is no conversion: a failure, and its file goes.
            ComPtr<ICaptureGraphBuilder2> conversion = m_pCaptureBuilder;
            m_bKeepOutput = false;
            ReportError(VFW_E_INVALID_FILE_FORMAT, m_bSourceHasVideo ? kNoVideoMessage : kNoAudioMessage);
            if (conversion && m_pCaptureBuilder == conversion) ReleaseGraph();
            return;
        }
        if (code == EC_COMPLETE || code == EC_USERABORT) {
            ReleaseGraph();
            return;
        }
        if (code == EC_ERRORABORT) {
            // The graph will not complete after this: tell the host why, then end the
            // conversion as a stop would, without its file. A host that stops us from its Error
            // handler gets its Complete there; the builder held here tells whether the handler
            // ended this conversion (or even started the next one), which must then be left alone.
            ComPtr<ICaptureGraphBuilder2> conversion = m_pCaptureBuilder;
            HRESULT hr = static_cast<HRESULT>(param1);
            m_bKeepOutput = false;
            ReportError(FAILED(hr) ? hr : E_FAIL,
                        hr == kSourceReadError ? kSourceReadFailedMessage : kStreamingFailedMessage);
            if (conversion && m_pCaptureBuilder == conversion) ReleaseGraph();
            return;
        }
        // Every other event is of no interest to a conversion.
    }
}

bool CConversionEngine::WroteWhatTheSourceHolds() const
{
    if (m_bSourceHasVideo) return ChunksWritten(m_pMux.Get(), MEDIATYPE_Video) > 0;
    if (m_bSourceHasAudio) return ChunksWritten(m_pMux.Get(), MEDIATYPE_Audio) > 0;
    return true;
}

bool CConversionEngine::WroteAnything() const
{
    return ChunksWritten(m_pMux.Get(), MEDIATYPE_Video) > 0 || ChunksWritten(m_pMux.Get(), MEDIATYPE_Audio) > 0;
}

void CConversionEngine::ReleaseGraph()
{
    if (m_pMediaControl) m_pMediaControl->Stop();
    // Stopped, the multiplexer has written the index and let go of the file. A run that ended
    // or was stopped keeps what it wrote under the output's name; a failed one (or one stopped
    // before it wrote anything) leaves the output as it was.
    bool renameFailed = false;
    if (m_bKeepOutput && WroteAnything())
        renameFailed = !m_output.Commit();
    else
        m_output.Discard();
    m_bKeepOutput = false;
    if (m_pMediaEvent) {
        m_pMediaEvent->SetNotifyWindow(0, WM_GRAPHNOTIFY, 0);
        m_pMediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
        m_pMediaEvent = nullptr;
    }
    m_pMuxSeeking = nullptr;
    m_pGraphSeeking = nullptr;
    m_pMediaControl = nullptr;
    m_pMux = nullptr;
    m_pVideoCodec = nullptr;
    m_pAudioCodec = nullptr;
    m_pVideoGrabber = nullptr;
    m_pAudioGrabber = nullptr;
    m_pRenderEngine = nullptr;
    m_pTimeline = nullptr;
    m_pVideoGroup = nullptr;
    m_pAudioGroup = nullptr;
    m_pGraph = nullptr;
    DestroyNotifyWindow();
    if (renameFailed && m_pCaptureBuilder) ReportError(HRESULT_FROM_WIN32(GetLastError()), kRenameMessage);
    if (m_pCaptureBuilder) {
        // The builder leaves the member before Complete goes out and is released after it:
        // a StopConversion from the host's handler then finds no conversion (no second
        // Complete), and a conversion the handler starts keeps its own builder.
        ComPtr<ICaptureGraphBuilder2> builder = std::move(m_pCaptureBuilder);
        m_pOwner->Fire_Complete();
    }
}

HRESULT CConversionEngine::GetDuration(REFERENCE_TIME* duration) const
{
    if (!duration) return E_POINTER;
    *duration = 0;
    if (m_pMuxSeeking) return m_pMuxSeeking->GetDuration(duration);
    if (m_pGraphSeeking) return m_pGraphSeeking->GetDuration(duration);
    return E_POINTER;
}

HRESULT CConversionEngine::GetCurrentPosition(REFERENCE_TIME* position) const
{
    if (!position) return E_POINTER;
    *position = 0;
    HRESULT hr = S_OK;
    if (m_pMuxSeeking) hr = m_pMuxSeeking->GetCurrentPosition(position);
    if (*position == 0 && m_pGraphSeeking) hr = m_pGraphSeeking->GetCurrentPosition(position);
    return hr;
}
