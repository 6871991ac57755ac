#include "media/timeline/video_stretch.h"

#include <algorithm>
#include <cstring>

#include "media/core/media_format.h"
#include "media/core/media_module.h"

StretchInputPin::StretchInputPin(VideoStretchFilter* filter) : BaseInputPin(filter, u"Input"), m_owner(filter) {}

HRESULT StretchInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Video && MediaTypeVideoInfo(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

FlowResult StretchInputPin::OnReceive(const MediaSample& sample)
{
    return m_owner->Stretch(sample);
}

FlowResult StretchInputPin::OnEndOfStream()
{
    return m_owner->End();
}

void StretchInputPin::OnBeginFlush()
{
    m_owner->Output().QueueBeginFlush();
}

void StretchInputPin::OnEndFlush()
{
    m_owner->Restart();
    m_owner->Output().QueueEndFlush();
}

StretchOutputPin::StretchOutputPin(VideoStretchFilter* filter)
    : QueuedOutputPin(filter, u"Output", kQueuedPictures), m_owner(filter)
{
}

HRESULT StretchOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (!mt && receivePin && !IsConnected() && Filter()->State() == State_Stopped) {
        ComPtr<IEnumMediaTypes> theirs;
        AM_MEDIA_TYPE* first = nullptr;
        ULONG fetched = 0;
        if (SUCCEEDED(receivePin->EnumMediaTypes(theirs.ReleaseAndGetAddressOf())) && theirs &&
            theirs->Next(1, &first, &fetched) == S_OK && fetched == 1) {
            AM_MEDIA_TYPE twin;
            bool yuv = first->majortype == MEDIATYPE_Video && m_owner->YuvTwin(first->subtype, &twin);
            DeleteMediaType(first);
            if (yuv && SUCCEEDED(AttemptConnection(receivePin, twin))) return S_OK;
        }
    }
    return QueuedOutputPin::Connect(receivePin, mt);
}

HRESULT StretchOutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return m_owner->CanDeliver(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT StretchOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0 || m_owner->OutputType().majortype == GUID_NULL) return S_FALSE;
    *mt = m_owner->OutputType();
    return S_OK;
}

VideoStretchFilter::VideoStretchFilter() : BaseFilter(GUID_NULL, u"Stretch"), m_input(this), m_output(this) {}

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

BasePin* VideoStretchFilter::PinAt(int index)
{
    if (index == 0) return &m_input;
    if (index == 1) return &m_output;
    return nullptr;
}

HRESULT VideoStretchFilter::SetOutputType(const AM_MEDIA_TYPE& groupType)
{
    if (m_output.IsConnected()) return VFW_E_ALREADY_CONNECTED;
    VideoTypeFacts facts;
    if (!ReadUncompressedVideoType(groupType, &facts) || facts.format == AV_PIX_FMT_PAL8) return VFW_E_INVALIDMEDIATYPE;
    m_outputType = groupType;
    SetTiming(m_timing);
    return S_OK;
}

void VideoStretchFilter::SetTiming(const GroupTiming& timing)
{
    m_timing = timing;
    if (!MediaTypeVideoInfo(m_outputType)) return;
    VIDEOINFOHEADER vih = *MediaTypeVideoInfo(m_outputType);
    vih.AvgTimePerFrame = GroupFrameTime(timing.rate);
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

bool VideoStretchFilter::CanDeliver(const AM_MEDIA_TYPE& mt) const
{
    if (MediaTypesEqual(mt, m_outputType)) return true;
    AM_MEDIA_TYPE twin;
    return YuvTwin(mt.subtype, &twin) && MediaTypesEqual(mt, twin);
}

void VideoStretchFilter::Restart()
{
    const AM_MEDIA_TYPE& type = m_output.IsConnected() ? m_output.CurrentType() : m_outputType;
    VideoTypeFacts out;
    ReadUncompressedVideoType(type, &out);
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(type);
    bool bottomUp = vih && vih->bmiHeader.biHeight > 0 && !IsFourccSubtype(type.subtype);
    m_converter.SetTarget(out.width, out.height, out.format, bottomUp);
    m_position.store(0);
}

HRESULT VideoStretchFilter::OnActive()
{
    Restart();
    m_output.StartQueue(QueuedPicturesFor(m_output.CurrentType()));
    return S_OK;
}

void VideoStretchFilter::OnInactive()
{
    m_output.StopQueue();
    m_converter.Reset();
}

FlowResult VideoStretchFilter::Stretch(const MediaSample& sample)
{
    if (!sample.Frame()) {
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
    FlowResult result = m_output.Queue(out);
    if (result == FlowResult::Ok) m_position.store(sample.Stop());
    return result;
}

FlowResult VideoStretchFilter::End()
{
    return m_output.QueueEndOfStream();
}

HRESULT VideoStretchFilter::GetCapabilities(DWORD* capabilities)
{
    if (!capabilities) return E_POINTER;
    *capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

HRESULT VideoStretchFilter::GetDuration(LONGLONG* duration)
{
    if (!duration) return E_POINTER;
    *duration = m_timing.range.Length();
    return S_OK;
}

HRESULT VideoStretchFilter::GetStopPosition(LONGLONG* stop)
{
    return GetDuration(stop);
}

HRESULT VideoStretchFilter::GetCurrentPosition(LONGLONG* current)
{
    if (!current) return E_POINTER;
    *current = m_position.load();
    return S_OK;
}

HRESULT VideoStretchFilter::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    if (current) *current = m_position.load();
    if (stop) *stop = m_timing.range.Length();
    return S_OK;
}
