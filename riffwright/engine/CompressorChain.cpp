// The compressor chain: the chosen compressors (or pass-through sample grabbers in their
// place) between the render engine's group outputs and the AVI multiplexer, the chosen audio
// format and the graph without a reference clock. Apartment thread, during StartEngine.
#include <cstdarg>
#include <cstdio>

#include "com/factory.h"
#include "com/moniker.h"
#include "engine/ConversionEngine.h"
#include "engine/ConversionRules.h"
#include "media/devices/compressor.h"
#include "media/graph/graph.h"
#include "media/graph/samplegrabber.h"
#include "win/system.h"

namespace {

constexpr const char16_t* kVideoGrabberName = u"Avi Video Grabber Filter";
constexpr const char16_t* kAudioGrabberName = u"Avi Audio Grabber Filter";

// A debug line formatted into the same 1024 characters the system's own lines use.
void DebugLine(const char* format, ...)
{
    // A longer text is cut at 1023 characters and still terminated.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OutputDebugStringA(line);
}

// Binds the compressor named by `codec` and adds it to the graph under that name. The result
// is that of the parse, else of the bind; nothing is bound for an absent or empty name.
HRESULT BindCompressor(IBindCtx* context, IGraphBuilder* graph, const BSTR& codec, ComPtr<IBaseFilter>* out,
                       HRESULT result)
{
    // Returning the caller's result unchanged lets an earlier outcome survive: a failed video bind
    // followed by an empty audio name still reports the video failure.
    if (codec.IsNull() || codec.Length() == 0) return result;
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    result = MkParseDisplayName(context, codec.c_str(), &eaten, moniker.ReleaseAndGetAddressOf());
    if (FAILED(result)) return result;
    ComPtr<IBaseFilter> filter;
    result = moniker->BindToObject(context, nullptr, IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf());
    // The out pointer is written only after a successful bind, so a codec that cannot be bound
    // leaves the engine's member as it was. AddPassThroughGrabbers reads a null member as "no
    // compressor here".
    if (FAILED(result)) return result;
    if (graph) graph->AddFilter(filter.Get(), codec.c_str());
    *out = filter;
    return result;
}

// The graph's Connect and Render as the chain makes them: an exception thrown by the graph
// costs only that call. A missing pin fails the call without reaching the graph.
HRESULT GuardedConnect(IGraphBuilder* graph, IPin* from, IPin* to, const char* exceptionLine)
{
    // E_POINTER counts as a failed connection, so a codec without a suitable pin leads
    // RenderOutputPins into its Render fallback just as a refused connection does.
    if (!graph || !from || !to) return E_POINTER;
    try {
        return graph->Connect(from, to);
    } catch (...) {
        // The text goes through "%s" so that a percent sign in it could not be taken for a format
        // directive.
        DebugLine("%s", exceptionLine);
        return E_FAIL;
    }
}

// Used when the first hop into a codec fails: the graph then picks the filters downstream of the
// pin itself. Callers drop the result, so a failure here does not stop the other chain.
HRESULT GuardedRender(IGraphBuilder* graph, IPin* pin, const char* exceptionLine)
{
    if (!graph || !pin) return E_POINTER;
    try {
        return graph->Render(pin);
    } catch (...) {
        DebugLine("%s", exceptionLine);
        return E_FAIL;
    }
}

}  // namespace

HRESULT CConversionEngine::BindCompressors(const BSTR& videoCodec, const BSTR& audioCodec)
{
    ComPtr<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.ReleaseAndGetAddressOf()))) return S_OK;
    HRESULT hr = S_OK;
    // The result is threaded through both calls, so the last parse or bind attempted wins. If
    // video fails and audio then binds, the caller sees the audio success, and the missing video
    // compressor shows only as a null m_pVideoCodec.
    hr = BindCompressor(context.Get(), m_pGraph.Get(), videoCodec, &m_pVideoCodec, hr);
    hr = BindCompressor(context.Get(), m_pGraph.Get(), audioCodec, &m_pAudioCodec, hr);
    return hr;
}

// Must run after BindCompressors, because a null codec member is its only sign that a place is
// empty. Filling that member with a grabber lets RenderOutputPins treat both cases alike.
HRESULT CConversionEngine::AddPassThroughGrabbers()
{
    HRESULT hr = S_OK;
    if (!m_pVideoCodec) {
        hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                              IID_IBaseFilter, m_pVideoGrabber.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
        if (m_pGraph) m_pGraph->AddFilter(m_pVideoGrabber.Get(), kVideoGrabberName);
        ComPtr<ISampleGrabber> grabber;
        hr = m_pVideoGrabber.As(&grabber);
        if (FAILED(hr)) return hr;
        // A null window gives the device context of the whole screen. It is needed only for the
        // colour depth and has to be given back with ReleaseDC.
        HDC screen = GetDC(nullptr);
        int depth = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        GUID subtype = GrabberVideoSubtype(depth);
        // A depth without a matching subtype, such as 15, ends the call here, before the audio
        // place is looked at. A 32-bit screen gives RGB32.
        if (subtype == GUID_NULL) return E_FAIL;
        AM_MEDIA_TYPE mt = MakeVideoGrabberType(subtype);
        hr = grabber->SetMediaType(&mt);
        if (FAILED(hr)) return hr;
        // Both members now hold a counted reference to the same filter; the codec member is the
        // one the connecting code uses.
        m_pVideoCodec = m_pVideoGrabber;
    }
    if (!m_pAudioCodec) {
        hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                              IID_IBaseFilter, m_pAudioGrabber.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
        hr = m_pGraph ? m_pGraph->AddFilter(m_pAudioGrabber.Get(), kAudioGrabberName) : E_POINTER;
        if (FAILED(hr)) return hr;
        ComPtr<ISampleGrabber> grabber;
        hr = m_pAudioGrabber.As(&grabber);
        if (FAILED(hr)) return hr;
        // This restricts the grabber's input to PCM described by a wave format, so compressed
        // sound is not accepted in the pass-through place.
        AM_MEDIA_TYPE mt = MakeAudioGrabberType();
        hr = grabber->SetMediaType(&mt);
        m_pAudioCodec = m_pAudioGrabber;
    }
    return hr;
}

HRESULT CConversionEngine::RenderOutputPins(IPin* pVideoOutPin, IPin* pAudioOutPin)
{
    DebugLine("RenderOutputPins()\n");
    IGraphBuilder* graph = m_pGraph.Get();
    // Taken before anything is connected to it here, so index 0 among the free inputs is the one
    // the audio chain gets.
    ComPtr<IPin> pMuxInPin = FindPin(m_pMux.Get(), PINDIR_INPUT, 0, false);

    ComPtr<IPin> pVideoCodecInPin, pVideoCodecOutPin, pAudioCodecInPin, pAudioCodecOutPin;
    // When a codec is absent its pins stay null, and the guarded calls below turn that into a
    // failure instead of passing null to the graph.
    if (m_pVideoCodec) {
        DebugLine("Getting pins of video codec\n");
        pVideoCodecInPin = FindPin(m_pVideoCodec.Get(), PINDIR_INPUT, 0, false);
        pVideoCodecOutPin = FindPin(m_pVideoCodec.Get(), PINDIR_OUTPUT, 0, false);
    }
    if (m_pAudioCodec) {
        DebugLine("Getting pins of audio codec\n");
        pAudioCodecInPin = FindPin(m_pAudioCodec.Get(), PINDIR_INPUT, 0, false);
        pAudioCodecOutPin = FindPin(m_pAudioCodec.Get(), PINDIR_OUTPUT, 0, false);
    }

    // Audio first: it takes the multiplexer's first input.
    HRESULT hr = GuardedConnect(graph, pAudioOutPin, pAudioCodecInPin.Get(),
                                "m_pGraph->Connect(pAudioOutPin, pAudioCodecInPin) caused exception\n");
    // Only the hop into the codec decides between the two branches. Once it succeeds the group's
    // output pin is occupied, so rendering that pin is no longer an option and the codec's output
    // is joined to the multiplexer instead.
    if (SUCCEEDED(hr))
        GuardedConnect(graph, pAudioCodecOutPin.Get(), pMuxInPin.Get(),
                       "m_pGraph->Render(pAudioCodecOutPin) caused exception\n");
    else
        GuardedRender(graph, pAudioOutPin, "m_pGraph->Render(pAudioOutPin) caused exception\n");
    // The format is chosen on the connected output, so that it reaches the multiplexer.
    ApplyAudioFormat(m_pAudioCodec.Get());

    // The multiplexer offers a new free input once one is connected.
    pMuxInPin = FindPin(m_pMux.Get(), PINDIR_INPUT, 0, false);
    hr = GuardedConnect(graph, pVideoOutPin, pVideoCodecInPin.Get(),
                        "m_pGraph->Connect(pVideoOutPin, pVideoCodecInPin)caused exception\n");
    // Same choice as for audio, but against the input looked up again above, since the earlier
    // pointer may refer to the pin audio now occupies.
    if (SUCCEEDED(hr))
        GuardedConnect(graph, pVideoCodecOutPin.Get(), pMuxInPin.Get(),
                       "m_pGraph->Render(pVideoCodecOutPin) caused exception\n");
    else
        GuardedRender(graph, pVideoOutPin, "m_pGraph->Render(pVideoOutPin) caused exception\n");
    return S_OK;
}

// Walks the filter's pins in enumeration order and counts only those that match both direction and
// connection state. With a connected input followed by two free inputs, index 1 among the free
// inputs gives the third pin.
ComPtr<IPin> CConversionEngine::FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, bool connected)
{
    if (!filter) return nullptr;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return nullptr;
    int count = 0;
    for (;;) {
        // Declared inside the loop so that a pin that does not match is released before the next
        // one is fetched.
        ComPtr<IPin> pin;
        ULONG fetched = 0;
        // Next answers S_FALSE once the pins run out, which is the normal way to end with null.
        if (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) != S_OK || fetched != 1) return nullptr;
        ComPtr<IPin> peer;
        // ConnectedTo also hands out a reference to the other pin; only the status matters, and
        // the smart pointer releases the peer.
        HRESULT state = pin->ConnectedTo(peer.ReleaseAndGetAddressOf());
        bool isConnected;
        if (state == S_OK)
            isConnected = true;
        else if (state == VFW_E_NOT_CONNECTED)
            isConnected = false;
        else
            continue;  // neither: not a pin to count
        if (isConnected != connected) continue;
        PIN_DIRECTION dir;
        if (FAILED(pin->QueryDirection(&dir)) || dir != direction) continue;
        // The counter moves only for pins that passed every test above, so the index never counts
        // skipped ones.
        if (count++ == index) return pin;
    }
}

// Needs the codec's output to be connected already, so RenderOutputPins calls it after the audio
// hops. That caller ignores the result: a filter without a connected output or without
// IAMStreamConfig simply keeps its own format.
HRESULT CConversionEngine::ApplyAudioFormat(IBaseFilter* filter)
{
    ComPtr<IPin> pin = FindPin(filter, PINDIR_OUTPUT, 0, true);
    if (!pin) return E_FAIL;
    ComPtr<IAMStreamConfig> config;
    HRESULT hr = pin.As(&config);
    if (FAILED(hr)) return hr;
    int count = 0, size = 0;
    hr = config->GetNumberOfCapabilities(&count, &size);
    if (count > 0) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps;
        hr = config->GetStreamCaps(m_nAudioFormat, &mt, reinterpret_cast<BYTE*>(&caps));
        // GetStreamCaps can succeed without delivering a type, answering S_FALSE for an index that
        // is too high. The index comes unvalidated from the control, so the pointer is tested as
        // well.
        if (SUCCEEDED(hr) && mt) {
            hr = config->SetFormat(mt);
        }
        // GetStreamCaps allocates the type and the caller owns it, so it is freed whether or not
        // SetFormat accepted it.
        DeleteMediaType(mt);
    }
    return hr;
}

HRESULT CConversionEngine::SetNoClock(IGraphBuilder* graph)
{
    ComPtr<IMediaFilter> filter;
    // A null graph takes the same logged failure path as a graph without the interface, with
    // E_POINTER as its result.
    HRESULT hr = graph ? graph->QueryInterface(IID_IMediaFilter, filter.ReleaseAndGetVoidAddressOf()) : E_POINTER;
    if (FAILED(hr)) {
        std::printf("SetNoClock: Failed to QI for media filter!  hr=0x%x\n", static_cast<unsigned>(hr));
        return hr;
    }
    // A null source means running with no clock at all, which differs from never setting one: the
    // graph would then choose a default clock.
    hr = filter->SetSyncSource(nullptr);
    if (FAILED(hr)) std::printf("SetNoClock: Failed to set sync source!  hr=0x%x\n", static_cast<unsigned>(hr));
    return hr;
}
