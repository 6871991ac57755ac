// The compressor filter on a libavcodec encoder (see compressor.h for what hosts see).
//
// Ownership: the filter owns its two pins (transform_filter.h), its settings and, between Pause
// and Stop, its encoder. Threads: apartment thread for connection, state, settings and dialogs;
// Transform/EndOfInput run on the upstream streaming thread and use the encoder only (opened
// before streaming starts, closed after it stopped).
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "media/core/property_frame.h"
#include "media/devices/audio_encoder.h"
#include "media/devices/compressor.h"
#include "media/devices/video_encoder.h"
#include "media/graph/transform_filter.h"

class CompressorFilter;

// An audio compressor's output pin answers IAMStreamConfig: this is that face of the pin, with
// the pin's identity and the filter's reference count.
class CompressorStreamConfig final : public IAMStreamConfig {
public:
    explicit CompressorStreamConfig(CompressorFilter* filter) : m_owner(filter) {}
    CompressorStreamConfig(const CompressorStreamConfig&) = delete;
    CompressorStreamConfig& operator=(const CompressorStreamConfig&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetFormat(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** mt) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) override;

private:
    CompressorFilter* m_owner;  // owns this
};

class CompressorFilter : public TransformFilter,
                         public ICompressorConfig,
                         public ISpecifyPropertyPages,
                         public IAMVfwCompressDialogs {
public:
    explicit CompressorFilter(const CompressorDescriptor* descriptor);
    static ComModule& Module();
    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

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
    using TransformFilter::GetState;

    bool IsVideo() const { return m_descriptor->kind == CompressorKind::Video; }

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

protected:
    // Input: uncompressed video the encoder takes, or PCM 16-bit; output: the compressed type.
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetInputType(int position, AM_MEDIA_TYPE* mt) override;
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    void* GetOutputPinInterface(REFIID riid) override;
    HRESULT StartStreaming() override { return OpenEncoder(); }
    void StopStreaming() override;
    FlowResult Transform(const MediaSample& sample) override;
    // Drains the encoder, then passes the end on.
    FlowResult EndOfInput() override;
    // Drops buffered data: the encoder starts afresh.
    void RestartStream() override;

private:
    HRESULT OpenEncoder();
    FlowResult DeliverPackets(std::vector<AVPacketPtr>& packets, AVRational timeBase);
    HRESULT ShowFrame(HWND owner, const CLSID& page);

    const CompressorDescriptor* m_descriptor;  // static table entry
    std::vector<int32_t> m_settings;
    CompressorStreamConfig m_streamConfig{this};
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

    // Between StartStreaming and StopStreaming.
    std::unique_ptr<VideoEncoder> m_video;
    std::unique_ptr<AudioEncoder> m_audio;
    REFERENCE_TIME m_frameDuration = 0;
    bool m_endOfStream = false;
};
