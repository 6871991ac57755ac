#include "media/graph/passthrough_filters.h"

#include <iterator>

#include "media/core/media_format.h"
#include "media/core/media_module.h"
#include "media/graph/graph_streaming.h"

// ---------------------------------------------------------------------------------------
// Sample grabber

GrabberInputPin::GrabberInputPin(SampleGrabberFilter* filter) : BaseInputPin(filter, u"Input"), m_owner(filter) {}

HRESULT GrabberInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return MediaTypeMatchesPartial(m_owner->Pattern(), mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT GrabberInputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    // The pattern, for a converter to aim at.
    if (position != 0 || m_owner->Pattern().majortype == GUID_NULL) return S_FALSE;
    *mt = m_owner->Pattern();
    return S_OK;
}

FlowResult GrabberInputPin::OnReceive(const MediaSample& sample)
{
    return m_owner->Output().Deliver(sample);
}

FlowResult GrabberInputPin::OnEndOfStream()
{
    return m_owner->Output().DeliverEndOfStream();
}

void GrabberInputPin::OnBeginFlush()
{
    m_owner->Output().DeliverBeginFlush();
}

void GrabberInputPin::OnEndFlush()
{
    m_owner->Output().DeliverEndFlush();
}

GrabberOutputPin::GrabberOutputPin(SampleGrabberFilter* filter) : BaseOutputPin(filter, u"Output"), m_owner(filter) {}

HRESULT GrabberOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (!m_owner->Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    return BaseOutputPin::Connect(receivePin, mt);
}

HRESULT GrabberOutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    if (!m_owner->Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    return MediaTypesEqual(mt, m_owner->Input().CurrentType()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT GrabberOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0 || !m_owner->Input().IsConnected()) return S_FALSE;
    *mt = m_owner->Input().CurrentType();
    return S_OK;
}

SampleGrabberFilter::SampleGrabberFilter()
    : BaseFilter(CLSID_SampleGrabber, u"SampleGrabber"), m_input(this), m_output(this)
{
}

ComModule& SampleGrabberFilter::Module()
{
    return MediaModule();
}

void* SampleGrabberFilter::GetInterface(REFIID riid)
{
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_ISampleGrabber) return static_cast<ISampleGrabber*>(this);
    return nullptr;
}

BasePin* SampleGrabberFilter::PinAt(int index)
{
    if (index == 0) return &m_input;
    if (index == 1) return &m_output;
    return nullptr;
}

HRESULT SampleGrabberFilter::SetMediaType(const AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    if (m_input.IsConnected()) return VFW_E_ALREADY_CONNECTED;
    m_pattern = *mt;
    return S_OK;
}

HRESULT SampleGrabberFilter::GetConnectedMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    return m_input.ConnectionMediaType(mt);
}

// ---------------------------------------------------------------------------------------
// Colour converter

namespace {

const GUID* const kOutputSubtypes[] = {&MEDIASUBTYPE_RGB32,  &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB555,
                                       &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_YUY2,  &MEDIASUBTYPE_I420};

bool ConvertibleVideo(const AM_MEDIA_TYPE& mt, VideoTypeFacts* facts)
{
    VideoTypeFacts f;
    if (!ReadUncompressedVideoType(mt, &f) || f.format == AV_PIX_FMT_PAL8) return false;
    if (facts) *facts = f;
    return true;
}

// RGB with a positive height: rows bottom-up, as a DIB.
bool IsBottomUpRgb(const AM_MEDIA_TYPE& mt)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    return vih && vih->bmiHeader.biHeight > 0 && !IsFourccSubtype(mt.subtype);
}

}  // namespace

ColourInputPin::ColourInputPin(ColourConverterFilter* filter) : BaseInputPin(filter, u"Input"), m_owner(filter) {}

HRESULT ColourInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return ConvertibleVideo(mt, nullptr) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourInputPin::CompleteConnect(IPin*)
{
    return S_OK;
}

FlowResult ColourInputPin::OnReceive(const MediaSample& sample)
{
    return m_owner->Transform(sample);
}

FlowResult ColourInputPin::OnEndOfStream()
{
    return m_owner->Output().DeliverEndOfStream();
}

void ColourInputPin::OnBeginFlush()
{
    m_owner->Output().DeliverBeginFlush();
}

void ColourInputPin::OnEndFlush()
{
    m_owner->PrepareConverter();
    m_owner->Output().DeliverEndFlush();
}

ColourOutputPin::ColourOutputPin(ColourConverterFilter* filter) : BaseOutputPin(filter, u"XForm Out"), m_owner(filter)
{
}

HRESULT ColourOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (!m_owner->Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    return BaseOutputPin::Connect(receivePin, mt);
}

HRESULT ColourOutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    if (!m_owner->Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    VideoTypeFacts in, out;
    ReadUncompressedVideoType(m_owner->Input().CurrentType(), &in);
    if (!ConvertibleVideo(mt, &out)) return VFW_E_TYPE_NOT_ACCEPTED;
    return out.width == in.width && out.height == in.height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    if (position < 0) return E_INVALIDARG;
    if (!m_owner->Input().IsConnected() || size_t(position) >= std::size(kOutputSubtypes)) return S_FALSE;
    VideoTypeFacts in;
    ReadUncompressedVideoType(m_owner->Input().CurrentType(), &in);
    *mt = MakeVideoType(*kOutputSubtypes[position], in.width, in.height, in.avgTimePerFrame);
    SetVideoTypeSampleAspect(mt, VideoTypeSampleAspect(m_owner->Input().CurrentType()));
    return S_OK;
}

HRESULT ColourOutputPin::CompleteConnect(IPin* peer)
{
    HRESULT hr = BaseOutputPin::CompleteConnect(peer);
    if (SUCCEEDED(hr)) m_owner->PrepareConverter();
    return hr;
}

ColourConverterFilter::ColourConverterFilter()
    : BaseFilter(CLSID_Colour, u"Color Space Converter"), m_input(this), m_output(this)
{
}

ComModule& ColourConverterFilter::Module()
{
    return MediaModule();
}

BasePin* ColourConverterFilter::PinAt(int index)
{
    if (index == 0) return &m_input;
    if (index == 1) return &m_output;
    return nullptr;
}

void ColourConverterFilter::PrepareConverter()
{
    VideoTypeFacts out;
    if (!m_output.IsConnected() || !ReadUncompressedVideoType(m_output.CurrentType(), &out)) return;
    m_converter.SetTarget(out.width, out.height, out.format, IsBottomUpRgb(m_output.CurrentType()));
}

HRESULT ColourConverterFilter::OnActive()
{
    PrepareConverter();
    return S_OK;
}

void ColourConverterFilter::OnInactive()
{
    m_converter.Reset();
}

FlowResult ColourConverterFilter::Transform(const MediaSample& sample)
{
    if (!m_output.IsConnected()) return FlowResult::NotConnected;
    if (!sample.Frame()) {
        SetLastError(VFW_E_INVALIDMEDIATYPE);
        return FlowResult::Error;
    }
    AVFramePtr converted;
    HRESULT hr = m_converter.Convert(sample.Frame(), &converted);
    if (FAILED(hr)) {
        SetLastError(hr);
        return FlowResult::Error;
    }
    MediaSample out = MediaSample::FromFrame(converted.get(), sample.Start(), sample.Stop());
    out.SetDiscontinuity(sample.IsDiscontinuity());
    return m_output.Deliver(out);
}
