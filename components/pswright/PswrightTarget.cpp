/*
 * Computes the settings for encoding a source into two elementary streams and for joining them,
 * without touching a file. MakePswrightPlan looks the target type up with DiscFor: a hit copies a
 * fixed row of kDiscs, a miss derives size, rate and bitrates from the host's settings and the
 * source through the small rule functions. Both branches fill the same plan, and the join takes
 * its inputs from the encoding's output paths at the end.
 */
#include "PswrightTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMp2Bitrates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
// Must stay in ascending order: MpegFrameRate takes the first entry above the rate asked as the
// next one up.
constexpr MediaRational kMpegRates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                        {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
constexpr MediaRational kNtscRate{30000, 1001};
constexpr MediaRational kPalRate{25, 1};

// The decoder buffer of the MPEG-1/2 jobs (MPEG-2 Main Profile at Main Level's).
constexpr int64_t kMpegBufferBits = 1835008;

struct DiscStandard {
    const char* encoder;
    const char* videoMuxer;  // the elementary-stream muxer
    int width;
    int height;
    MediaRational rate;
    int gop;
    int64_t bitRate;
    // In bit/s; equal to bitRate and maxRate for VCD, which pins the rate, and 0 for SVCD and DVD.
    int64_t minRate;
    int64_t maxRate;
    int64_t bufferBits;
    int audioRate;
    const char* systemMuxer;
    const char* packetSize;
    const char* muxRate;  // null: computed by the muxer
    const char* preload;  // microseconds; null: the muxer's
    bool scanOffsets;
};

// As FFmpeg's "-target" presets set them (audio MP2 at 224 kbit/s throughout).
// clang-format off
const DiscStandard kDiscs[] = {
    // encoder     ES muxer      size      rate       GOP  bitrate  min      max      buffer   audio  muxer   pack    mux rate    preload  scan
    {"mpeg1video", "mpeg1video", 352, 240, kNtscRate, 18, 1150000, 1150000, 1150000, 327680,  44100, "vcd",  "2324", "1411200",  "440000", false},  // 1 VCD NTSC
    {"mpeg1video", "mpeg1video", 352, 288, kPalRate,  15, 1150000, 1150000, 1150000, 327680,  44100, "vcd",  "2324", "1411200",  "440000", false},  // 2 VCD PAL
    {"mpeg2video", "mpeg2video", 480, 480, kNtscRate, 18, 2040000, 0,       2516000, 1835008, 44100, "svcd", "2324", nullptr,    nullptr,  true},   // 4 SVCD NTSC
    {"mpeg2video", "mpeg2video", 480, 576, kPalRate,  15, 2040000, 0,       2516000, 1835008, 44100, "svcd", "2324", nullptr,    nullptr,  true},   // 5 SVCD PAL
    {"mpeg2video", "mpeg2video", 720, 480, kNtscRate, 18, 6000000, 0,       9000000, 1835008, 48000, "dvd",  "2048", "10080000", nullptr,  false},  // 6 DVD NTSC
    {"mpeg2video", "mpeg2video", 720, 576, kPalRate,  15, 6000000, 0,       9000000, 1835008, 48000, "dvd",  "2048", "10080000", nullptr,  false},  // 7 DVD PAL
};
// clang-format on

const DiscStandard* DiscFor(int targetType)
{
    // Type 3, plain MPEG-2, lies between the VCD and SVCD types and has no row, so a row's index
    // is not simply the type less one.
    switch (targetType) {
        case kTargetVcdNtsc:
            return &kDiscs[0];
        case kTargetVcdPal:
            return &kDiscs[1];
        case kTargetSvcdNtsc:
            return &kDiscs[2];
        case kTargetSvcdPal:
            return &kDiscs[3];
        case kTargetDvdNtsc:
            return &kDiscs[4];
        case kTargetDvdPal:
            return &kDiscs[5];
        default:
            return nullptr;
    }
}

}  // namespace

bool IsKnownTargetType(int targetType)
{
    return targetType >= kTargetMpeg1 && targetType <= kTargetDvdPal;
}

bool IsDiscTarget(int targetType)
{
    return DiscFor(targetType) != nullptr;
}

// Relies on the numbering of the types: both VCD types lie below kTargetMpeg2, the SVCD and DVD
// types above it.
bool IsMpeg2Target(int targetType)
{
    return targetType >= kTargetMpeg2;
}

MediaRational TelevisionAspectFor(MediaRational sourceAspect)
{
    // The geometric mean of the two: equally far from both in ratio.
    const double between = std::sqrt(4.0 / 3 * 16.0 / 9);
    // The limit is about 1.54, so 3:2 (1.5) gives 4:3 and 16:10 (1.6) gives 16:9. An unknown shape
    // drops out before its ratio is asked for.
    if (sourceAspect.num > 0 && sourceAspect.den > 0 && sourceAspect.Value() > between) return MediaRational{16, 9};
    return MediaRational{4, 3};
}

// Adding 50 before the integer division rounds to nearest: quality 50 gives 2 + 1500 / 100 = 17,
// quality 75 gives 2 + 775 / 100 = 9.
int QualityToQuantiser(int quality)
{
    quality = std::clamp(quality, 0, 100);
    return 2 + ((100 - quality) * 29 + 50) / 100;
}

int AudioBitrateForQuality(int quality)
{
    if (quality < 25) return 96;
    if (quality < 50) return 128;
    if (quality < 75) return 192;
    return 224;
}

// The strict comparison leaves a tie with the lower rate: 144 is 16 away from both 128 and 160 and
// gives 128. Requests outside the table end at 32 or 384.
int NearestMp2Bitrate(int kbps)
{
    int best = kMp2Bitrates[0];
    for (int rate : kMp2Bitrates)
        if (std::abs(rate - kbps) < std::abs(best - kbps)) best = rate;
    return best;
}

MediaRational MpegFrameRate(double fps)
{
    // The negated test also catches NaN, which would fail the comparisons below and come out as
    // 60.
    if (!(fps > 0)) return kPalRate;
    // The tolerance of 0.05 % takes a rounded 29.97 for 30000/1001, yet keeps 24 apart from
    // 24000/1001, which lies 0.1 % away.
    for (MediaRational rate : kMpegRates)
        if (std::fabs(fps - rate.Value()) <= rate.Value() * 0.0005) return rate;
    // Without a match, 15 becomes 24000/1001 and 26 becomes 30000/1001; a rate above the whole
    // table, such as 120, falls through to 60.
    for (MediaRational rate : kMpegRates)
        if (rate.Value() > fps) return rate;
    return kMpegRates[std::size(kMpegRates) - 1];
}

std::string OutputStem(const std::string& outputFile)
{
    size_t dot = outputFile.find_last_of('.');
    return dot == std::string::npos ? outputFile : outputFile.substr(0, dot);
}

std::string VideoStreamFile(const std::string& outputFile)
{
    return OutputStem(outputFile) + "_vid.mpg";
}

std::string AudioStreamFile(const std::string& outputFile)
{
    return OutputStem(outputFile) + "_aud.mpg";
}

// The target type is not checked here: a number without a disc row is planned as MPEG-2 from 3 up
// and as MPEG-1 below that, so IsKnownTargetType has to be asked beforehand.
PswrightPlan MakePswrightPlan(const PswrightSettings& settings, const PswrightSourceFacts& source,
                              const std::string& sourceFile, const std::string& outputFile, double startTime,
                              double endTime)
{
    PswrightPlan plan;
    TranscodeJob& job = plan.encode;
    job.source = sourceFile;
    job.startTime = startTime;
    job.endTime = endTime;
    TranscodeVideoSettings& video = job.video;
    TranscodeAudioSettings& audio = job.audio;
    video.pixelFormat = MediaPixelFormat::Yuv420p;
    audio.encoder = "mp2";
    audio.channels = 2;
    job.audioFile = {"mp2", AudioStreamFile(outputFile), {}};

    MultiplexJob& join = plan.join;
    join.output.path = outputFile;

    if (const DiscStandard* disc = DiscFor(settings.targetType)) {
        video.encoder = disc->encoder;
        video.width = disc->width;
        video.height = disc->height;
        video.frameRate = disc->rate;
        video.gopSize = disc->gop;
        video.maxBFrames = 0;
        video.bitRate = disc->bitRate;
        video.rcMinRate = disc->minRate;
        video.rcMaxRate = disc->maxRate;
        video.rcBufferSize = disc->bufferBits;
        bool vcd = settings.targetType == kTargetVcdNtsc || settings.targetType == kTargetVcdPal;
        video.displayAspect = vcd ? MediaRational{4, 3} : TelevisionAspectFor(source.displayAspect);
        video.fitPicture = true;
        if (disc->scanOffsets) video.options.push_back({"scan_offset", "1"});
        video.fillWhenMissing = true;
        audio.sampleRate = disc->audioRate;
        audio.bitRate = 224000;
        audio.fillWhenMissing = true;
        job.videoFile = {disc->videoMuxer, VideoStreamFile(outputFile), {}};

        join.output.format = disc->systemMuxer;
        join.output.options.push_back({"packetsize", disc->packetSize});
        if (disc->muxRate) join.output.options.push_back({"muxrate", disc->muxRate});
        if (disc->preload) join.output.options.push_back({"preload", disc->preload});
        join.videoBufferSize = disc->bufferBits;
        join.videoMaxRate = disc->maxRate;
        join.videoBitRate = disc->bitRate;
    } else {
        bool mpeg2 = IsMpeg2Target(settings.targetType);
        video.encoder = mpeg2 ? "mpeg2video" : "mpeg1video";
        video.width = std::max(0, settings.outputWidth);
        video.height = std::max(0, settings.outputHeight);
        double fps = settings.outputFrameRate > 0 ? settings.outputFrameRate : source.frameRate;
        video.frameRate = MpegFrameRate(fps);
        // Half a second of pictures, rounded: 25 fps gives 13, 30000/1001 gives 15.
        video.gopSize = std::max(1, int(video.frameRate.Value() / 2 + 0.5));
        video.maxBFrames = 2;
        if (mpeg2) {
            video.displayAspect = TelevisionAspectFor(source.displayAspect);
            video.fitPicture = true;
        } else if (video.width > 0 && video.height > 0) {
            video.displayAspect = MediaRational{EvenSize(video.width), EvenSize(video.height)};
            video.fitPicture = true;
        }
        // With a quantiser the video bitrate, its ceiling and the join's two rate fields stay at
        // their defaults, as the resulting rate is not known beforehand.
        if (settings.variableBitrate) {
            video.quantiser = QualityToQuantiser(settings.quality);
            audio.bitRate = int64_t(AudioBitrateForQuality(settings.quality)) * 1000;
        } else {
            // The bitrate asked is also the ceiling, so the stream announces it.
            video.bitRate = int64_t(settings.videoBitrate > 0 ? settings.videoBitrate : 1150) * 1000;
            video.rcMaxRate = video.bitRate;
            video.rcBufferSize = kMpegBufferBits;
            audio.bitRate = int64_t(NearestMp2Bitrate(settings.audioBitrate > 0 ? settings.audioBitrate : 224)) * 1000;
            join.videoBitRate = video.bitRate;
            join.videoMaxRate = video.bitRate;
        }
        audio.sampleRate =
            source.audioSampleRate == 48000 || source.audioSampleRate == 32000 ? source.audioSampleRate : 44100;
        // The elementary-stream muxers bear the same names as the encoders, so one string serves
        // for both.
        job.videoFile = {video.encoder, VideoStreamFile(outputFile), {}};

        join.output.format = mpeg2 ? "vob" : "mpeg";
        join.videoBufferSize = kMpegBufferBits;
    }
    plan.multiplex = settings.multiplex;
    // Has to follow both branches, because videoFile.path is set in them. FFmpeg's mp3 demuxer
    // reads Layer II audio too. The join is filled in even when multiplex is false, so that flag
    // decides whether it counts.
    join.inputs = {{job.videoFile.path, "mpegvideo"}, {job.audioFile.path, "mp3"}};
    return plan;
}
