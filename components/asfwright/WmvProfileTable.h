// The predefined WMV profiles: from dial-up through broadband and LAN to local playback and
// high quality. Profile index i (1 .. 16) is PredefinedProfiles()[i - 1]; index 0 of the
// control's table is the custom slot and is not here.
//
// Profile indexes are stored in users' settings: an index keeps its meaning from one
// release to the next. New profiles are only ever appended; none is removed or reordered.
//
//   index  name                                        picture             video        audio
//    1     Dial-up Modem (56 Kbps)                     160 x 120, 10 fps   WMV 8   24k  WMA 2  24k 11 kHz mono
//    2     Dial-up Modem for Older Players (56 Kbps)   160 x 120, 10 fps   WMV 7   24k  WMA 1  24k 11 kHz mono
//    3     Single ISDN (64 Kbps)                       176 x 144, 12 fps   WMV 8   40k  WMA 2  24k 16 kHz mono
//    4     Dual ISDN (128 Kbps)                        240 x 180, 15 fps   WMV 8   88k  WMA 2  32k 22 kHz mono
//    5     Broadband for Older Players (256 Kbps)      320 x 240, 15 fps   WMV 7  208k  WMA 1  48k 44 kHz stereo
//    6     Broadband (256 Kbps)                        320 x 240, 15 fps   WMV 8  216k  WMA 2  40k 32 kHz stereo
//    7     Broadband (384 Kbps)                        320 x 240, 25 fps   WMV 8  336k  WMA 2  48k 44 kHz stereo
//    8     Broadband (512 Kbps)                        384 x 288, 25 fps   WMV 8  448k  WMA 2  64k 44 kHz stereo
//    9     Music Video (384 Kbps)                      320 x 240, 15 fps   WMV 8  288k  WMA 2  96k 44 kHz stereo
//   10     General Purpose (364 Kbps)                  320 x 240, 30 fps   WMV 8  300k  WMA 2  64k 44 kHz stereo
//   11     LAN (768 Kbps)                              480 x 360, 30 fps   WMV 8  672k  WMA 2  96k 44 kHz stereo
//   12     LAN (1.5 Mbps)                              640 x 480, 30 fps   WMV 8 1372k  WMA 2 128k 44 kHz stereo
//   13     Local Playback for Older Players (2 Mbps)   640 x 480, 30 fps   WMV 7 1872k  WMA 1 128k 44 kHz stereo
//   14     Local Playback (3 Mbps)                     640 x 480, 30 fps   WMV 8 2840k  WMA 2 160k 48 kHz stereo
//   15     High Quality NTSC (5 Mbps)                  720 x 480, 29.97    WMV 8 4808k  WMA 2 192k 48 kHz stereo
//   16     High Quality PAL (5 Mbps)                   720 x 576, 25 fps   WMV 8 4808k  WMA 2 192k 48 kHz stereo
//
// Index 10 is the program's default. Predefined profiles are driven by their bitrates
// (constant bitrate with a one-second buffer); their key-frame interval is in seconds.
//
// Threads: immutable data and pure functions; any thread.
#pragma once

#include <span>
#include <string>

#include "WmvCodecs.h"

struct WmvPredefinedProfile {
    const char* name;
    int width;
    int height;
    int frameRateNum;  // frames per second as a fraction (30000/1001 for NTSC)
    int frameRateDen;
    const char* videoCodecId;  // a video identifier of WmvCodecs.h
    int videoBitrate;          // bits per second
    const char* audioCodecId;  // an audio identifier of WmvCodecs.h
    WmvAudioFormat audio;      // one of the formats of that codec
    int keyFrameSeconds;
    const char* purpose;  // the closing sentence of the description

    double FrameRate() const { return static_cast<double>(frameRateNum) / frameRateDen; }
};

inline constexpr int kDefaultProfileIndex = 10;

// Profiles 1 .. n in index order.
std::span<const WmvPredefinedProfile> PredefinedProfiles();
// The profile of table index `index` (1-based), or null.
const WmvPredefinedProfile* PredefinedProfileAt(int index);

// "320 x 240, 30 fps, video 300 kbps (Windows Media Video 8); audio 64 kbps, 44 kHz, stereo
// (Windows Media Audio 2). <purpose>"
std::string DescribeProfile(const WmvPredefinedProfile& profile);
// True when the linked FFmpeg can encode both of the profile's codecs.
bool ProfileEncodable(const WmvPredefinedProfile& profile);
