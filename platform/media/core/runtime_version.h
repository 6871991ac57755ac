// The media runtime's version, as its set-up tool records it in the machine hive
// (HKLM\SOFTWARE\Microsoft\DirectX, "Version"): the full version when the linked FFmpeg
// provides what the system needs, the older one otherwise.
// Threads: any thread.
#pragma once

#include <string>

struct MediaRuntimeCapabilities {
    bool asfDemuxer = false;
    bool wmvDecoders = false;  // wmv1, wmv2, wmv3
    bool wmaDecoders = false;  // wmav1, wmav2
    bool aviMuxer = false;
    bool mpegMuxers = false;  // mpeg (MPEG-1 system stream), vob (MPEG-2 program stream)
    bool asfMuxer = false;
    bool videoEncoder = false;  // at least one usable video compressor
    bool audioEncoder = false;  // at least one usable audio compressor
};

inline constexpr char kMediaRuntimeKey[] = "SOFTWARE\\Microsoft\\DirectX";
inline constexpr char kMediaRuntimeValue[] = "Version";
inline constexpr char kMediaRuntimeFull[] = "4.09.00.0904";
inline constexpr char kMediaRuntimeOld[] = "4.07.00.0700";

// kMediaRuntimeFull when every capability holds, else kMediaRuntimeOld.
std::string MediaRuntimeVersion(const MediaRuntimeCapabilities& caps);
// What the linked FFmpeg offers.
MediaRuntimeCapabilities ProbeMediaRuntime();
