/*
 * Answers questions about a media file's streams through a COM object. put_Filename does the
 * reading: it opens the file with SourceReader and keeps a copy of the stream facts, from which
 * the getters answer without touching the file. put_CurrentStream selects the stream that the
 * type, length and rate getters describe, and a new file resets that choice to 0. The methods take
 * no lock of their own.
 */
#include "media/source/mediadet.h"

#include "com/factory.h"
#include "media/core/media_module.h"
#include "media/source/source_reader.h"

namespace {

class MediaDet : public ComObjectRoot, public IMediaDet {
public:
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IMediaDet) return static_cast<IMediaDet*>(this);
        return nullptr;
    }

    HRESULT get_OutputStreams(LONG* count) override
    {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(m_streams.size());
        return S_OK;
    }
    HRESULT get_CurrentStream(LONG* index) override
    {
        if (!index) return E_POINTER;
        *index = m_current;
        return S_OK;
    }
    HRESULT put_CurrentStream(LONG index) override
    {
        // Before a file is loaded the list is empty, so even index 0 is refused; a refused index
        // leaves the selection as it was.
        if (index < 0 || size_t(index) >= m_streams.size()) return E_INVALIDARG;
        m_current = index;
        return S_OK;
    }
    HRESULT get_StreamType(GUID* type) override
    {
        if (!type) return E_POINTER;
        const SourceStream* s = Current();
        if (!s) return E_INVALIDARG;
        *type = s->majortype;
        return S_OK;
    }
    HRESULT get_StreamLength(double* length) override
    {
        if (!length) return E_POINTER;
        const SourceStream* s = Current();
        if (!s) return E_INVALIDARG;
        *length = s->length;
        return S_OK;
    }
    HRESULT get_Filename(BSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = m_filename;
        return S_OK;
    }
    HRESULT put_Filename(BSTR name) override
    {
        // Cleared before opening, so a failed open leaves no streams and an empty name rather than
        // the previous file's facts.
        m_streams.clear();
        m_current = 0;
        m_filename = BSTR();
        std::unique_ptr<SourceReader> reader;
        HRESULT hr = SourceReader::Open(name.ToUtf8(), &reader);
        if (FAILED(hr)) return hr;
        m_streams = reader->Streams();  // the facts only: the file is closed again
        m_filename = name;
        return S_OK;
    }
    HRESULT get_StreamMediaType(AM_MEDIA_TYPE* type) override
    {
        if (!type) return E_POINTER;
        const SourceStream* s = Current();
        if (!s) return E_INVALIDARG;
        *type = s->mediaType;
        return S_OK;
    }
    HRESULT get_FrameRate(double* rate) override
    {
        if (!rate) return E_POINTER;
        const SourceStream* s = Current();
        if (!s) return E_INVALIDARG;
        // Checked before writing: for a stream that is not video, `rate` keeps the caller's value.
        if (!(s->majortype == MEDIATYPE_Video)) return VFW_E_INVALIDMEDIATYPE;
        *rate = s->frameRate;
        return S_OK;
    }

private:
    const SourceStream* Current() const
    {
        // m_current is 0 even with no streams, so the size test is what catches that case. The
        // pointer returned is good only until put_Filename next changes m_streams.
        if (m_current < 0 || size_t(m_current) >= m_streams.size()) return nullptr;
        return &m_streams[m_current];
    }

    std::vector<SourceStream> m_streams;
    LONG m_current = 0;
    BSTR m_filename;
};

}  // namespace

IClassFactory* MediaDetFactory()
{
    // Built on the first call and shared by all later ones.
    static ClassFactory<MediaDet> factory;
    return &factory;
}
