// CConversionEngine: the conversion work of one Riffwright control. It holds the settings the
// control's properties write, the codec catalogue and the objects of the running conversion:
// the timeline, the render engine's graph with the AVI multiplexer and file writer, the
// compressor chain and the hidden window the graph posts its events to.
//
// The work is spread over one file per piece: ConversionEngine.cpp (state, destruction,
// errors), CompressorChain.cpp (compressors, grabbers and their connections),
// ConversionStart.cpp (StartEngine) and ConversionRun.cpp (notification window, graph
// events, tear-down, progress).
//
// Ownership: created and owned by its RiffwrightObj, destroyed with it; m_pOwner points back
// at that control without a reference. Every interface member is a counted reference the
// engine owns; the engine owns the catalogue, the path copies and the notification window.
// Threads: apartment thread of the owning control only, the thread that calls StartEngine;
// the engine has no threads, timers or locks of its own. The graph streams on the media
// layer's threads and reaches the engine only by posting to m_wndNotify.
#pragma once

#include "com/bstr.h"
#include "com/types.h"
#include "com/unknown.h"
#include "engine/CodecCatalogue.h"
#include "engine/MediaProbe.h"
#include "media/graph/filters.h"
#include "win/messages.h"
#include "win/owned_files.h"

class RiffwrightObj;
struct IGraphBuilder;
struct IMediaEventEx;
struct IMediaSeeking;
struct IMediaControl;
struct ICaptureGraphBuilder2;
struct IRenderEngine;
struct IAMTimeline;
struct IAMTimelineObj;

// The message the graph posts to the notification window when events wait (WM_APP + 1).
inline constexpr UINT WM_GRAPHNOTIFY = 0x8001;

class CConversionEngine {
public:
    explicit CConversionEngine(RiffwrightObj* owner);
    // Frees the catalogue and the paths, releases every reference in reverse declaration
    // order and destroys the notification window; fires nothing.
    ~CConversionEngine();
    CConversionEngine(const CConversionEngine&) = delete;
    CConversionEngine& operator=(const CConversionEngine&) = delete;

    // Builds and runs the conversion of `source` into `output` with the compressors named by
    // the two identity strings (empty or null: no compression). Failures are raised as Error
    // (and on some paths Complete) events; the result is for the caller only.
    HRESULT StartEngine(const BSTR& source, const BSTR& output, const BSTR& videoCodec, const BSTR& audioCodec);
    // Stops and releases the conversion; fires Complete when a conversion was set up (the
    // capture graph builder is held). Safe at any moment, also from an event handler.
    void ReleaseGraph();
    // Writes the debug line, fires Error with `hr` and `message` (UTF-8) and returns `hr`.
    HRESULT ReportError(HRESULT hr, const char* message);

    // Duration and position of the run in REFERENCE_TIME units, from the multiplexer, else
    // the graph; both start at 0. GetDuration answers E_POINTER when no seeking interface is
    // held.
    HRESULT GetDuration(REFERENCE_TIME* duration) const;
    HRESULT GetCurrentPosition(REFERENCE_TIME* position) const;

    // What the source file holds (MediaProbe.h): called once per conversion, before any graph
    // object exists. Always S_OK; the caller judges the facts.
    HRESULT ProbeSource(const BSTR& source, SourceFacts* facts) const;

    CodecCatalogue& Catalogue() { return m_catalogue; }
    const CodecCatalogue& Catalogue() const { return m_catalogue; }

    // The compressor chain, in the order StartEngine runs it once the front end, the
    // multiplexer and the file writer are in the graph.
    // Binds the compressors named by the identity strings and adds them to the graph under
    // those names; the result is that of the last parse or bind attempted.
    HRESULT BindCompressors(const BSTR& videoCodec, const BSTR& audioCodec);
    // Puts a pass-through sample grabber where no compressor was bound.
    HRESULT AddPassThroughGrabbers();
    // Connects the group outputs (borrowed) through the compressors to the multiplexer, the
    // audio chain first; a chain that cannot be connected is left to the graph's Render.
    // Always S_OK.
    HRESULT RenderOutputPins(IPin* pVideoOutPin, IPin* pAudioOutPin);
    // Selects capability m_nAudioFormat on the filter's connected output pin.
    HRESULT ApplyAudioFormat(IBaseFilter* filter);
    // The index-th pin (from 0) of `filter` with that direction and connection state; null
    // when there is none. (transfer full)
    static ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, bool connected);
    // Takes the graph's reference clock away, so that it runs as fast as its filters work.
    static HRESULT SetNoClock(IGraphBuilder* graph);

    // Takes every waiting graph event; the run's end releases the graph. Never waits.
    void DrainGraphEvents();

private:
    static LRESULT NotifyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);
    HRESULT CreateNotifyWindow();
    void DestroyNotifyWindow();

    HWND m_wndNotify = nullptr;
    CodecCatalogue m_catalogue;
    ComPtr<IGraphBuilder> m_pGraph;
    ComPtr<IMediaEventEx> m_pMediaEvent;
    ComPtr<IMediaSeeking> m_pMuxSeeking;
    ComPtr<IMediaSeeking> m_pGraphSeeking;
    ComPtr<IMediaControl> m_pMediaControl;
    ComPtr<ICaptureGraphBuilder2> m_pCaptureBuilder;  // held: a conversion is set up
    ComPtr<IBaseFilter> m_pMux;
    ComPtr<IBaseFilter> m_pVideoCodec;  // compressor or pass-through grabber
    ComPtr<IBaseFilter> m_pAudioCodec;
    ComPtr<IBaseFilter> m_pVideoGrabber;
    ComPtr<IBaseFilter> m_pAudioGrabber;
    ComPtr<IRenderEngine> m_pRenderEngine;
    ComPtr<IAMTimeline> m_pTimeline;
    ComPtr<IAMTimelineObj> m_pVideoGroup;  // group 0
    ComPtr<IAMTimelineObj> m_pAudioGroup;  // group 1
    RiffwrightObj* m_pOwner;               // not counted: the control owns us
    BSTR m_bstrOutput;
    BSTR m_bstrSource;
    // The AVI is written under the output's temporary name and renamed over the output when the
    // run ends or is stopped, or removed when it fails (win/owned_files.h): ReleaseGraph decides.
    OutputCommit m_output;
    bool m_bKeepOutput = false;  // the run went on without failing so far
    bool m_bSourceHasVideo = false;
    bool m_bSourceHasAudio = false;

    // Whether the multiplexer wrote what the source promised (a picture from a source with
    // video; sound from one with sound only). Before m_pMux is released.
    bool WroteWhatTheSourceHolds() const;
    bool WroteAnything() const;

public:
    // Settings written by the control's properties, unvalidated; they survive from one
    // conversion to the next.
    LONG m_nOutputWidth = 0;    // 0: the source's width
    LONG m_nOutputHeight = 0;   // 0: the source's height
    float m_fOutputFPS = 0.0f;  // 0: the source's rate
    float m_fSourceFPS = 0.0f;  // the source's rate to two decimals, 0 when it has none
    LONG m_nAudioFormat = 0;    // capability index of the audio compressor's format
    double m_dStartTime = 0.0;  // seconds
    double m_dEndTime = 0.0;    // seconds, 0: end of the source
};
