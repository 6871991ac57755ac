// The catalogue's pure rules: classification by display name and the audio format entry.
#include <gtest/gtest.h>

#include "engine/CodecRules.h"

namespace {

TEST(CodecRulesTest, ClassificationTakesTheFirstRuleThatHolds)
{
    const struct {
        const char16_t* displayName;
        const char16_t* ident;
    } cases[] = {
        {u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx", u"divx"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3", u"mp3"},
        {u"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder", u"dv"},
        // Containment on the lower-cased name, category prefix included.
        {u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DIVX", u"divx"},
        {u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\XviD (DivX compatible)", u"divx"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85mpeg layer-3", u"mp3"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG LAYER-3 Pro", u"mp3"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\Lame MP3", u"mp3"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\DivX Audio mp3", u"divx"},  // divx is tested first
        // The dv rule is exact only.
        {u"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\dv video encoder", u"unknown"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\80MPEG Layer-2", u"unknown"},
        {u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\mpeg layer 3", u"unknown"},
        // Only A to Z are lower-cased: a full-width capital stays what it is.
        {u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\\uFF24ivx", u"unknown"},
        {u"", u"unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyDisplayName(c.displayName), c.ident) << Utf16ToUtf8(c.displayName);
}

TEST(CodecRulesTest, AudioFormatFiguresAreTruncatedAndDescribed)
{
    const struct {
        WORD channels;
        DWORD samplesPerSec, avgBytesPerSec;
        LONG samples, bitrate;
        const char* description;
    } cases[] = {
        {1, 8000, 1000, 8, 8, "Mono - 8 kHz - 8 kbps"},
        {2, 44100, 16000, 44, 128, "Stereo - 44 kHz - 128 kbps"},
        {2, 22050, 2999, 22, 23, "Stereo - 22 kHz - 23 kbps"},
        {6, 48000, 48000, 48, 384, "Stereo - 48 kHz - 384 kbps"},
        {0, 999, 124, 0, 0, "Mono - 0 kHz - 0 kbps"},
        // The byte rate times 8 is taken in 32 unsigned bits: 600000000 * 8 wraps to 505032704.
        {2, 44100, 600000000, 44, 505032, "Stereo - 44 kHz - 505032 kbps"},
    };
    for (const auto& c : cases) {
        AudioFormatEntry e = DescribeAudioFormat(c.channels, c.samplesPerSec, c.avgBytesPerSec);
        EXPECT_EQ(e.Channels, c.channels);
        EXPECT_EQ(e.Samples, c.samples);
        EXPECT_EQ(e.Bitrate, c.bitrate);
        EXPECT_EQ(e.Description.ToUtf8(), c.description);
    }
}

}  // namespace
