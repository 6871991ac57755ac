/*
 * Settles one picture type for a timeline group and turns each incoming picture into it. The
 * stored group type drives connection: the output proposals and checks are either that type or a
 * YUV type derived from it. When streaming starts or restarts, the converter's target is read from
 * the type actually connected, and each sample is then converted, sent on and counted into the
 * position.
 */
#include "media/timeline/video_stretch.h"

#include <algorithm>
#include <cstring>

#include "media/core/media_format.h"
#include "media/core/media_module.h"

VideoStretchFilter::VideoStretchFilter()
    : TransformFilter(GUID_NULL, u"Stretch", {.queued = kQueuedPictures, .outputFollowsInput = false})
{
}

ComModule& VideoStretchFilter::Module()
{
    return MediaModule();
}

void* VideoStretchFilter::GetInterface(REFIID riid)
{
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
    return nullptr;
}

HRESULT VideoStretchFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Video && MediaTypeVideoInfo(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

bool VideoStretchFilter::FirstOutputProposal(IPin* receivePin, AM_MEDIA_TYPE* mt)
{
    // A receiver whose first preference is a YUV type gets the group's picture in it.
    ComPtr<IEnumMediaTypes> theirs;
    AM_MEDIA_TYPE* first = nullptr;
    ULONG fetched = 0;
    if (FAILED(receivePin->EnumMediaTypes(theirs.ReleaseAndGetAddressOf())) || !theirs ||
        theirs->Next(1, &first, &fetched) != S_OK || fetched != 1)
        return false;
    // The enumerated type is ours to free, so its subtype is read before DeleteMediaType.
    bool yuv = first->majortype == MEDIATYPE_Video && YuvTwin(first->subtype, mt);
    DeleteMediaType(first);
    return yuv;
}

HRESULT VideoStretchFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    if (MediaTypesEqual(mt, m_outputType)) return S_OK;
    AM_MEDIA_TYPE twin;
    // The twin is rebuilt from the offered subtype and compared whole, so YUY2 at a size other
    // than the group's is refused.
    return YuvTwin(mt.subtype, &twin) && MediaTypesEqual(mt, twin) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoStretchFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0 || m_outputType.majortype == GUID_NULL) return S_FALSE;
    *mt = m_outputType;
    return S_OK;
}

HRESULT VideoStretchFilter::SetOutputType(const AM_MEDIA_TYPE& groupType)
{
    if (Output().IsConnected()) return VFW_E_ALREADY_CONNECTED;
    VideoTypeFacts facts;
    if (!ReadUncompressedVideoType(groupType, &facts) || facts.format == AV_PIX_FMT_PAL8) return VFW_E_INVALIDMEDIATYPE;
    m_outputType = groupType;
    // Reapplies the stored timing, because the assignment above brought in the caller's frame
    // time. SetTiming can therefore come before or after this call.
    SetTiming(m_timing);
    return S_OK;
}

void VideoStretchFilter::SetTiming(const GroupTiming& timing)
{
    m_timing = timing;
    if (!MediaTypeVideoInfo(m_outputType)) return;
    VIDEOINFOHEADER vih = *MediaTypeVideoInfo(m_outputType);
    vih.AvgTimePerFrame = GroupFrameTime(timing.rate);
    // The whole format block is copied and just its leading header replaced, which keeps any bytes
    // that follow the VIDEOINFOHEADER. AvgTimePerFrame counts 100 ns units: 25 pictures a second
    // is 400000.
    std::vector<uint8_t> block = m_outputType.pbFormat;
    std::memcpy(block.data(), &vih, sizeof vih);
    SetMediaTypeFormat(m_outputType, block.data(), block.size());
}

bool VideoStretchFilter::YuvTwin(const GUID& subtype, AM_MEDIA_TYPE* mt) const
{
    if (!(subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV || subtype == MEDIASUBTYPE_YUY2)) return false;
    VideoTypeFacts group;
    if (!ReadUncompressedVideoType(m_outputType, &group)) return false;
    *mt = MakeVideoType(subtype, group.width, group.height, group.avgTimePerFrame);
    SetVideoTypeSampleAspect(mt, VideoTypeSampleAspect(m_outputType));  // the picture keeps its shape
    return true;
}

void VideoStretchFilter::RestartStream()
{
    const AM_MEDIA_TYPE& type = Output().IsConnected() ? Output().CurrentType() : m_outputType;
    VideoTypeFacts out;
    ReadUncompressedVideoType(type, &out);
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(type);
    // A positive biHeight means bottom-up rows for RGB only: RGB with 480 gives true, RGB with
    // -480 or a FOURCC type with 480 gives false.
    bool bottomUp = vih && vih->bmiHeader.biHeight > 0 && !IsFourccSubtype(type.subtype);
    m_converter.SetTarget(out.width, out.height, out.format, bottomUp);
    SetPosition(0);
}

HRESULT VideoStretchFilter::StartStreaming()
{
    RestartStream();
    return S_OK;
}

void VideoStretchFilter::StopStreaming()
{
    m_converter.Reset();
}

FlowResult VideoStretchFilter::Transform(const MediaSample& sample)
{
    if (!sample.Frame()) {
        // The error code is recorded before returning, since FlowResult::Error carries no reason
        // itself.
        SetLastError(VFW_E_INVALIDMEDIATYPE);
        return FlowResult::Error;
    }
    AVFramePtr picture;
    HRESULT hr = m_converter.Convert(sample.Frame(), &picture);
    if (FAILED(hr)) {
        SetLastError(hr);
        return FlowResult::Error;
    }
    MediaSample out = MediaSample::FromFrame(picture.get(), sample.Start(), sample.Stop());
    FlowResult result = Output().Send(out);
    // A sample spanning 400000 to 800000 moves the position to 800000 once sent; any result other
    // than Ok leaves it where it was.
    if (result == FlowResult::Ok) SetPosition(sample.Stop());
    return result;
}

// Taken from the timing, not from samples, so the answer doesn't depend on streaming progress.
HRESULT VideoStretchFilter::GetDuration(LONGLONG* duration)
{
    if (!duration) return E_POINTER;
    *duration = m_timing.range.Length();
    return S_OK;
}
