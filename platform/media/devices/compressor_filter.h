// The compressor filter on a libavcodec encoder (see compressor.h for what hosts see).
//
// Ownership: the filter owns its two pins, its settings and, between Pause and Stop, its
// encoder. Threads: apartment thread for connection, state, settings and dialogs; the input
// pin's Receive/EndOfStream run on the upstream streaming thread and use the encoder only
// (opened before streaming starts, closed after it stopped).
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "media/core/property_frame.h"
#include "media/devices/audio_encoder.h"
#include "media/devices/compressor.h"
#include "media/devices/video_encoder.h"
#include "media/graph/filter_base.h"

class CompressorFilter;

class CompressorInputPin : public BaseInputPin {
public:
    explicit CompressorInputPin(CompressorFilter* filter);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

protected:
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;
    void OnEndFlush() override;

private:
    CompressorFilter* m_owner;
};

class CompressorOutputPin : public BaseOutputPin, public IAMStreamConfig {
public:
    explicit CompressorOutputPin(CompressorFilter* filter);

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return BasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return BasePin::AddRef(); }
    ULONG Release() override { return BasePin::Release(); }

    // A transform's output connects only once its input is (VFW_E_NOT_CONNECTED).
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

    // IAMStreamConfig (answered by audio compressors only)
    HRESULT SetFormat(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** mt) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) override;

protected:
    void* GetPinInterface(REFIID riid) override;

private:
    CompressorFilter* m_owner;
};

class CompressorFilter : public BaseFilter,
                         public ICompressorConfig,
                         public ISpecifyPropertyPages,
                         public IAMVfwCompressDialogs {
public:
    explicit CompressorFilter(const CompressorDescriptor* descriptor);
    static ComModule& Module();
    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    // ICompressorConfig
    const CompressorDescriptor* Descriptor() override { return m_descriptor; }
    HRESULT GetSettings(std::vector<int32_t>* values) override;
    HRESULT SetSettings(const std::vector<int32_t>& values, BOOL persist) override;
    // ISpecifyPropertyPages: the about page first (what an about box shows), then the
    // configuration page when the entry has settings.
    HRESULT GetPages(CAUUID* pages) override;
    // IAMVfwCompressDialogs
    HRESULT ShowDialog(int dialog, HWND hwnd) override;
    HRESULT GetState(void* state, int* size) override;
    HRESULT SetState(void* state, int size) override;
    HRESULT SendDriverMessage(int message, long param1, long param2) override;
    // IMediaFilter::GetState and IAMVfwCompressDialogs::GetState share a name.
    using BaseFilter::GetState;

    bool IsVideo() const { return m_descriptor->kind == CompressorKind::Video; }
    CompressorInputPin& Input() { return m_input; }
    CompressorOutputPin& Output() { return m_output; }

    // Video: can the encoder take pictures of this uncompressed type (opened for real once
    // per size, format and rate with the current settings)?
    bool CanEncodeVideo(const AM_MEDIA_TYPE& mt);
    // The input subtype closest to what the encoder codes: I420 for an encoder of 4:2:0
    // pictures (whatever the picture size), else GUID_NULL (no preference).
    GUID PreferredVideoSubtype() const;
    // The compressed type produced for the connected input; false when not connected.
    bool VideoOutputType(AM_MEDIA_TYPE* mt);
    // Audio: index of the capability a type stands for, or -1.
    int AudioCapabilityOf(const AM_MEDIA_TYPE& mt);
    int SelectedCapability() const { return m_selectedCapability; }
    void SelectCapability(int index) { m_selectedCapability = index; }

    // Streaming thread (under the input pin's receive lock).
    FlowResult EncodeSample(const MediaSample& sample);
    FlowResult EncodeEndOfStream();
    // Apartment thread: drop buffered data / start afresh after a flush.
    void ResetEncoder();

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    HRESULT OpenEncoder();
    FlowResult DeliverPackets(std::vector<AVPacketPtr>& packets, AVRational timeBase);
    HRESULT ShowFrame(HWND owner, const CLSID& page);

    const CompressorDescriptor* m_descriptor;  // static table entry
    std::vector<int32_t> m_settings;
    CompressorInputPin m_input;
    CompressorOutputPin m_output;
    int m_selectedCapability = -1;
    // What opening the encoder for an input told: whether it opened, and what the output
    // type carries of it (bits per pixel, the codec's extra bytes a decoder needs).
    struct EncoderProbe {
        bool opened = false;
        WORD bitCount = 24;
        std::vector<uint8_t> extradata;
    };
    const EncoderProbe* ProbeVideoEncoder(const AM_MEDIA_TYPE& mt);
    std::map<std::tuple<int, int, int, REFERENCE_TIME>, EncoderProbe> m_probes;

    // Between OnActive and OnInactive.
    std::unique_ptr<VideoEncoder> m_video;
    std::unique_ptr<AudioEncoder> m_audio;
    REFERENCE_TIME m_frameDuration = 0;
    bool m_endOfStream = false;
};
