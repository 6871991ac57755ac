/*
 * Keeps the predefined profiles as a constant table and turns its rows into what the control
 * needs: a lookup by 1-based index, a text for display and a test of whether the codecs can be
 * used. A caller takes a row from PredefinedProfiles or PredefinedProfileAt and passes it to
 * DescribeProfile or ProfileEncodable, which both resolve the row's two codec identifiers through
 * FindCodec. The rows' position is their index, and nothing here changes after compilation, so the
 * functions need no order of calls.
 */
#include "WmvProfileTable.h"

#include <cstdio>

namespace {

// clang-format off
constexpr WmvPredefinedProfile kProfiles[] = {
    {"Dial-up Modem (56 Kbps)", 160, 120, 10, 1, "WMV2", 24000, "WMA2", {11025, 1, 24000}, 10,
     "For viewers connecting by 56 Kbps modem; speech-quality sound."},
    {"Dial-up Modem for Older Players (56 Kbps)", 160, 120, 10, 1, "WMV1", 24000, "WMA1", {11025, 1, 24000}, 10,
     "For 56 Kbps modems and players that know only the first generation of the codecs."},
    {"Single ISDN (64 Kbps)", 176, 144, 12, 1, "WMV2", 40000, "WMA2", {16000, 1, 24000}, 10,
     "For single-channel ISDN connections."},
    {"Dual ISDN (128 Kbps)", 240, 180, 15, 1, "WMV2", 88000, "WMA2", {22050, 1, 32000}, 10,
     "For dual-channel ISDN connections."},
    {"Broadband for Older Players (256 Kbps)", 320, 240, 15, 1, "WMV1", 208000, "WMA1", {44100, 2, 48000}, 8,
     "For broadband connections and players that know only the first generation of the codecs."},
    {"Broadband (256 Kbps)", 320, 240, 15, 1, "WMV2", 216000, "WMA2", {32000, 2, 40000}, 8,
     "For entry-level cable and DSL connections."},
    {"Broadband (384 Kbps)", 320, 240, 25, 1, "WMV2", 336000, "WMA2", {44100, 2, 48000}, 5,
     "For cable and DSL connections; smooth motion."},
    {"Broadband (512 Kbps)", 384, 288, 25, 1, "WMV2", 448000, "WMA2", {44100, 2, 64000}, 5,
     "For fast cable and DSL connections; a larger picture."},
    {"Music Video (384 Kbps)", 320, 240, 15, 1, "WMV2", 288000, "WMA2", {44100, 2, 96000}, 8,
     "For music: near-CD sound over broadband, at the expense of motion."},
    {"General Purpose (364 Kbps)", 320, 240, 30, 1, "WMV2", 300000, "WMA2", {44100, 2, 64000}, 5,
     "A good general-purpose choice for broadband and local playback."},
    {"LAN (768 Kbps)", 480, 360, 30, 1, "WMV2", 672000, "WMA2", {44100, 2, 96000}, 3,
     "For corporate networks."},
    {"LAN (1.5 Mbps)", 640, 480, 30, 1, "WMV2", 1372000, "WMA2", {44100, 2, 128000}, 3,
     "For fast networks; full-screen picture."},
    {"Local Playback for Older Players (2 Mbps)", 640, 480, 30, 1, "WMV1", 1872000, "WMA1", {44100, 2, 128000}, 3,
     "For playback from a disk with players that know only the first generation of the codecs."},
    {"Local Playback (3 Mbps)", 640, 480, 30, 1, "WMV2", 2840000, "WMA2", {48000, 2, 160000}, 3,
     "For playback from a disk or CD."},
    {"High Quality NTSC (5 Mbps)", 720, 480, 30000, 1001, "WMV2", 4808000, "WMA2", {48000, 2, 192000}, 3,
     "For archiving NTSC video at full size."},
    {"High Quality PAL (5 Mbps)", 720, 576, 25, 1, "WMV2", 4808000, "WMA2", {48000, 2, 192000}, 3,
     "For archiving PAL video at full size."},
};
// clang-format on

}  // namespace

std::span<const WmvPredefinedProfile> PredefinedProfiles()
{
    // The span views a static array, so it stays valid for the whole run; its element 0 is profile
    // index 1.
    return kProfiles;
}

const WmvPredefinedProfile* PredefinedProfileAt(int index)
{
    // The test for less than 1 comes first, so a negative index never reaches the cast to size_t.
    // With 16 rows, 0 (the custom slot) and 17 both give null, while 10 gives kProfiles[9], the
    // General Purpose row.
    if (index < 1 || static_cast<size_t>(index) > std::size(kProfiles)) return nullptr;
    return &kProfiles[index - 1];
}

std::string DescribeProfile(const WmvPredefinedProfile& profile)
{
    const WmvCodec* video = FindCodec(WmvStreamKind::Video, std::string_view(profile.videoCodecId));
    const WmvCodec* audio = FindCodec(WmvStreamKind::Audio, std::string_view(profile.audioCodecId));
    char text[512];
    // The format %.4g prints 30000/1001 as 29.97 and 30/1 as plain 30; the bitrate is divided as
    // an integer, so 300000 becomes 300. A codec that FindCodec does not know shows as "?". Text
    // beyond 511 characters is cut, still terminated.
    std::snprintf(text, sizeof text, "%d x %d, %.4g fps, video %d kbps (%s); audio %s (%s). %s", profile.width,
                  profile.height, profile.FrameRate(), profile.videoBitrate / 1000, video ? video->name : "?",
                  AudioFormatDescription(profile.audio).c_str(), audio ? audio->name : "?", profile.purpose);
    return text;
}

bool ProfileEncodable(const WmvPredefinedProfile& profile)
{
    const WmvCodec* video = FindCodec(WmvStreamKind::Video, std::string_view(profile.videoCodecId));
    const WmvCodec* audio = FindCodec(WmvStreamKind::Audio, std::string_view(profile.audioCodecId));
    // The null tests must stay ahead of the CodecAvailable calls, which dereference the pointers;
    // an unknown identifier thus counts as not encodable.
    return video && audio && CodecAvailable(*video) && CodecAvailable(*audio);
}
