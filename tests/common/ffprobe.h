// Readers that are not ours, for judging what a conversion wrote: ffprobe's answers as typed
// values (streams, codecs, sizes, rates, durations, display aspect, packets), a full decode by
// the ffmpeg command line, and the paths of the other outside tools. Each runs through the
// process runner (an argument vector, never a shell, with a deadline). Called on the test's
// thread; nothing is shared.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/process.h"

namespace testkit {

// Where the outside tools are, as the build found them (a bare name when it did not: looked
// up on PATH when run).
extern const char* const kFfprobe;
extern const char* const kFfmpeg;
extern const char* const kGstDiscoverer;
extern const char* const kMediainfo;
extern const char* const kVcdimager;
extern const char* const kMplex;
extern const char* const kDvdauthor;

// "30000/1001" or "16:9" as a number; 0 for "0/0", "0:1" or an empty text.
double Rational(const std::string& text);

struct StreamInfo {
    bool present = false;
    int index = -1;
    std::string type;  // "video", "audio", ...
    std::string codec, tag, profile;
    std::string pixFmt, fieldOrder;        // video
    std::string sampleFmt, channelLayout;  // audio
    int width = 0, height = 0;
    double sampleAspect = 0;       // of a pixel; 0 when unmarked
    double displayAspect = NAN;    // width × pixel aspect / height, square pixels when unmarked
    double rate = 0, avgRate = 0;  // r_frame_rate, avg_frame_rate
    double duration = NAN, startTime = NAN;
    long long frames = 0;  // counted when asked (ProbeOptions::countFrames), else as the file states
    int sampleRate = 0, channels = 0;
    long long bitRate = 0;
    Json raw;  // every field ffprobe printed, for the rare one not typed here
};

struct MediaInfo {
    bool readable = false;  // ffprobe opened the file
    std::string error;      // what ffprobe said when it did not
    std::string format;     // format_name
    double duration = NAN, startTime = NAN;
    long long size = 0, bitRate = 0;
    std::vector<StreamInfo> streams;
    StreamInfo video, audio;  // the first of each kind (present: false when there is none)
    Json rawFormat;

    bool HasStreams() const { return readable && !streams.empty(); }
    // The first stream of `type`; nullptr when there is none.
    const StreamInfo* First(const std::string& type) const;
};

struct ProbeOptions {
    bool countFrames = false;  // decode the file to count its frames (slow on long files)
    std::string format{};      // read the file as this format ("mpegvideo", "mp3", ...)
};

MediaInfo Probe(const std::string& path, const ProbeOptions& options = {});

struct PacketInfo {
    int stream = -1;
    double pts = NAN, duration = 0;  // seconds
    long long dts = 0;               // in the stream's time base
    bool hasDts = false;
    long long size = 0;
    bool key = false;
};

// The packets of the streams `selector` picks ("v:0", "a:0"; empty: all), in file order.
std::vector<PacketInfo> Packets(const std::string& path, const std::string& selector = "");

// Earliest packet time and latest packet end, seconds; NaN for no packets.
struct Span {
    double start = NAN, end = NAN;
};
Span SpanOf(const std::vector<PacketInfo>& packets);

// One value a filter attached to a frame, as ffprobe reads a filter graph's output.
struct FrameTag {
    double time = NAN;  // seconds
    std::string value;  // empty when the frame carries no such tag
};

// The `tag` of every frame a filter graph (lavfi syntax) puts out, in order.
std::vector<FrameTag> FrameTags(const std::string& graph, const std::string& tag);

// What a full decode by the ffmpeg command line prints: nothing, for a sound file.
std::string DecodeErrors(const std::string& path);

}  // namespace testkit
