// The capture graph builder, the AVI multiplexer and the file writer.
//
//   CoCreateInstance(CLSID_CaptureGraphBuilder2, ..., ICaptureGraphBuilder2) -> SetFiltergraph
//   -> SetOutputFileName(&MEDIASUBTYPE_Avi, path, &mux, &sink): adds the AVI multiplexer
//   ("AVI Mux") and a file writer ("File writer") for `path` to the graph, connects them and
//   hands back the multiplexer. Streams then connect to the multiplexer's inputs.
//
// The AVI multiplexer (CLSID_AviDest) has one free input pin ("Input 01", "Input 02", ...)
// more than it has connected ones, so a new input appears once one is connected, and one
// output ("AVI Out") for the file writer. It writes with libavformat's avi muxer (OpenDML
// RIFF-AVIX parts past 1 GiB, with the index): one stream per connected input, described by
// its media type (FOURCC, size, rate and the codec's extra bytes after the bitmap header;
// WAVEFORMATEX and its extra bytes), uncompressed RGB as a DIB stream with bottom-up rows.
// Packets go in the order they arrive per stream (decode order) and are interleaved by time.
// It is a renderer for the graph (IAMFilterMiscFlags): once every connected input has seen end
// of stream it writes the index and notifies EC_COMPLETE; a write failure notifies
// EC_ERRORABORT with its HRESULT. Stopped before that, it writes what it has and the index,
// so the file stays playable. Its IMediaSeeking: position the latest stream time written to
// every stream (the earliest of the open streams' last times; once all ended, the last of
// them), duration the longest its upstream filters report.
//
// The file writer (CLSID_FileWriter, IFileSinkFilter) creates the file on Pause (truncating an
// existing one) and closes it once the multiplexer is done with it.
//
// Ownership: as filters.h; the builder holds its graph. Threads: apartment thread; the
// multiplexer's inputs are fed on streaming threads, one lock serialising the muxer.
#pragma once

#include "com/bstr.h"
#include "media/graph/graph.h"

struct IFileSinkFilter : IUnknown {
    static constexpr GUID iid = MakeGuid("{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}");
    // Checks that the file can be written now, without creating it: the folder must exist
    // (HRESULT_FROM_WIN32(3) ERROR_PATH_NOT_FOUND otherwise) and be writable, an existing file
    // must be a regular file or a character device that may be written (E_ACCESSDENIED
    // otherwise); an empty name: E_INVALIDARG. Only while stopped. `mt` may be null.
    virtual HRESULT SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) = 0;
    // The name set (a null string before one); `mt` may be null.
    virtual HRESULT GetCurFile(BSTR* fileName, AM_MEDIA_TYPE* mt) = 0;
};

struct ICaptureGraphBuilder2 : IUnknown {
    static constexpr GUID iid = MakeGuid("{93E5A4E0-2D50-11D2-ABFA-00A0C9C6E38D}");
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
    // E_UNEXPECTED before a graph was set or made.
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
    // `type` must be &MEDIASUBTYPE_Avi (E_NOTIMPL for others). Without a graph one is made.
    // A file the writer cannot take fails here with the writer's HRESULT (IFileSinkFilter) and
    // leaves nothing in the graph. `mux` and `sink` may be null.
    virtual HRESULT SetOutputFileName(const GUID* type, LPCOLESTR fileName, IBaseFilter** mux,
                                      IFileSinkFilter** sink) = 0;
    // Connects a free output of `source` (an IBaseFilter or an IPin) whose stream has major
    // type `type` (null: any) through `intermediate` (may be null) to a free input of `sink`
    // (null: Render). `category` is not used.
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                                 IBaseFilter* sink) = 0;
};

// Asked of the AVI multiplexer: the chunks of each kind written to the file in the latest run
// (kept after it stopped, reset when the next run starts), so that a run that wrote no picture
// is known for what it is. Any thread.
struct IAviMuxWritten : IUnknown {
    static constexpr GUID iid = MakeGuid("{6C1F0B7A-3E52-4D8B-A7C4-52E1D09B3F6E}");
    // `majortype`: MEDIATYPE_Video or MEDIATYPE_Audio (E_INVALIDARG otherwise).
    virtual HRESULT GetChunksWritten(REFGUID majortype, LONGLONG* count) = 0;
};
inline constexpr const GUID& IID_IAviMuxWritten = IAviMuxWritten::iid;

inline constexpr CLSID CLSID_CaptureGraphBuilder2 = MakeGuid("{BF87B6E1-8C27-11D0-B3F0-00AA003761C5}");
inline constexpr CLSID CLSID_AviDest = MakeGuid("{E2510970-F137-11CE-8B67-00AA00A3F1A6}");
inline constexpr CLSID CLSID_FileWriter = MakeGuid("{8596E5F0-0DA5-11D0-BD21-00A0C911CE86}");

inline constexpr const GUID& IID_IFileSinkFilter = IFileSinkFilter::iid;
inline constexpr const GUID& IID_ICaptureGraphBuilder2 = ICaptureGraphBuilder2::iid;
