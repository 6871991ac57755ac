// The rules behind the WMV encoder's lists and jobs, value in, value out: the codec and format
// tables whose identifiers and indexes users' settings keep, the predefined profiles, and the
// checks that turn a custom profile's values into encoder settings.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "WmvCodecs.h"
#include "WmvJobSettings.h"
#include "WmvProfileTable.h"

namespace {

// One expected entry of the codec tables. The position is not stored: it follows from the order of
// the rows, counted separately for each kind, so moving a row within its kind changes what the
// test demands.
struct CodecRow {
    WmvStreamKind kind;
    const char* identifier;
    const char* name;
};

// Stored in users' settings: these must keep their meaning and their positions.
TEST(WmvCodecs, IdentifiersAndListOrderAreStable)
{
    const CodecRow expected[] = {
        {WmvStreamKind::Audio, "", "None (PCM)"},
        {WmvStreamKind::Audio, "WMA1", "Windows Media Audio 1"},
        {WmvStreamKind::Audio, "WMA2", "Windows Media Audio 2"},
        {WmvStreamKind::Video, "", "Full Frames (uncompressed)"},
        {WmvStreamKind::Video, "WMV1", "Windows Media Video 7"},
        {WmvStreamKind::Video, "WMV2", "Windows Media Video 8"},
    };
    // Audio and video are separate lists that each start at 0. The fourth expected row, the first
    // video one, is therefore checked against position 0 of the video list and not against
    // position 3.
    size_t audio = 0, video = 0;
    for (const CodecRow& row : expected) {
        // A reference, so that the increment at the end of the loop advances the counter of this
        // row's kind and leaves the other alone.
        size_t& position = row.kind == WmvStreamKind::Audio ? audio : video;
        std::span<const WmvCodec> codecs = CodecsOf(row.kind);
        // Has to stop the test here, because indexing a span past its end is undefined behaviour.
        ASSERT_LT(position, codecs.size()) << row.name;
        EXPECT_STREQ(codecs[position].identifier, row.identifier);
        EXPECT_STREQ(codecs[position].name, row.name);
        // Compares addresses, not contents: a lookup must return the very entry that the list
        // holds. The empty identifier appears in both lists, so the kind is part of the key: ""
        // finds None (PCM) for audio and Full Frames for video.
        EXPECT_EQ(FindCodec(row.kind, std::string_view(row.identifier)), &codecs[position]);
        EXPECT_TRUE(CodecAvailable(codecs[position])) << row.name << ": this FFmpeg lacks its encoder";
        ++position;
    }
    // The loop only proves that the expected rows lead each list. Matching totals also rule out
    // further codecs after them, so a codec added to a table needs a row here.
    EXPECT_EQ(audio, CodecsOf(WmvStreamKind::Audio).size());
    EXPECT_EQ(video, CodecsOf(WmvStreamKind::Video).size());
    // Identifiers are matched exactly; a video identifier is no audio codec.
    for (const char* unknown : {"wmv2", "WMV3", "WMA2 ", "pcm"})
        EXPECT_EQ(FindCodec(WmvStreamKind::Video, std::string_view(unknown)), nullptr) << unknown;
    EXPECT_EQ(FindCodec(WmvStreamKind::Audio, std::string_view("WMV2")), nullptr);
}

TEST(WmvCodecs, FormatsAreDistinctAndDescribedInKbpsKhzAndChannels)
{
    for (const WmvCodec& codec : CodecsOf(WmvStreamKind::Audio)) {
        std::span<const WmvAudioFormat> formats = AudioFormatsOf(codec);
        EXPECT_FALSE(formats.empty()) << codec.name;
        std::set<std::string> seen;
        for (const WmvAudioFormat& f : formats) {
            EXPECT_TRUE(f.channels == 1 || f.channels == 2);
            // The second member of insert's result is false when the text was already in the set.
            // Two formats that differ only in digits the text leaves out, such as 44100 and 44000
            // Hz, would both read "44 kHz" and fail here, since a user could not tell them apart
            // in a list.
            EXPECT_TRUE(seen.insert(AudioFormatDescription(f)).second) << codec.name << ": twice";
            // libavcodec's WMA encoders refuse less than 24 kbit/s.
            if (*codec.identifier) {
                // The entry with the empty identifier is uncompressed PCM, which does not go
                // through a WMA encoder, so the limit is not applied to it.
                EXPECT_GE(f.bitrate, 24000) << codec.name;
            }
        }
    }
    for (const WmvCodec& codec : CodecsOf(WmvStreamKind::Video)) EXPECT_TRUE(AudioFormatsOf(codec).empty());

    struct Case {
        WmvAudioFormat format;
        const char* text;
    };
    // The values are sample rate, channels and bits per second. The text keeps whole thousands
    // only: 22050 Hz reads "22 kHz", and 16-bit stereo PCM at 44100 Hz, 44100 * 2 * 16 = 1411200
    // bit/s, reads "1411 kbps".
    const Case cases[] = {
        {{44100, 2, 64000}, "64 kbps, 44 kHz, stereo"},
        {{22050, 1, 24000}, "24 kbps, 22 kHz, mono"},
        {{44100, 2, 44100 * 2 * 16}, "1411 kbps, 44 kHz, stereo"},
        {{8000, 1, 24000}, "24 kbps, 8 kHz, mono"},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioFormatDescription(c.format), c.text);
}

TEST(WmvProfiles, IndexesKeepTheirProfiles)
{
    // Stored in users' settings (index 10 is the program's default).
    const char* names[] = {
        "Dial-up Modem (56 Kbps)",
        "Dial-up Modem for Older Players (56 Kbps)",
        "Single ISDN (64 Kbps)",
        "Dual ISDN (128 Kbps)",
        "Broadband for Older Players (256 Kbps)",
        "Broadband (256 Kbps)",
        "Broadband (384 Kbps)",
        "Broadband (512 Kbps)",
        "Music Video (384 Kbps)",
        "General Purpose (364 Kbps)",
        "LAN (768 Kbps)",
        "LAN (1.5 Mbps)",
        "Local Playback for Older Players (2 Mbps)",
        "Local Playback (3 Mbps)",
        "High Quality NTSC (5 Mbps)",
        "High Quality PAL (5 Mbps)",
    };
    // Must hold before the loop, and it also catches a profile appended to the table without a
    // name here.
    ASSERT_EQ(PredefinedProfiles().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        // Profile indexes start at 1 while the array starts at 0, so names[9], "General Purpose
        // (364 Kbps)", is checked at index 10. Inserting or reordering names would shift what a
        // stored index selects.
        const WmvPredefinedProfile* p = PredefinedProfileAt(static_cast<int>(i + 1));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, names[i]) << "index " << i + 1;
    }
    // Index 0 belongs to the custom profile, which has no row in the predefined table. The next
    // check takes the first index past the end, 17 for sixteen names. Both give null, so callers
    // have to test the pointer before using it.
    EXPECT_EQ(PredefinedProfileAt(0), nullptr);
    EXPECT_EQ(PredefinedProfileAt(static_cast<int>(std::size(names)) + 1), nullptr);
}

TEST(WmvProfiles, EveryProfileIsEncodableAndItsDescriptionNamesItsSettings)
{
    for (const WmvPredefinedProfile& p : PredefinedProfiles()) {
        SCOPED_TRACE(p.name);
        const WmvCodec* video = FindCodec(WmvStreamKind::Video, std::string_view(p.videoCodecId));
        const WmvCodec* audio = FindCodec(WmvStreamKind::Audio, std::string_view(p.audioCodecId));
        // Both pointers are dereferenced below, so a profile with an unknown identifier must end
        // the test here.
        ASSERT_TRUE(video && audio);
        // Only compressed codecs, of the two generations the profiles are made of.
        EXPECT_TRUE(std::string_view(p.videoCodecId) == "WMV1" || std::string_view(p.videoCodecId) == "WMV2");
        EXPECT_TRUE(std::string_view(p.audioCodecId) == "WMA1" || std::string_view(p.audioCodecId) == "WMA2");
        EXPECT_GE(FindAudioFormat(*audio, p.audio), 0) << "audio is not one of the codec's formats";
        // WMV1 and WMV2 encode 4:2:0 pictures, whose colour planes have half the width and half
        // the height, so both sizes of a profile have to be even.
        EXPECT_EQ(p.width % 2, 0);
        EXPECT_EQ(p.height % 2, 0);
        EXPECT_GE(p.keyFrameSeconds, 1);
        EXPECT_TRUE(ProfileEncodable(p));

        std::string text = DescribeProfile(p);
        char size[32], rate[32], bitrate[32];
        std::snprintf(size, sizeof size, "%d x %d", p.width, p.height);
        // Four significant digits print 30000/1001 as "29.97" and a whole rate without decimals,
        // as in "30 fps". The description must use the same rounding, because the strings built
        // here are searched for in it literally.
        std::snprintf(rate, sizeof rate, "%.4g fps", p.FrameRate());
        std::snprintf(bitrate, sizeof bitrate, "video %d kbps", p.videoBitrate / 1000);
        for (const std::string& part :
             {std::string(size), std::string(rate), std::string(bitrate), AudioFormatDescription(p.audio),
              std::string(video->name), std::string(audio->name)})
            EXPECT_NE(text.find(part), std::string::npos) << "\"" << part << "\" missing from: " << text;
    }
    // The default: general purpose, 320 x 240 at 25 to 30 fps, a few hundred kbit/s, 44 kHz stereo.
    const WmvPredefinedProfile* def = PredefinedProfileAt(kDefaultProfileIndex);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->width, 320);
    EXPECT_EQ(def->height, 240);
    EXPECT_GE(def->FrameRate(), 25.0);
    EXPECT_LE(def->FrameRate(), 30.0);
    EXPECT_GE(def->videoBitrate, 200000);
    EXPECT_LE(def->videoBitrate, 600000);
    EXPECT_EQ(def->audio.sampleRate, 44100);
    EXPECT_EQ(def->audio.channels, 2);
}

TEST(WmvProfiles, AProfileNamingACodecThisSystemLacksIsNotEncodable)
{
    // Works on a copy, so that spoiling the codec below does not alter the shared table the other
    // tests read. Everything but the video codec stays valid, which leaves the codec as the only
    // reason for the refusal.
    WmvPredefinedProfile p = *PredefinedProfileAt(kDefaultProfileIndex);
    p.videoCodecId = "WMV9";
    EXPECT_FALSE(ProfileEncodable(p));
    WmvSettingsError error;
    WmvEncodeSettings settings;
    // Index 0 is refused here because the custom profile's values go through SettingsFromCustom
    // instead. The second call tries the first index past the table.
    EXPECT_FALSE(SettingsFromPredefined(0, &settings, &error));
    EXPECT_EQ(error.hr, kBadSetting);
    EXPECT_FALSE(SettingsFromPredefined(static_cast<int>(PredefinedProfiles().size()) + 1, &settings, &error));
    EXPECT_EQ(error.hr, kBadSetting);
}

TEST(WmvJobSettings, QualityPicksAFixedQuantiserFromCoarsestToFinest)
{
    // A lower quantiser means finer steps and more bits, so the scale runs against the quality: 0
    // gives the coarsest value, 31, and 100 the finest, 2.
    EXPECT_EQ(QuantiserForQuality(0), 31);
    EXPECT_EQ(QuantiserForQuality(100), 2);
    EXPECT_EQ(QuantiserForQuality(90), 5);
    // Starts one above the coarsest quantiser so that quality 0 passes. Equal neighbours are
    // allowed on purpose: 101 qualities share the 30 values from 31 down to 2, so some must
    // repeat, but a higher quality may never give a coarser picture.
    int previous = 32;
    for (int q = 0; q <= 100; ++q) {
        EXPECT_LE(QuantiserForQuality(q), previous) << q;
        previous = QuantiserForQuality(q);
    }
}

// Builds the values of a custom profile in one line for the tests below. The format is an index
// into the audio codec's own list, so the same number means different formats for different
// codecs; key is in seconds and quality runs from 0 to 100.
WmvProfileValues Values(const char16_t* video, const char16_t* audio, LONG format, double rate, LONG key, LONG quality)
{
    WmvProfileValues v;
    v.videoCodecId = BSTR(video);
    v.audioCodecId = BSTR(audio);
    v.audioFormat = format;
    v.videoFrameRate = rate;
    v.keyFrameInterval = key;
    v.videoQuality = quality;
    return v;
}

TEST(WmvJobSettings, CustomValuesBecomeEncoderSettings)
{
    WmvEncodeSettings s;
    WmvSettingsError error;
    ASSERT_TRUE(SettingsFromCustom(Values(u"WMV2", u"WMA2", 5, 29.97, 4, 50), &s, &error)) << error.message;
    EXPECT_STREQ(s.videoCodec->encoderName, "wmv2");
    EXPECT_STREQ(s.audioCodec->encoderName, "wmav2");
    EXPECT_EQ(s.audio.sampleRate, AudioFormatsOf(*s.audioCodec)[5].sampleRate);
    EXPECT_EQ(s.audio.bitrate, AudioFormatsOf(*s.audioCodec)[5].bitrate);
    // The typed decimal 29.97 has to become the exact broadcast rate 30000/1001, not 2997/100;
    // otherwise the timing would drift slowly from material at the true rate.
    EXPECT_EQ(s.frameRate.num, 30000);
    EXPECT_EQ(s.frameRate.den, 1001);
    // A custom profile is encoded by quality: the bit rate stays 0 and the quantiser below carries
    // the choice.
    EXPECT_EQ(s.videoBitrate, 0);
    EXPECT_EQ(s.quantiser, QuantiserForQuality(50));
    EXPECT_EQ(s.width, 0);                // the source's size
    EXPECT_EQ(KeyFrameDistance(s), 120);  // 4 s at 29.97 fps

    // The values a host's settings hold before the user edited them.
    ASSERT_TRUE(SettingsFromCustom(Values(u"", u"", 0, 30, 10, 90), &s, &error)) << error.message;
    // Empty identifiers are valid codecs, not missing values: they select uncompressed video and
    // 16-bit PCM. The key frame distance is then 10 s * 30 fps = 300 frames.
    EXPECT_STREQ(s.videoCodec->encoderName, "rawvideo");
    EXPECT_STREQ(s.audioCodec->encoderName, "pcm_s16le");
    EXPECT_EQ(KeyFrameDistance(s), 300);

    // 12.5 fps becomes the fraction 25/2. An interval of 1000 s would be 12500 frames, but the
    // distance stops at kMaxKeyFrameDistance. Quality 0 is the lowest accepted value.
    ASSERT_TRUE(SettingsFromCustom(Values(u"WMV1", u"WMA1", 0, 12.5, 1000, 0), &s, &error));
    EXPECT_EQ(s.frameRate.num, 25);
    EXPECT_EQ(s.frameRate.den, 2);
    EXPECT_EQ(KeyFrameDistance(s), kMaxKeyFrameDistance);
    // The other end of the range: 1 s at 0.5 fps is half a frame, and the distance must still be
    // at least 1. Quality 100 is the highest accepted value.
    ASSERT_TRUE(SettingsFromCustom(Values(u"WMV1", u"WMA1", 0, 0.5, 1, 100), &s, &error));
    EXPECT_EQ(KeyFrameDistance(s), 1);
}

TEST(WmvJobSettings, BadCustomValuesAreRefusedWithAClearText)
{
    struct Case {
        WmvProfileValues values;
        const char* mentions;
    };
    // Each row spoils one value and keeps the others valid, so the text must name that value.
    // Indexes 16 for WMA2 and 11 for PCM are the first past lists of 16 and 11 formats. NaN has
    // its own row because each ordered comparison with it is false, so a test for too small or too
    // large would let it through.
    const Case cases[] = {
        {Values(u"WMV9", u"WMA2", 0, 30, 10, 90), "video codec \"WMV9\""},
        {Values(u"WMV2", u"MP3", 0, 30, 10, 90), "audio codec \"MP3\""},
        {Values(u"WMA2", u"WMA2", 0, 30, 10, 90), "video codec \"WMA2\""},
        {Values(u"WMV2", u"WMA2", -1, 30, 10, 90), "audio format -1"},
        {Values(u"WMV2", u"WMA2", 16, 30, 10, 90), "audio format 16"},
        {Values(u"WMV2", u"", 11, 30, 10, 90), "audio format 11"},
        {Values(u"WMV2", u"WMA2", 0, 0, 10, 90), "frame rate"},
        {Values(u"WMV2", u"WMA2", 0, -25, 10, 90), "frame rate"},
        {Values(u"WMV2", u"WMA2", 0, 121, 10, 90), "frame rate"},
        {Values(u"WMV2", u"WMA2", 0, std::nan(""), 10, 90), "frame rate"},
        {Values(u"WMV2", u"WMA2", 0, 30, 0, 90), "key frame interval"},
        {Values(u"WMV2", u"WMA2", 0, 30, -3, 90), "key frame interval"},
        {Values(u"WMV2", u"WMA2", 0, 30, 10, -1), "quality"},
        {Values(u"WMV2", u"WMA2", 0, 30, 10, 101), "quality"},
    };
    for (const Case& c : cases) {
        // Settings and error are new for each case, so a code or text left by an earlier refusal
        // cannot make a later one pass.
        WmvEncodeSettings s;
        WmvSettingsError error;
        EXPECT_FALSE(SettingsFromCustom(c.values, &s, &error)) << c.mentions;
        EXPECT_EQ(error.hr, kBadSetting) << c.mentions;
        EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
    }
}

}  // namespace
