// Compressor filters: what a host sees of a compressor bound from its device moniker.
//
//   filter  IBaseFilter; ISpecifyPropertyPages or IAMVfwCompressDialogs (by the catalogue
//           entry, compressor_catalog.h); ICompressorConfig (the settings, for the pages)
//   pins    "XForm In" (uncompressed video RGB24/RGB32/YUY2/I420/IYUV at a size the encoder
//           takes, or PCM 16-bit audio) and "XForm Out" (the compressed type: VIDEOINFOHEADER
//           with the FOURCC, or WAVEFORMATEX with the format tag). An audio output pin answers
//           IAMStreamConfig with the entry's fixed list of capabilities.
//   flow    Receive on the input encodes and delivers packets on the output (streaming.h);
//           EndOfStream drains the encoder first. The encoder opens on Pause from Stopped
//           and closes on Stop.
//
// Ownership: as filters.h. Threads: apartment thread for everything but the streaming calls.
#pragma once

#include <vector>

#include "media/devices/compressor_catalog.h"
#include "media/graph/filters.h"
#include "win/messages.h"

// ---- Stream configuration ----

struct AUDIO_STREAM_CONFIG_CAPS {
    GUID guid;  // MEDIATYPE_Audio
    ULONG MinimumChannels = 0;
    ULONG MaximumChannels = 0;
    ULONG ChannelsGranularity = 0;
    ULONG MinimumBitsPerSample = 0;
    ULONG MaximumBitsPerSample = 0;
    ULONG BitsPerSampleGranularity = 0;
    ULONG MinimumSampleFrequency = 0;
    ULONG MaximumSampleFrequency = 0;
    ULONG SampleFrequencyGranularity = 0;
};

struct IAMStreamConfig : IUnknown {
    static constexpr GUID iid = MakeGuid("{C6E13340-30AC-11D0-A18C-00A0C9118956}");
    // Selects the output format: one of the capabilities' types (compared by tag, channels,
    // rate and average byte rate). VFW_E_INVALIDMEDIATYPE for any other; on a connected pin
    // the connection is remade with the new type (VFW_E_NOT_STOPPED while streaming).
    virtual HRESULT SetFormat(const AM_MEDIA_TYPE* mt) = 0;
    // The format in use: the connection's, else the selected one, else capability 0. (transfer
    // full: DeleteMediaType)
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** mt) = 0;
    // *size receives sizeof(AUDIO_STREAM_CONFIG_CAPS).
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    // Capability `index`: its media type (transfer full: DeleteMediaType) and, when caps is not
    // null, an AUDIO_STREAM_CONFIG_CAPS that fixes exactly that format. E_INVALIDARG for an
    // index out of range (nothing written).
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) = 0;
};
inline constexpr const GUID& IID_IAMStreamConfig = IAMStreamConfig::iid;

// ---- Compression-manager dialogs ----

enum VfwCompressDialogs {
    VfwCompressDialog_Config = 0x01,
    VfwCompressDialog_About = 0x02,
    VfwCompressDialog_QueryConfig = 0x04,
    VfwCompressDialog_QueryAbout = 0x08,
};

struct IAMVfwCompressDialogs : IUnknown {
    static constexpr GUID iid = MakeGuid("{D8D715A3-6E5E-11D0-B3F0-00AA003761C5}");
    // Config / About: shows the dialog (the property frame, modal over `hwnd`) and returns
    // when it closes. QueryConfig / QueryAbout: S_OK when the dialog exists, S_FALSE when not.
    virtual HRESULT ShowDialog(int dialog, HWND hwnd) = 0;
    // The compressor's settings as a block of bytes; with state null, *size receives the
    // block's size.
    virtual HRESULT GetState(void* state, int* size) = 0;
    // Settings from a block GetState gave; E_INVALIDARG for any other block. Applies to this
    // instance only (the configuration dialog stores them for later instances).
    virtual HRESULT SetState(void* state, int size) = 0;
    // Driver messages are not supported: E_NOTIMPL.
    virtual HRESULT SendDriverMessage(int message, long param1, long param2) = 0;
};
inline constexpr const GUID& IID_IAMVfwCompressDialogs = IAMVfwCompressDialogs::iid;

// ---- The settings a compressor's pages edit ----

// Answered by every compressor filter. The settings are one value per declared setting of
// the catalogue entry (compressor_settings.h).
struct ICompressorConfig : IUnknown {
    static constexpr GUID iid = MakeGuid("{A4DD1170-019F-472C-A454-1DA84169864E}");
    // Static data of the process (compressor_catalog.h); never null.
    virtual const CompressorDescriptor* Descriptor() = 0;
    virtual HRESULT GetSettings(std::vector<int32_t>* values) = 0;
    // Used by the encoder from the next Pause on. E_INVALIDARG when a value does not fit its
    // declaration; with `persist`, also stored for later instances (REGDB_E_WRITEREGDB).
    virtual HRESULT SetSettings(const std::vector<int32_t>& values, BOOL persist) = 0;
};
inline constexpr const GUID& IID_ICompressorConfig = ICompressorConfig::iid;

// Classes of the compressor filters (what GetClassID answers; made by the device monikers).
inline constexpr CLSID CLSID_AVICo = MakeGuid("{72400C79-E933-4D0A-B1C5-0F8533472C03}");
inline constexpr CLSID CLSID_ACMWrapper = MakeGuid("{DE70B877-E1F7-441D-A29A-4C1BB7DDDB58}");
inline constexpr CLSID CLSID_DVVideoEnc = MakeGuid("{BEE3F742-EADE-4918-8A3D-D60186575E29}");

// A new compressor filter for a catalogue entry, with its stored settings. (transfer full)
// VFW_E_NOT_FOUND when the entry's encoder is not in this FFmpeg.
HRESULT CreateCompressorFilter(const CompressorDescriptor& descriptor, IBaseFilter** out);
