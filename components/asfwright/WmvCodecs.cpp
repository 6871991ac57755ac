/*
 * Constant tables of codecs and audio formats, with linear lookups over them. A caller turns an
 * identifier into a table entry with FindCodec, then passes that entry to AudioFormatsOf for the
 * list its format index counts into; FindAudioFormat goes the other way, from values to index.
 * Returned spans and pointers refer to static arrays, so callers keep them freely and free
 * nothing.
 */
#include "WmvCodecs.h"

#include <cstdio>

#include "com/bstr.h"
#include "media/core/media_values.h"

namespace {

// clang-format off
constexpr WmvCodec kAudioCodecs[] = {
    {WmvStreamKind::Audio, "", "None (PCM)", "pcm_s16le"},
    {WmvStreamKind::Audio, "WMA1", "Windows Media Audio 1", "wmav1"},
    {WmvStreamKind::Audio, "WMA2", "Windows Media Audio 2", "wmav2"},
};

constexpr WmvCodec kVideoCodecs[] = {
    {WmvStreamKind::Video, "", "Full Frames (uncompressed)", "rawvideo"},
    {WmvStreamKind::Video, "WMV1", "Windows Media Video 7", "wmv1"},
    {WmvStreamKind::Video, "WMV2", "Windows Media Video 8", "wmv2"},
};

// PCM: 16 bits per sample, so the bitrate follows from rate and channels.
constexpr WmvAudioFormat Pcm(int rate, int channels)
{
    // CD-style stereo gives 44100 * 2 * 16 = 1411200 bits per second.
    return {rate, channels, rate * channels * 16};
}

constexpr WmvAudioFormat kPcmFormats[] = {
    Pcm(44100, 2), Pcm(44100, 1), Pcm(48000, 2), Pcm(48000, 1), Pcm(32000, 2), Pcm(22050, 2),
    Pcm(22050, 1), Pcm(16000, 1), Pcm(11025, 2), Pcm(11025, 1), Pcm(8000, 1),
};

// The WMA encoders of libavcodec need 24 kbit/s or more, whatever the rate.
constexpr WmvAudioFormat kWma1Formats[] = {
    {44100, 2, 128000}, {44100, 2, 96000}, {44100, 2, 64000}, {44100, 2, 48000}, {22050, 2, 32000},
    {22050, 1, 32000},  {22050, 1, 24000}, {16000, 1, 24000}, {11025, 1, 24000}, {8000, 1, 24000},
};

constexpr WmvAudioFormat kWma2Formats[] = {
    {48000, 2, 192000}, {48000, 2, 160000}, {44100, 2, 128000}, {44100, 2, 96000}, {44100, 2, 80000},
    {44100, 2, 64000},  {44100, 2, 48000},  {44100, 1, 48000},  {32000, 2, 40000}, {32000, 2, 32000},
    {22050, 2, 32000},  {22050, 1, 32000},  {22050, 1, 24000},  {16000, 1, 24000}, {11025, 1, 24000},
    {8000, 1, 24000},
};
// clang-format on

}  // namespace

std::span<const WmvCodec> CodecsOf(WmvStreamKind kind)
{
    if (kind == WmvStreamKind::Audio) return kAudioCodecs;
    return kVideoCodecs;
}

const WmvCodec* FindCodec(WmvStreamKind kind, std::string_view identifier)
{
    for (const WmvCodec& codec : CodecsOf(kind))
        if (identifier == codec.identifier) return &codec;
    return nullptr;
}

const WmvCodec* FindCodec(WmvStreamKind kind, std::u16string_view identifier)
{
    // The converted text only has to last for this call: the result points into the codec table,
    // not into the text.
    return FindCodec(kind, Utf16ToUtf8(identifier));
}

bool CodecAvailable(const WmvCodec& codec)
{
    return EncoderAvailable(codec.encoderName);
}

std::span<const WmvAudioFormat> AudioFormatsOf(const WmvCodec& codec)
{
    // This test must come before the empty-identifier one: uncompressed video also has "" and
    // would otherwise be given the PCM formats.
    if (codec.kind != WmvStreamKind::Audio) return {};
    std::string_view id = codec.identifier;
    if (id.empty()) return kPcmFormats;
    if (id == "WMA1") return kWma1Formats;
    if (id == "WMA2") return kWma2Formats;
    // An audio codec added to the table without a branch above ends here, and SettingsFromCustom
    // then refuses every format index for it.
    return {};
}

int FindAudioFormat(const WmvCodec& codec, const WmvAudioFormat& format)
{
    std::span<const WmvAudioFormat> formats = AudioFormatsOf(codec);
    for (size_t i = 0; i < formats.size(); ++i) {
        const WmvAudioFormat& f = formats[i];
        // All three values must match exactly. 44100 Hz, stereo, 64000 is index 2 for WMA1 but 5
        // for WMA2.
        if (f.sampleRate == format.sampleRate && f.channels == format.channels && f.bitrate == format.bitrate)
            return static_cast<int>(i);
    }
    return -1;
}

std::string AudioFormatDescription(const WmvAudioFormat& format)
{
    char text[64];
    // Integer division drops the fraction: PCM at 22050 Hz mono, 352800 bits per second, reads
    // "352 kbps, 22 kHz, mono".
    std::snprintf(text, sizeof text, "%d kbps, %d kHz, %s", format.bitrate / 1000, format.sampleRate / 1000,
                  format.channels == 1 ? "mono" : "stereo");
    return text;
}
