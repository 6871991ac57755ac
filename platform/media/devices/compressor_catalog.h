// The compressors the media layer offers: one fixed table of libavcodec encoders with the
// device names, friendly names, types, settings and audio capabilities they show, in the
// order the system device enumerator lists them. An entry is usable when the linked FFmpeg
// has its encoder.
//
// Ownership: the table is static data, alive for the whole process; pointers into it stay valid.
// Threads: immutable; any thread.
#pragma once

#include <string>
#include <vector>

#include "media/core/mediatypes.h"

enum class CompressorKind { Video, Audio };

// Which dialog interfaces a compressor answers.
enum class CompressorDialogs {
    None,           // neither (the catalogue shows no pages)
    PropertyPages,  // ISpecifyPropertyPages: about page and, with settings, a configuration page
    VfwDialogs,     // IAMVfwCompressDialogs only: about, and configure when it has settings
};

enum class SettingKind {
    Range,   // an integer from minimum to maximum
    Choice,  // an index into choices
    Flag,    // 0 or 1
};

// What a setting drives in the encoder.
enum class SettingTarget {
    BitRateKbps,       // bit_rate = value * 1000
    KeyFrameInterval,  // gop_size (and keyint_min where the encoder takes its key-frame rate there)
    JpegQuality,       // 1 (worst) .. 100 (best), mapped to the quantiser scale
    CompressionLevel,  // compression_level
    PrivateInt,        // the encoder's private option `option` set to the value
    PrivateChoice,     // the encoder's private option `option` set to choices[value].optionValue
};

struct SettingChoice {
    const char* label;        // shown on the page
    const char* optionValue;  // what the encoder's option receives
};

struct CompressorSetting {
    const char* key;    // registry value name and stable identity
    const char* label;  // shown on the configuration page
    SettingKind kind;
    SettingTarget target;
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
    const char* option = nullptr;  // PrivateInt / PrivateChoice
    std::vector<SettingChoice> choices = {};
    const char* unit = "";
};

// One output format an audio compressor offers, in the order GetStreamCaps lists them.
struct AudioCapability {
    DWORD samplesPerSec;
    WORD channels;
    DWORD bitRate;  // bits per second; 0 where the format fixes its own rate (PCM, ADPCM, ...)
};

struct CompressorDescriptor {
    CompressorKind kind;
    const char* encoderName;   // as avcodec_find_encoder_by_name knows it
    bool softwareFilter;       // "@device:sw:" (a filter) rather than "@device:cm:" (a codec)
    const char* deviceName;    // after the category: FOURCC (video), "<tag><name>" (audio) or filter name
    const char* friendlyName;  // the property bag's "FriendlyName"; also the registry key of its settings
    DWORD fourcc;              // video: output FOURCC (biCompression, subtype)
    WORD formatTag;            // audio: wFormatTag of the output
    CompressorDialogs dialogs;
    bool temporalCompression;  // video: frames depend on earlier ones
    std::vector<CompressorSetting> settings;
    std::vector<AudioCapability> capabilities;  // audio only

    const GUID& Category() const;
    // "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\divx" and the like.
    std::u16string DisplayName() const;
    std::vector<int32_t> DefaultSettings() const;
};

// The whole table, usable or not, in listing order.
const std::vector<CompressorDescriptor>& AllCompressors();
// Usable entries of a category (CLSID_VideoCompressorCategory / CLSID_AudioCompressorCategory),
// in listing order; empty for any other category.
std::vector<const CompressorDescriptor*> AvailableCompressors(const GUID& category);
// The usable entry with this display name (the category's letters in any case, the device
// name compared case-insensitively as the registry compares key names); null when none.
const CompressorDescriptor* FindCompressor(std::u16string_view displayName);
bool IsCompressorAvailable(const CompressorDescriptor& descriptor);

// What the about page shows: the compressor, the encoder behind it, the library's version,
// configuration licence.
std::string CompressorAboutText(const CompressorDescriptor& descriptor);
