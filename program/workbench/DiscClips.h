// The clip rules of disc jobs: a disc job split every S MBytes becomes several clips, each an
// encoder job over its own time range of the source. Clip lengths are not measured: S MBytes
// last S × k seconds, with a fixed k per disc type. Pure functions. Threads: any thread.
#pragma once

// Target types of the MPEG encoder for discs: VCD NTSC 1, PAL 2; SVCD 4, 5; DVD 6, 7.
bool IsDvdTarget(int targetType);
// VCD and SVCD are multiplexed into one file; DVD output stays two elementary streams.
bool IsMultiplexedTarget(int targetType);

// Seconds of output per MByte: VCD 6.006, SVCD 3.079, DVD 1.25.
double SecondsPerMByte(int targetType);
// The split size in MBytes: VCD and SVCD share one setting, DVD has its own.
int SplitSizeOf(int targetType, int splitSizeVCD, int splitSizeDVD);

// Number of clips of a source of `duration` seconds: (duration ÷ k ÷ S + 1) cut toward zero,
// less a last clip that would start at the duration (an exact multiple of S × k), or 1 when
// splitting is off. A split size below 1 (only an edited param.ini holds one) splits nothing.
int DiscClipCount(double duration, bool splitting, int splitSize, double secondsPerMByte);

struct ClipRange {
    double start = 0;
    double end = 0;
};

// The range of clip `clip` (1-based) of `clipCount`: ((clip − 1) × S) × k to (clip × S) × k,
// the bracketed products whole numbers, the end cut at the duration. One clip covers the
// whole duration.
ClipRange DiscClipRange(int clip, int clipCount, double duration, int splitSize, double secondsPerMByte);

// Bitrates set on every clip of a split DVD job (kbit/s).
constexpr int kSplitDvdAudioBitrate = 224;
constexpr int kSplitDvdVideoBitrate = 6000;
