// The catalogue's pure rules: the classification of a compressor by its identity string and
// the entry made from one audio capability. Values in, values out.
// Threads: any thread.
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/types.h"

// Identity strings the catalogue knows by name.
inline constexpr const char16_t* kDivxDisplayName = u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx";
inline constexpr const char16_t* kMp3DisplayName = u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3";
inline constexpr const char16_t* kDvDisplayName =
    u"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder";

// "divx", "mp3", "dv" or "unknown" for a moniker display name: the three exact names first,
// then containment in the lower-cased (A to Z only) 8-bit form of the whole name.
std::u16string ClassifyDisplayName(const std::u16string& displayName);

// One audio stream format of a compressor, as the catalogue lists it (owned by its entry).
struct AudioFormatEntry {
    LONG Channels = 0;
    LONG Samples = 0;  // kHz, truncated
    LONG Bitrate = 0;  // kbit/s, truncated
    BSTR Description;  // "Stereo - 44 kHz - 128 kbps"
};

// The entry for one wave format: channel count, sampling rate and average byte rate.
AudioFormatEntry DescribeAudioFormat(WORD channels, DWORD samplesPerSec, DWORD avgBytesPerSec);
