// The codecs Asfwright writes into ASF files and the audio formats each audio codec offers.
//
// Identifiers and format indexes are stored in users' settings, so they never change
// meaning from one release to the next; new entries are only ever appended:
//
//   video  ""      Full Frames (uncompressed)   raw I420 pictures (FOURCC I420)
//          "WMV1"  Windows Media Video 7        libavcodec wmv1
//          "WMV2"  Windows Media Video 8        libavcodec wmv2
//   audio  ""      None (PCM)                   16-bit PCM
//          "WMA1"  Windows Media Audio 1        libavcodec wmav1
//          "WMA2"  Windows Media Audio 2        libavcodec wmav2
//
// The uncompressed entries have the empty identifier, which is also what a host's settings
// hold before the user ever picked a codec. Identifiers compare case-sensitively.
// Audio format indexes are positions in AudioFormatsOf(codec) (table in WmvCodecs.cpp);
// bitrates are in bits per second.
//
// Threads: immutable data and pure functions (availability asks libavcodec, which is
// thread-safe); any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

enum class WmvStreamKind { Audio, Video };

struct WmvCodec {
    WmvStreamKind kind;
    const char* identifier;   // stable; "" for the uncompressed entry
    const char* name;         // shown in lists
    const char* encoderName;  // the libavcodec encoder
};

struct WmvAudioFormat {
    int sampleRate;  // Hz
    int channels;    // 1 or 2
    int bitrate;     // bits per second
};

// Every codec of `kind`, in list order (the uncompressed entry first).
std::span<const WmvCodec> CodecsOf(WmvStreamKind kind);
// The codec of `kind` with `identifier`, or null.
const WmvCodec* FindCodec(WmvStreamKind kind, std::u16string_view identifier);
const WmvCodec* FindCodec(WmvStreamKind kind, std::string_view identifier);
// True when the linked FFmpeg has the codec's encoder.
bool CodecAvailable(const WmvCodec& codec);

// The formats of an audio codec, in index order; empty for a video codec.
std::span<const WmvAudioFormat> AudioFormatsOf(const WmvCodec& codec);
// Index of the format of `codec` with these values, or -1.
int FindAudioFormat(const WmvCodec& codec, const WmvAudioFormat& format);

// "64 kbps, 44 kHz, stereo": bitrate in whole kbit/s, rate in whole kHz, "mono" or "stereo".
std::string AudioFormatDescription(const WmvAudioFormat& format);
