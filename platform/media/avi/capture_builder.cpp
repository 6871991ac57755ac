// The capture graph builder: adds the AVI multiplexer and file writer for an output file, and
// renders streams through an optional intermediate filter.
#include "com/factory.h"
#include "media/avi/capture.h"
#include "media/core/media_module.h"

namespace {

// Returns the first unconnected pin in the wanted direction, or null if there is none or the
// filter is null. A null or GUID_NULL majortype accepts any pin; otherwise one of the pin's
// offered types must have that major type.
ComPtr<IPin> FreePin(IBaseFilter* filter, PIN_DIRECTION wanted, const GUID* majortype)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return nullptr;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION dir;
        ComPtr<IPin> peer;
        if (FAILED(pin->QueryDirection(&dir)) || dir != wanted) continue;
        // An unconnected pin normally answers with a failure code, so only success together with a
        // peer means the pin is taken.
        if (SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer) continue;
        if (majortype && !(*majortype == GUID_NULL)) {
            // The stream's kind, from what the pin offers.
            ComPtr<IEnumMediaTypes> types;
            bool matches = false;
            if (SUCCEEDED(pin->EnumMediaTypes(types.ReleaseAndGetAddressOf())) && types) {
                AM_MEDIA_TYPE* mt = nullptr;
                ULONG n = 0;
                while (!matches && types->Next(1, &mt, &n) == S_OK && n == 1) {
                    // The comparison has to come before DeleteMediaType, which frees the structure
                    // the enumerator handed out. The loop ends at the first match.
                    matches = mt->majortype == *majortype;
                    DeleteMediaType(mt);
                }
            }
            // A pin that offers no types, or whose enumeration fails, does not match when a major
            // type was asked for.
            if (!matches) continue;
        }
        return pin;
    }
    return nullptr;
}

// Holds the one graph that the calls work on. SetOutputFileName makes a graph if none was set,
// while RenderStream and GetFiltergraph fail with E_UNEXPECTED without one.
class CaptureGraphBuilder : public ComObjectRoot, public ICaptureGraphBuilder2 {
public:
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_ICaptureGraphBuilder2) return static_cast<ICaptureGraphBuilder2*>(this);
        return nullptr;
    }

    HRESULT SetFiltergraph(IGraphBuilder* graph) override
    {
        if (!graph) return E_POINTER;
        m_graph = graph;
        return S_OK;
    }

    HRESULT GetFiltergraph(IGraphBuilder** graph) override
    {
        if (!graph) return E_POINTER;
        *graph = nullptr;
        if (!m_graph) return E_UNEXPECTED;
        return m_graph.CopyTo(graph);
    }

    HRESULT SetOutputFileName(const GUID* type, LPCOLESTR fileName, IBaseFilter** mux, IFileSinkFilter** sink) override
    {
        // Cleared before the first check so that a failure return leaves no stale pointer with the
        // caller.
        if (mux) *mux = nullptr;
        if (sink) *sink = nullptr;
        if (!type || !fileName) return E_POINTER;
        if (!(*type == MEDIASUBTYPE_Avi)) return E_NOTIMPL;
        HRESULT hr = S_OK;
        // A graph made here stays in m_graph even if a later step fails, so the next call and
        // GetFiltergraph use the same one.
        if (!m_graph) {
            hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  m_graph.ReleaseAndGetVoidAddressOf());
            if (FAILED(hr)) return hr;
        }
        ComPtr<IBaseFilter> avi, writer;
        hr = CoCreateInstance(CLSID_AviDest, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              avi.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
        hr = CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              writer.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
        ComPtr<IFileSinkFilter> fileSink = writer.As<IFileSinkFilter>();
        if (!fileSink) return E_NOINTERFACE;
        // The file is checked before anything joins the graph, so a refusal leaves it as it was.
        hr = fileSink->SetFileName(fileName, nullptr);
        if (FAILED(hr)) return hr;
        hr = m_graph->AddFilter(avi.Get(), u"AVI Mux");
        if (FAILED(hr)) return hr;
        hr = m_graph->AddFilter(writer.Get(), u"File writer");
        if (SUCCEEDED(hr)) {
            // Both filters are new, so their first free pins are the ones to join. ConnectDirect
            // keeps the graph from inserting other filters between them.
            ComPtr<IPin> out = FreePin(avi.Get(), PINDIR_OUTPUT, nullptr);
            ComPtr<IPin> in = FreePin(writer.Get(), PINDIR_INPUT, nullptr);
            hr = out && in ? m_graph->ConnectDirect(out.Get(), in.Get(), nullptr) : E_UNEXPECTED;
            // The writer is removed only on this path, where it had been added. The multiplexer
            // was added before it, so the block below removes that one for either failure.
            if (FAILED(hr)) m_graph->RemoveFilter(writer.Get());
        }
        if (FAILED(hr)) {
            m_graph->RemoveFilter(avi.Get());
            return hr;
        }
        // Detach passes the local reference to the caller without another AddRef; the graph keeps
        // its own. When a pointer is not wanted, the local one releases its reference on return.
        if (mux) *mux = avi.Detach();
        if (sink) *sink = fileSink.Detach();
        return S_OK;
    }

    HRESULT RenderStream(const GUID*, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                         IBaseFilter* sink) override
    {
        if (!source) return E_POINTER;
        if (!m_graph) return E_UNEXPECTED;
        ComPtr<IPin> out;
        // The source is tried as a pin first. Only if it is not one is it taken as a filter, and
        // `type` then narrows the choice among that filter's free outputs.
        if (FAILED(source->QueryInterface(IID_IPin, out.ReleaseAndGetVoidAddressOf())) || !out) {
            ComPtr<IBaseFilter> filter;
            if (FAILED(source->QueryInterface(IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf())) || !filter)
                return E_INVALIDARG;
            out = FreePin(filter.Get(), PINDIR_OUTPUT, type);
        }
        if (!out) return VFW_E_NOT_FOUND;
        if (intermediate) {
            ComPtr<IPin> in = FreePin(intermediate, PINDIR_INPUT, nullptr);
            if (!in) return VFW_E_NOT_FOUND;
            HRESULT hr = m_graph->Connect(out.Get(), in.Get());
            if (FAILED(hr)) return hr;
            // The output is looked up after the input is connected, because a transform filter
            // commonly settles what it offers from its input type. From here on `out` is the
            // intermediate's pin, and the code below treats both cases alike.
            out = FreePin(intermediate, PINDIR_OUTPUT, nullptr);
            if (!out) return VFW_E_NOT_FOUND;
        }
        // Without a sink the graph chooses the renderer itself.
        if (!sink) return m_graph->Render(out.Get());
        // The multiplexer shows a new free input after each connection, so repeated calls with the
        // same sink add further streams.
        ComPtr<IPin> in = FreePin(sink, PINDIR_INPUT, nullptr);
        if (!in) return VFW_E_NOT_FOUND;
        return m_graph->Connect(out.Get(), in.Get());
    }

private:
    ComPtr<IGraphBuilder> m_graph;
};

}  // namespace

IClassFactory* CaptureGraphBuilderFactory()
{
    // Built on the first call and shared by later ones, so the returned pointer stays valid after
    // the function returns.
    static ClassFactory<CaptureGraphBuilder> factory;
    return &factory;
}
