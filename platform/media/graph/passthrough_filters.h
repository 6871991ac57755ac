// The sample grabber and the colour converter (see samplegrabber.h for what hosts see).
//
// Ownership: each filter owns its two pins and, for the converter, its PictureConverter.
// Threads: apartment thread for connection and state; Receive / EndOfStream on the upstream
// streaming thread, which also delivers downstream; flushes come from the apartment thread.
#pragma once

#include "media/core/picture_converter.h"
#include "media/graph/filter_base.h"
#include "media/graph/samplegrabber.h"

// ---- Sample grabber ----

class SampleGrabberFilter;

class GrabberInputPin : public BaseInputPin {
public:
    explicit GrabberInputPin(SampleGrabberFilter* filter);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

protected:
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;
    void OnEndFlush() override;

private:
    SampleGrabberFilter* m_owner;
};

class GrabberOutputPin : public BaseOutputPin {
public:
    explicit GrabberOutputPin(SampleGrabberFilter* filter);
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

private:
    SampleGrabberFilter* m_owner;
};

class SampleGrabberFilter : public BaseFilter, public ISampleGrabber {
public:
    SampleGrabberFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);
    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    // ISampleGrabber
    HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* mt) override;

    GrabberInputPin& Input() { return m_input; }
    GrabberOutputPin& Output() { return m_output; }
    const AM_MEDIA_TYPE& Pattern() const { return m_pattern; }

private:
    AM_MEDIA_TYPE m_pattern;  // all GUID_NULL: anything
    GrabberInputPin m_input;
    GrabberOutputPin m_output;
};

// ---- Colour converter ----

class ColourConverterFilter;

class ColourInputPin : public BaseInputPin {
public:
    explicit ColourInputPin(ColourConverterFilter* filter);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;

protected:
    HRESULT CompleteConnect(IPin* peer) override;
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;
    void OnEndFlush() override;

private:
    ColourConverterFilter* m_owner;
};

class ColourOutputPin : public BaseOutputPin {
public:
    explicit ColourOutputPin(ColourConverterFilter* filter);
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

protected:
    HRESULT CompleteConnect(IPin* peer) override;

private:
    ColourConverterFilter* m_owner;
};

class ColourConverterFilter : public BaseFilter {
public:
    ColourConverterFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }
    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    ColourInputPin& Input() { return m_input; }
    ColourOutputPin& Output() { return m_output; }
    // Streaming thread.
    FlowResult Transform(const MediaSample& sample);
    // Apartment thread, once the output type is fixed (or the stream starts afresh).
    void PrepareConverter();

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    ColourInputPin m_input;
    ColourOutputPin m_output;
    PictureConverter m_converter;
};
