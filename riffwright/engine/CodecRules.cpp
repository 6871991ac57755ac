#include "engine/CodecRules.h"

#include <cstdio>

std::u16string ClassifyDisplayName(const std::u16string& displayName)
{
    if (displayName == kDivxDisplayName) return u"divx";
    if (displayName == kMp3DisplayName) return u"mp3";
    if (displayName == kDvDisplayName) return u"dv";

    // The containment tests look at the 8-bit text, where only A to Z have a lower case.
    std::string narrow = Utf16ToUtf8(displayName);
    for (char& c : narrow)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (narrow.find("divx") != std::string::npos) return u"divx";
    if (narrow.find("mp3") != std::string::npos || narrow.find("mpeg layer-3") != std::string::npos) return u"mp3";
    return u"unknown";
}

AudioFormatEntry DescribeAudioFormat(WORD channels, DWORD samplesPerSec, DWORD avgBytesPerSec)
{
    AudioFormatEntry facts;
    facts.Channels = channels;
    facts.Samples = static_cast<LONG>(samplesPerSec / 1000u);
    // Taken in 32 unsigned bits: an absurd byte rate wraps instead of overflowing.
    facts.Bitrate = static_cast<LONG>(static_cast<uint32_t>(avgBytesPerSec) * 8u / 1000u);
    char text[64];
    std::snprintf(text, sizeof text, "%s - %d kHz - %d kbps", channels > 1 ? "Stereo" : "Mono",
                  static_cast<int>(facts.Samples), static_cast<int>(facts.Bitrate));
    facts.Description = BSTR::FromUtf8(text);
    return facts;
}
