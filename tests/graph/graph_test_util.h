// What the graph tests share: building the conversion graph the way a host builds it
// (timeline, render engine, capture graph builder, compressors or pass-through grabbers),
// running it while pumping the notification window, and the tools that read the results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/factory.h"
#include "com/moniker.h"
#include "common/media.h"
#include "common/tempdir.h"
#include "graph/probe.h"
#include "media/avi/capture.h"
#include "media/core/mediatypes.h"
#include "media/devices/compressor.h"
#include "media/devices/devenum.h"
#include "media/graph/graph.h"
#include "media/graph/samplegrabber.h"
#include "media/timeline/timeline.h"
#include "win/messages.h"

inline std::string Fixture(const std::string& name)
{
    return testkit::FixturePath(name);
}
inline std::string SharedMedia(const std::string& name)
{
    return testkit::SharedMediaPath(name);
}

// The HRESULT is dropped, so a class that can't be created shows up only as a null pointer.
// Callers that can go on without the object must test the result, as BuildConversion does for the
// builder and the timeline. T has to carry a static `iid`.
template <class T>
ComPtr<T> Create(const CLSID& clsid)
{
    ComPtr<T> p;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, p.ReleaseAndGetVoidAddressOf());
    return p;
}

// Takes the first pin, in enumeration order, that matches both the direction and the connection
// state. A null filter, a failed enumeration and no match all give null. BuildConversion asks for
// unconnected pins to find free ends, then for a connected one to reach the codec's output once it
// is linked.
inline ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION dir, bool connected)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf()))) return nullptr;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK) {
        PIN_DIRECTION d;
        ComPtr<IPin> peer;
        // An unconnected pin makes ConnectedTo fail, which is an ordinary answer here and not an
        // error. `peer` is declared inside the loop so that the reference to the other pin is
        // dropped on each pass.
        bool isConnected = SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == dir && isConnected == connected) return pin;
    }
    return nullptr;
}

// The video group's type: RGB24 with the DIB stride and image size.
inline AM_MEDIA_TYPE VideoGroupType(LONG width, LONG height)
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_RGB24;
    mt.formattype = FORMAT_VideoInfo;
    VIDEOINFOHEADER vih;
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biBitCount = 24;
    vih.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to whole 32-bit words. A width of 322 gives 7728 bits, (7728 + 31) / 32 =
    // 242 words, so 968 bytes a row instead of the bare 966. The integer division must come before
    // the multiplication by 4, and the height must be positive because the product becomes a
    // DWORD.
    vih.bmiHeader.biSizeImage = DWORD(((width * 24 + 31) / 32) * 4 * height);
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = vih.bmiHeader.biSizeImage;
    SetMediaTypeFormat(mt, &vih, sizeof vih);
    return mt;
}

inline AM_MEDIA_TYPE AudioGroupType()
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = 1;
    return mt;
}

// What a conversion is made of.
struct ConversionSetup {
    std::string source;
    std::string output;
    LONG width = 0, height = 0;
    double fps = 25.0;
    REFERENCE_TIME start = 0, stop = 0;  // the clip; stop 0: `length`
    REFERENCE_TIME length = 0;           // the source's
    // The range is passed on with `stop` exactly as set: the fallback to `length` applies to the
    // clip only, so set `stop` explicitly along with this.
    bool renderRange = false;
    std::u16string videoCodec;  // display names; empty: a pass-through grabber
    std::u16string audioCodec;
    int audioFormat = -1;  // capability index to select, -1: the compressor's default
};

// The objects of a built conversion graph.
struct Conversion {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
    ComPtr<IGraphBuilder> graph;
    ComPtr<ICaptureGraphBuilder2> builder;
    ComPtr<IBaseFilter> mux;
    ComPtr<IBaseFilter> videoCodec, audioCodec;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    // This, `control` and `events` are filled in last by BuildConversion, so they stay null when
    // it returns early.
    ComPtr<IMediaSeeking> muxSeeking;

    // Works on a half-built conversion and when called twice, since the two pointers it calls
    // through are tested and then cleared. The graph is stopped before its filters are let go, and
    // the engine scraps its work while the timeline and the graph are still held.
    void Release()
    {
        if (control) control->Stop();
        muxSeeking = nullptr;
        events = nullptr;
        control = nullptr;
        mux = videoCodec = audioCodec = nullptr;
        if (engine) engine->ScrapIt();
        engine = nullptr;
        timeline = nullptr;
        builder = nullptr;
        graph = nullptr;
    }
};

// Resolves the display name to a moniker and binds that to a filter. A name that doesn't parse and
// a moniker that doesn't bind both end in null.
inline ComPtr<IBaseFilter> BindCompressor(const std::u16string& displayName)
{
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.ReleaseAndGetAddressOf());
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    if (FAILED(MkParseDisplayName(ctx.Get(), displayName.c_str(), &eaten, moniker.ReleaseAndGetAddressOf())))
        return nullptr;
    ComPtr<IBaseFilter> filter;
    moniker->BindToObject(ctx.Get(), nullptr, IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf());
    return filter;
}

// Builds the graph: timeline of one video and one audio group, front end, multiplexer and file
// writer, a compressor or grabber per stream, audio connected first. Fails the test on the way.
inline HRESULT BuildConversion(const ConversionSetup& setup, Conversion* c)
{
    // Each object is stored in `*c` as soon as it exists, so after a failed return the caller can
    // still clean up with Release.
    c->builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
    c->timeline = Create<IAMTimeline>(CLSID_AMTimeline);
    if (!c->builder || !c->timeline) return E_FAIL;
    ComPtr<IAMTimelineObj> groups[2];
    // Index 0 is video and index 1 is audio. The groups are added in this order, and
    // GetGroupOutputPin below relies on the same numbers.
    for (auto& g : groups) c->timeline->CreateEmptyNode(g.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP);
    AM_MEDIA_TYPE videoType = VideoGroupType(setup.width, setup.height);
    AM_MEDIA_TYPE audioType = AudioGroupType();
    HRESULT hr = groups[0].As<IAMTimelineGroup>()->SetMediaType(&videoType);
    if (FAILED(hr)) return hr;
    hr = groups[1].As<IAMTimelineGroup>()->SetMediaType(&audioType);
    if (FAILED(hr)) return hr;
    groups[0].As<IAMTimelineGroup>()->SetOutputFPS(setup.fps);
    for (auto& g : groups) c->timeline->AddGroup(g.Get());
    REFERENCE_TIME stop = setup.stop ? setup.stop : setup.length;
    for (auto& g : groups) {
        ComPtr<IAMTimelineObj> track, clip;
        c->timeline->CreateEmptyNode(track.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRACK);
        g.As<IAMTimelineComp>()->VTrackInsBefore(track.Get(), -1);
        c->timeline->CreateEmptyNode(clip.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_SOURCE);
        clip->SetStartStop(setup.start, stop);
        auto src = clip.As<IAMTimelineSrc>();
        // Timeline and media times are equal, so the clip plays at its normal rate and keeps its
        // place. With start 20000000 and stop 50000000 (100 ns units), seconds 2 to 5 of the
        // source lie at seconds 2 to 5 of the timeline.
        src->SetMediaTimes(setup.start, stop);
        src->SetMediaName(BSTR::FromUtf8(setup.source));
        hr = track.As<IAMTimelineTrack>()->SrcAdd(clip.Get());
        if (FAILED(hr)) return hr;
    }
    c->engine = Create<IRenderEngine>(CLSID_RenderEngine);
    c->engine->SetTimelineObject(c->timeline.Get());
    // The front end has to be connected before the graph is fetched and the output pins are asked
    // for. The capture builder then gets that same graph, so the multiplexer lands beside the
    // engine's filters.
    hr = c->engine->ConnectFrontEnd();
    if (FAILED(hr)) return hr;
    c->engine->GetFilterGraph(c->graph.ReleaseAndGetAddressOf());
    c->builder->SetFiltergraph(c->graph.Get());
    std::u16string out = Utf8ToUtf16(setup.output);
    hr = c->builder->SetOutputFileName(&MEDIASUBTYPE_Avi, out.c_str(), c->mux.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;

    auto codecOrGrabber = [&](const std::u16string& name, bool video) -> ComPtr<IBaseFilter> {
        ComPtr<IBaseFilter> f;
        if (!name.empty()) {
            // A codec that can't be bound yields null, not an error. FirstPin then finds no input
            // for it and the chain below falls back to Render.
            f = BindCompressor(name);
            if (f) c->graph->AddFilter(f.Get(), name.c_str());
            return f;
        }
        f = Create<IBaseFilter>(CLSID_SampleGrabber);
        c->graph->AddFilter(f.Get(), video ? u"Avi Video Grabber Filter" : u"Avi Audio Grabber Filter");
        AM_MEDIA_TYPE pattern;
        pattern.majortype = video ? MEDIATYPE_Video : MEDIATYPE_Audio;
        // The video group delivers RGB24 while the grabber asks for RGB32, so this link depends on
        // Connect being free to insert a converter.
        pattern.subtype = video ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_PCM;
        pattern.formattype = video ? GUID_NULL : FORMAT_WaveFormatEx;
        f.As<ISampleGrabber>()->SetMediaType(&pattern);
        return f;
    };
    c->videoCodec = codecOrGrabber(setup.videoCodec, true);
    c->audioCodec = codecOrGrabber(setup.audioCodec, false);
    ComPtr<IPin> videoOut, audioOut;
    c->engine->GetGroupOutputPin(0, videoOut.ReleaseAndGetAddressOf());
    c->engine->GetGroupOutputPin(1, audioOut.ReleaseAndGetAddressOf());
    // Audio first, then video, each to the next free multiplexer input.
    struct Chain {
        // Borrowed pointers: `audioOut`, `videoOut` and `*c` hold the references and must outlive
        // the loop.
        IPin* out;
        IBaseFilter* codec;
    } chains[] = {{audioOut.Get(), c->audioCodec.Get()}, {videoOut.Get(), c->videoCodec.Get()}};
    for (const Chain& chain : chains) {
        ComPtr<IPin> in = FirstPin(chain.codec, PINDIR_INPUT, false);
        ComPtr<IPin> codecOut = FirstPin(chain.codec, PINDIR_OUTPUT, false);
        // Looked up afresh for each chain, because the input taken by audio is connected by the
        // time video searches.
        ComPtr<IPin> muxIn = FirstPin(c->mux.Get(), PINDIR_INPUT, false);
        hr = in ? c->graph->Connect(chain.out, in.Get()) : E_POINTER;
        // Render is tried only when the codec's input could not be connected. A failure between
        // codec and multiplexer is returned as it is.
        if (SUCCEEDED(hr))
            hr = c->graph->Connect(codecOut.Get(), muxIn.Get());
        else
            hr = c->graph->Render(chain.out);
        if (FAILED(hr)) return hr;
        if (chain.codec == c->audioCodec.Get() && setup.audioFormat >= 0) {
            ComPtr<IPin> connected = FirstPin(chain.codec, PINDIR_OUTPUT, true);
            auto config = connected.As<IAMStreamConfig>();
            AM_MEDIA_TYPE* mt = nullptr;
            // An index that GetStreamCaps rejects leaves the format unchanged, and the build still
            // returns S_OK. On success the media type belongs to the caller, hence
            // DeleteMediaType.
            if (config && SUCCEEDED(config->GetStreamCaps(setup.audioFormat, &mt, nullptr))) {
                config->SetFormat(mt);
                DeleteMediaType(mt);
            }
        }
    }
    if (setup.renderRange) c->engine->SetRenderRange(setup.start, setup.stop);
    // Without a reference clock the graph runs as fast as it can instead of in real time.
    c->graph.As<IMediaFilter>()->SetSyncSource(nullptr);
    c->control = c->graph.As<IMediaControl>();
    c->events = c->graph.As<IMediaEventEx>();
    c->muxSeeking = c->mux.As<IMediaSeeking>();
    return S_OK;
}

// A hidden window that counts the graph's notifications and drains its events.
class EventWindow {
public:
    static constexpr UINT kMessage = WM_APP + 1;
    // The window keeps `this` as its context, so the object must stay at one address for as long
    // as the window exists.
    explicit EventWindow(IMediaEventEx* events) : m_events(events)
    {
        m_hwnd = CreateMessageWindow(&EventWindow::Proc, this);
        events->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hwnd), kMessage, 0);
    }
    ~EventWindow()
    {
        // Notifications are switched off first, so the graph no longer holds the handle when the
        // window is destroyed.
        m_events->SetNotifyWindow(0, kMessage, 0);
        DestroyWindow(m_hwnd);
    }
    // Pumps until an event of `code` was drained or `ms` passed.
    bool WaitFor(LONG code, DWORD ms)
    {
        // Drained events are never forgotten, so this succeeds at once if `code` was seen before
        // the call, and a second wait for the same code needs no new event.
        return PumpMessagesUntil([&] { return Count(code) > 0; }, ms);
    }
    int Count(LONG code) const
    {
        int n = 0;
        for (const auto& e : m_seen) n += e.first == code;
        return n;
    }
    // Gives the first parameter of the earliest event with this code. Zero can also be a real
    // value, so use Count to tell it from "not seen".
    LONG_PTR Param(LONG code) const
    {
        for (const auto& e : m_seen)
            if (e.first == code) return e.second;
        return 0;
    }
    // Counts notifications, not events: one message may drain three events and the next find none.
    int Messages() const { return m_messages; }
    // Called from inside a notification, after the drain.
    std::function<void()> onEvent;

private:
    static LRESULT Proc(HWND, UINT msg, WPARAM, LPARAM, void* context)
    {
        auto* self = static_cast<EventWindow*>(context);
        if (msg != kMessage) return 0;
        ++self->m_messages;
        LONG code;
        LONG_PTR p1, p2;
        // The zero timeout ends the loop as soon as the queue is empty, instead of blocking the
        // thread that pumps.
        while (self->m_events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            // Frees whatever the parameters own, so the `p1` kept below is good as a number only
            // and must not be followed as a pointer.
            self->m_events->FreeEventParams(code, p1, p2);
            self->m_seen.emplace_back(code, p1);
        }
        // Runs once per notification, even when the drain found nothing.
        if (self->onEvent) self->onEvent();
        return 0;
    }
    ComPtr<IMediaEventEx> m_events;  // keeps the graph while the window may hear from it
    HWND m_hwnd = nullptr;
    std::vector<std::pair<LONG, LONG_PTR>> m_seen;
    int m_messages = 0;
};
