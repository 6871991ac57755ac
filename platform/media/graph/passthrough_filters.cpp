/*
 * Supplies the type checks and streaming hooks that the pins of TransformFilter call for two
 * filters. The grabber judges its input by m_pattern and offers the input's connection type as its
 * one output type. The converter offers other pixel layouts at its input's picture size; when
 * streaming starts, and again when a flush ends, it aims m_converter at the output's connection
 * type, and Transform relies on that target for each picture. Both derive their output types from
 * the input's connection, so the input has to connect first.
 */
#include "media/graph/passthrough_filters.h"

#include <iterator>

#include "media/core/media_format.h"
#include "media/core/media_module.h"
#include "media/graph/graph_streaming.h"

// ---------------------------------------------------------------------------------------
// Sample grabber

SampleGrabberFilter::SampleGrabberFilter() : TransformFilter(CLSID_SampleGrabber, u"SampleGrabber", {}) {}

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

HRESULT SampleGrabberFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    return MediaTypeMatchesPartial(m_pattern, mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// A pattern without a major type gives nothing to propose, so the enumeration ends at position 0;
// otherwise the pattern is the single entry and position 1 ends it.
HRESULT SampleGrabberFilter::GetInputType(int position, AM_MEDIA_TYPE* mt)
{
    // The pattern, for a converter to aim at.
    if (position != 0 || m_pattern.majortype == GUID_NULL) return S_FALSE;
    *mt = m_pattern;
    return S_OK;
}

HRESULT SampleGrabberFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    if (!Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    // Samples leave unchanged, so a type that differed from the input's would misdescribe them to
    // the receiver.
    return MediaTypesEqual(mt, Input().CurrentType()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SampleGrabberFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0 || !Input().IsConnected()) return S_FALSE;
    *mt = Input().CurrentType();
    return S_OK;
}

HRESULT SampleGrabberFilter::SetMediaType(const AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    // CheckInputType judged the existing connection by the current pattern, so the pattern may not
    // change under it.
    if (Input().IsConnected()) return VFW_E_ALREADY_CONNECTED;
    m_pattern = *mt;
    return S_OK;
}

HRESULT SampleGrabberFilter::GetConnectedMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    return Input().ConnectionMediaType(mt);
}

// ---------------------------------------------------------------------------------------
// Colour converter

namespace {

// The index is the position GetOutputType is asked for: 0 gives RGB32, 5 gives I420, and 6 ends
// the enumeration with S_FALSE.
const GUID* const kOutputSubtypes[] = {&MEDIASUBTYPE_RGB32,  &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB555,
                                       &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_YUY2,  &MEDIASUBTYPE_I420};

// Palettized pictures are refused although they read as uncompressed video. The facts are written
// only on success, and may be null when the caller wants just the verdict.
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
    // A height of 480 with an RGB subtype is bottom-up and -480 is top-down; a FOURCC subtype such
    // as YUY2 answers false whatever the sign.
    return vih && vih->bmiHeader.biHeight > 0 && !IsFourccSubtype(mt.subtype);
}

}  // namespace

ColourConverterFilter::ColourConverterFilter()
    : TransformFilter(CLSID_Colour, u"Color Space Converter", {.output = u"XForm Out"})
{
}

ComModule& ColourConverterFilter::Module()
{
    return MediaModule();
}

HRESULT ColourConverterFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    return ConvertibleVideo(mt, nullptr) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourConverterFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    if (!Input().IsConnected()) return VFW_E_NOT_CONNECTED;
    VideoTypeFacts in, out;
    ReadUncompressedVideoType(Input().CurrentType(), &in);
    if (!ConvertibleVideo(mt, &out)) return VFW_E_TYPE_NOT_ACCEPTED;
    // The converter changes the pixel layout but never scales, so 640x480 in accepts only 640x480
    // out.
    return out.width == in.width && out.height == in.height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourConverterFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position < 0) return E_INVALIDARG;
    if (!Input().IsConnected() || size_t(position) >= std::size(kOutputSubtypes)) return S_FALSE;
    VideoTypeFacts in;
    ReadUncompressedVideoType(Input().CurrentType(), &in);
    *mt = MakeVideoType(*kOutputSubtypes[position], in.width, in.height, in.avgTimePerFrame);
    SetVideoTypeSampleAspect(mt, VideoTypeSampleAspect(Input().CurrentType()));
    return S_OK;
}

void ColourConverterFilter::PrepareConverter()
{
    VideoTypeFacts out;
    // Without a connected output of a readable type the converter's target is left as it was.
    if (!Output().IsConnected() || !ReadUncompressedVideoType(Output().CurrentType(), &out)) return;
    m_converter.SetTarget(out.width, out.height, out.format, IsBottomUpRgb(Output().CurrentType()));
}

HRESULT ColourConverterFilter::StartStreaming()
{
    PrepareConverter();
    return S_OK;
}

void ColourConverterFilter::StopStreaming()
{
    m_converter.Reset();
}

void ColourConverterFilter::RestartStream()
{
    PrepareConverter();
}

FlowResult ColourConverterFilter::Transform(const MediaSample& sample)
{
    if (!Output().IsConnected()) return FlowResult::NotConnected;
    // A compressed or empty sample carries no frame to convert; the HRESULT is kept for LastError
    // because the flow result cannot carry it.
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
    // The sample takes its own reference to the converted frame and keeps the source's times.
    MediaSample out = MediaSample::FromFrame(converted.get(), sample.Start(), sample.Stop());
    // A sample made from a frame starts with the flag clear, so a gap has to be carried over by
    // hand.
    out.SetDiscontinuity(sample.IsDiscontinuity());
    return Output().Send(out);
}
