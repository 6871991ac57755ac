// What one job encodes with: the settings of a predefined profile, or those a custom profile's
// values stand for, checked before anything is opened.
//
// Custom profiles (index 0):
//   VideoCodecId, AudioCodecId  identifiers of WmvCodecs.h ("" for the uncompressed entries);
//                               an identifier that names no codec is an error.
//   AudioFormat                 index into the audio codec's formats; outside them: an error.
//   VideoFrameRate              frames per second, more than 0 and at most kMaxFrameRate.
//   KeyFrameInterval            SECONDS between key frames, 1 or more; the encoder puts a key
//                               frame at least every kMaxKeyFrameDistance frames whatever the
//                               interval (libavcodec's own limit for these codecs).
//   VideoQuality                0 .. 100. A custom profile has no video bitrate: the quality
//                               picks a fixed quantiser, QuantiserForQuality (100 -> 2, the
//                               finest; 0 -> 31, the coarsest; linear between, rounded). It
//                               has no effect on uncompressed video.
//   The picture keeps the source's size (an odd width or height is rounded up to even: the
//   codecs need even sizes).
// Predefined profiles: the table's size, rate, bitrates and key-frame interval; the rate
// control holds the bitrate within a one-second buffer.
//
// Threads: pure functions; any thread.
#pragma once

#include <string>

#include "WmvCodecs.h"
#include "WmvProfile.h"
#include "media/core/media_values.h"

inline constexpr double kMaxFrameRate = 120.0;
inline constexpr int kMaxKeyFrameDistance = 600;

struct WmvEncodeSettings {
    const WmvCodec* videoCodec = nullptr;
    int width = 0;  // 0: the source's size
    int height = 0;
    MediaRational frameRate;
    int videoBitrate = 0;  // bits per second; 0: quality-driven (fixed quantiser)
    int quantiser = 2;     // fixed quantiser, or with a bitrate the finest the rate control uses
    double keyFrameSeconds = 0.0;
    const WmvCodec* audioCodec = nullptr;
    WmvAudioFormat audio{};
};

// A failed check: the status code and the text the Error event carries.
struct WmvSettingsError {
    HRESULT hr = S_OK;
    std::string message;
};

// Status of a setting a caller gave wrong, and of a codec this FFmpeg lacks.
inline constexpr HRESULT kBadSetting = E_INVALIDARG;
inline constexpr HRESULT kCodecUnavailable = static_cast<HRESULT>(0x80040154);  // class not registered

int QuantiserForQuality(int quality);

// The settings of predefined profile `index` (1-based). False with *error filled when there
// is no such profile or the linked FFmpeg cannot encode it.
bool SettingsFromPredefined(int index, WmvEncodeSettings* settings, WmvSettingsError* error);
// The settings a custom profile's values stand for; false with *error filled for a value
// outside the rules above.
bool SettingsFromCustom(const WmvProfileValues& values, WmvEncodeSettings* settings, WmvSettingsError* error);

// Frames between key frames for these settings: at least 1, at most kMaxKeyFrameDistance.
int KeyFrameDistance(const WmvEncodeSettings& settings);
