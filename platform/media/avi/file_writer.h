// The file writer filter (capture.h): one input taking a byte stream from a multiplexer.
//
// The multiplexer does not push samples to it: once the writer is active it asks the writer's
// input pin (IFileSinkStream) for the open file as an IStream and writes and seeks in it
// itself. The file is created on Pause from Stopped and closed when the writer has stopped and
// the multiplexer has let go of the stream, so a multiplexer that finishes its file on Stop
// can still write, whatever order the graph stops them in.
//
// Ownership: the writer owns its pin; the open file is a reference-counted IStream shared by
// the writer (while active) and the multiplexer. Threads: apartment thread for the filter;
// the stream is used by one thread at a time (the multiplexer's writing, under its lock).
#pragma once

#include <string>

#include "media/avi/capture.h"
#include "media/graph/filter_base.h"

// Answered by the file writer's input pin.
struct IFileSinkStream : IUnknown {
    static constexpr GUID iid = MakeGuid("{2B7F6D8E-5A0C-4E43-9C61-8B0D4E2F7A15}");
    // The file opened for this run (transfer full); VFW_E_WRONG_STATE while the writer is stopped.
    virtual HRESULT GetStream(IStream** stream) = 0;
};
inline constexpr const GUID& IID_IFileSinkStream = IFileSinkStream::iid;

class FileWriterFilter;

class FileWriterInputPin : public BaseInputPin, public IFileSinkStream {
public:
    explicit FileWriterInputPin(FileWriterFilter* filter);
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return BasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return BasePin::AddRef(); }
    ULONG Release() override { return BasePin::Release(); }

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetStream(IStream** stream) override;

protected:
    void* GetPinInterface(REFIID riid) override;
    // Samples are not what a writer takes.
    FlowResult OnReceive(const MediaSample&) override { return FlowResult::Error; }
    FlowResult OnEndOfStream() override { return FlowResult::Ok; }

private:
    FileWriterFilter* m_owner;
};

class FileWriterFilter : public BaseFilter, public IFileSinkFilter, public IAMFilterMiscFlags {
public:
    FileWriterFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);
    int PinCount() override { return 1; }
    BasePin* PinAt(int index) override { return index == 0 ? &m_input : nullptr; }

    // IFileSinkFilter
    HRESULT SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) override;
    HRESULT GetCurFile(BSTR* fileName, AM_MEDIA_TYPE* mt) override;
    // IAMFilterMiscFlags: not a renderer.
    ULONG GetMiscFlags() override { return 0; }

    HRESULT OpenedStream(IStream** stream);

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    FileWriterInputPin m_input;
    BSTR m_fileName;
    AM_MEDIA_TYPE m_type;
    ComPtr<IStream> m_stream;  // between OnActive and OnInactive
};

// Whether `path` (UTF-8) may be written now, without creating anything (see IFileSinkFilter).
HRESULT CheckWritableFile(const std::string& path);
// An IStream over a new or truncated file. (transfer full)
HRESULT CreateFileStream(const std::string& path, IStream** out);
// The HRESULT for an errno value of a write (ENOSPC: HRESULT_FROM_WIN32(ERROR_DISK_FULL), ...).
HRESULT HresultFromWriteErrno(int error);
