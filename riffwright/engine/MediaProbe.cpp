#include "engine/MediaProbe.h"

#include <limits>

#include "com/factory.h"
#include "media/source/mediadet.h"

namespace {

// Width and height of a video stream's type; false when its format block is not a whole
// VIDEOINFOHEADER or carries no size a picture can have.
bool ReadPictureSize(const AM_MEDIA_TYPE& mt, LONG* width, LONG* height)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih) return false;
    LONG h = vih->bmiHeader.biHeight;
    if (h == std::numeric_limits<LONG>::min()) return false;  // no positive counterpart
    *width = vih->bmiHeader.biWidth;
    *height = h < 0 ? -h : h;
    return true;
}

void ReadVideoStream(IMediaDet* detector, SourceFacts* facts)
{
    facts->HasVideo = VARIANT_TRUE;
    // A failing read leaves its field as it was.
    double rate = 0.0;
    if (SUCCEEDED(detector->get_FrameRate(&rate))) facts->FrameRate = rate;
    double length = 0.0;
    if (SUCCEEDED(detector->get_StreamLength(&length))) facts->VideoLength = length;

    AM_MEDIA_TYPE mt;
    if (FAILED(detector->get_StreamMediaType(&mt))) return;
    ReadPictureSize(mt, &facts->Width, &facts->Height);
    FreeMediaType(mt);
}

}  // namespace

HRESULT ProbeSource(const BSTR& source, SourceFacts* facts)
{
    if (!facts) return E_POINTER;
    *facts = SourceFacts();
    ComPtr<IMediaDet> detector;
    if (FAILED(CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_ALL, IID_IMediaDet,
                                detector.ReleaseAndGetVoidAddressOf())) ||
        !detector)
        return S_OK;
    return ProbeSource(detector.Get(), source, facts);
}

HRESULT ProbeSource(IMediaDet* detector, const BSTR& source, SourceFacts* facts)
{
    if (!facts) return E_POINTER;
    *facts = SourceFacts();
    if (!detector || FAILED(detector->put_Filename(source))) return S_OK;

    facts->HasVideo = VARIANT_FALSE;
    facts->HasAudio = VARIANT_FALSE;
    LONG streams = 0;
    if (FAILED(detector->get_OutputStreams(&streams))) streams = 0;
    for (LONG i = 0; i < streams; ++i) {
        // A stream that cannot be made current or whose type cannot be read is skipped.
        if (FAILED(detector->put_CurrentStream(i))) continue;
        GUID type;
        if (FAILED(detector->get_StreamType(&type))) continue;
        if (type == MEDIATYPE_Video)
            ReadVideoStream(detector, facts);
        else if (type == MEDIATYPE_Audio)
            facts->HasAudio = VARIANT_TRUE;
    }
    return S_OK;
}
