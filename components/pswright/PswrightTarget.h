// What a Pswright job becomes: the encoding of the two elementary streams and, with Multiplex,
// the system or program stream made of them. Pure rules: values in, values out; any thread.
//
// Target types: 0 MPEG-1 and 3 MPEG-2 at the size, rate and bitrates asked (0: the source's
// size and rate); 1/2 VCD, 4/5 SVCD and 6/7 DVD for NTSC/PAL, which apply the disc standard
// as FFmpeg's own "-target" presets do and ignore size, rate, quality and bitrates:
//
//   target      video                     size     rate        GOP  bitrate kbit/s        buffer   audio (MP2)
//   VCD         MPEG-1                    352x240  30000/1001  18   1150 (min=max=1150)   327680   44.1 kHz 224
//                                         352x288  25          15
//   SVCD        MPEG-2, scan offsets      480x480  30000/1001  18   2040 (max 2516)       1835008  44.1 kHz 224
//                                         480x576  25          15
//   DVD         MPEG-2                    720x480  30000/1001  18   6000 (max 9000)       1835008  48 kHz   224
//                                         720x576  25          15
//
// The picture keeps the source's shape, never stretched. SVCD, DVD and MPEG-2 pictures are
// marked 16:9 for a wide source and 4:3 otherwise (TelevisionAspectFor; the two aspects every
// player and dvdauthor take), VCD pictures 4:3 (all a VCD player knows); the source's picture
// is fitted inside, with black bars where its shape differs. MPEG-1 at a chosen size is marked
// square-pixelled (its aspect table is coarse and seldom read) with the picture fitted the same
// way; at the source's size it keeps the source's pixel aspect, as near as the table has it.
//
// Disc pictures have no B pictures (as the presets make them), and audio is
// always stereo; a source without audio gets silence and one without video black pictures,
// since authoring tools refuse a disc file without both. Multiplexed: VCD into the "vcd" muxer
// (2324-byte packs, mux rate 1411200 bit/s, 0.44 s preload), SVCD into "svcd" (2324-byte
// packs), DVD into "dvd" (2048-byte packs, 10080000 bit/s).
//
// MPEG-1 and MPEG-2 jobs: GOP of about half a second, two B pictures; into "mpeg" (MPEG-1
// system stream) or "vob" (MPEG-2 program stream), which size their video buffer at 1835008 bits
// (MPEG-2 Main Level's). At fixed bitrates the video bitrate is also its ceiling, within that
// decoder buffer, so the stream announces the rate asked. MPEG video
// carries only its standard frame rates, so the rate asked (or the source's) becomes the
// standard one it matches, else the next above it (pictures are repeated, never lost).
// VariableBitrate: the video is coded at the constant quantiser scale QualityToQuantiser(
// Quality) (higher quality, lower scale: larger and closer to the source) and the audio at
// AudioBitrateForQuality(Quality); otherwise at VideoBitrate and AudioBitrate (0: 1150 and
// 224), the audio bitrate snapped to the nearest one MPEG-1 Layer II has. Audio keeps a source
// rate of 48 or 32 kHz and is 44.1 kHz otherwise (MPEG-1 Layer II has no other rates).
#pragma once

#include <string>

#include "media/pipeline/transcode_job.h"

enum PswrightTargetType : int {
    kTargetMpeg1 = 0,
    kTargetVcdNtsc = 1,
    kTargetVcdPal = 2,
    kTargetMpeg2 = 3,
    kTargetSvcdNtsc = 4,
    kTargetSvcdPal = 5,
    kTargetDvdNtsc = 6,
    kTargetDvdPal = 7,
};

// The job as the host's properties set it.
struct PswrightSettings {
    int targetType = 0;
    int outputWidth = 0;           // 0: the source's
    int outputHeight = 0;          // 0: the source's
    double outputFrameRate = 0.0;  // 0: the source's
    bool variableBitrate = false;
    int quality = 0;       // 0..100
    int audioBitrate = 0;  // kbit/s, 0: default
    int videoBitrate = 0;  // kbit/s, 0: default
    bool multiplex = false;
};

// What "as the source" refers to, as the source reader tells it (0: none).
struct PswrightSourceFacts {
    double frameRate = 0.0;
    int audioSampleRate = 0;
    MediaRational displayAspect{};  // the picture's shape as shown
};

struct PswrightPlan {
    TranscodeJob encode;  // into the two elementary-stream files
    bool multiplex = false;
    MultiplexJob join;  // the files into the output, when multiplex
};

bool IsKnownTargetType(int targetType);
bool IsDiscTarget(int targetType);
bool IsMpeg2Target(int targetType);

// 16:9 when `sourceAspect` is nearer 16:9 than 4:3, else (narrower, or unknown) 4:3.
MediaRational TelevisionAspectFor(MediaRational sourceAspect);

// 0..100 (clamped) to the quantiser scale 31..2: 2 + (100 - quality) * 29 / 100, rounded.
int QualityToQuantiser(int quality);
// MP2 bitrate (kbit/s) that goes with a quality: below 25: 96; below 50: 128; below 75: 192; 224.
int AudioBitrateForQuality(int quality);
// The MPEG-1 Layer II bitrate nearest to `kbps` (32 .. 384).
int NearestMp2Bitrate(int kbps);
// The MPEG standard frame rate for `fps` (see above); 25 when fps is 0 or less.
MediaRational MpegFrameRate(double fps);

// Elementary-stream files of an output: the output's path up to its last period, then
// "_vid.mpg" / "_aud.mpg" (the same stem the program cleans up by).
std::string OutputStem(const std::string& outputFile);
std::string VideoStreamFile(const std::string& outputFile);
std::string AudioStreamFile(const std::string& outputFile);

PswrightPlan MakePswrightPlan(const PswrightSettings& settings, const PswrightSourceFacts& source,
                              const std::string& sourceFile, const std::string& outputFile, double startTime,
                              double endTime);
