// The sample grabber and the colour converter (see samplegrabber.h for what hosts see).
//
// Ownership: each filter owns its two pins (transform_filter.h) and, for the converter, its
// PictureConverter. Threads: apartment thread for connection and state; Transform / EndOfInput
// on the upstream streaming thread, which also delivers downstream; flushes come from the
// apartment thread.
#pragma once

#include "media/core/picture_converter.h"
#include "media/graph/samplegrabber.h"
#include "media/graph/transform_filter.h"

class SampleGrabberFilter : public TransformFilter, public ISampleGrabber {
public:
    SampleGrabberFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // ISampleGrabber
    HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* mt) override;

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetInputType(int position, AM_MEDIA_TYPE* mt) override;
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    FlowResult Transform(const MediaSample& sample) override { return Output().Send(sample); }

private:
    AM_MEDIA_TYPE m_pattern;  // all GUID_NULL: anything
};

class ColourConverterFilter : public TransformFilter {
public:
    ColourConverterFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    HRESULT StartStreaming() override;
    void StopStreaming() override;
    FlowResult Transform(const MediaSample& sample) override;
    void RestartStream() override;

private:
    // Aims the converter at the output's type, once that is fixed.
    void PrepareConverter();

    PictureConverter m_converter;
};
