/*
 * Runs ffprobe and ffmpeg as child processes and turns what they print into plain values. Probe,
 * Packets and FrameTags parse ffprobe's JSON whole and copy the fields out, so nothing returned
 * points into the parsed tree. Probe reports a failed run in its error text; Packets and FrameTags
 * give an empty list when no JSON came out. DecodeErrors hands back ffmpeg's own messages.
 */
#include "common/ffprobe.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#ifndef MORVANE_TOOL_FFPROBE
#define MORVANE_TOOL_FFPROBE "ffprobe"
#endif
#ifndef MORVANE_TOOL_FFMPEG
#define MORVANE_TOOL_FFMPEG "ffmpeg"
#endif
#ifndef MORVANE_TOOL_GST_DISCOVERER
#define MORVANE_TOOL_GST_DISCOVERER "gst-discoverer-1.0"
#endif
#ifndef MORVANE_TOOL_MEDIAINFO
#define MORVANE_TOOL_MEDIAINFO "mediainfo"
#endif
#ifndef MORVANE_TOOL_VCDIMAGER
#define MORVANE_TOOL_VCDIMAGER "vcdimager"
#endif
#ifndef MORVANE_TOOL_MPLEX
#define MORVANE_TOOL_MPLEX "mplex"
#endif
#ifndef MORVANE_TOOL_DVDAUTHOR
#define MORVANE_TOOL_DVDAUTHOR "dvdauthor"
#endif

namespace testkit {

const char* const kFfprobe = MORVANE_TOOL_FFPROBE;
const char* const kFfmpeg = MORVANE_TOOL_FFMPEG;
const char* const kGstDiscoverer = MORVANE_TOOL_GST_DISCOVERER;
const char* const kMediainfo = MORVANE_TOOL_MEDIAINFO;
const char* const kVcdimager = MORVANE_TOOL_VCDIMAGER;
const char* const kMplex = MORVANE_TOOL_MPLEX;
const char* const kDvdauthor = MORVANE_TOOL_DVDAUTHOR;

// Splits at the first slash or colon; strtod stops there by itself, so the numerator needs no
// substring. "30000/1001" gives about 29.97 and a plain "25" gives 25. A zero denominator gives 0
// instead of infinity or NaN.
double Rational(const std::string& text)
{
    const size_t split = text.find_first_of("/:");
    if (split == std::string::npos) return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    const double num = std::strtod(text.c_str(), nullptr);
    const double den = std::strtod(text.c_str() + split + 1, nullptr);
    return den == 0 ? 0.0 : num / den;
}

// The pointer leads into streams, so it holds only while that vector is neither changed nor
// destroyed.
const StreamInfo* MediaInfo::First(const std::string& type) const
{
    for (const StreamInfo& s : streams)
        if (s.type == type) return &s;
    return nullptr;
}

namespace {

// One reader serves video and audio: a field ffprobe left out reads as empty text, as 0 from
// Integer or as NaN from Number, so an unknown duration stays distinct from a zero one.
StreamInfo ReadStream(const Json& s, bool counted)
{
    StreamInfo info;
    info.present = true;
    info.index = int(s["index"].Integer());
    info.type = s["codec_type"].text;
    info.codec = s["codec_name"].text;
    info.tag = s["codec_tag_string"].text;
    info.profile = s["profile"].text;
    info.pixFmt = s["pix_fmt"].text;
    info.fieldOrder = s["field_order"].text;
    info.sampleFmt = s["sample_fmt"].text;
    info.channelLayout = s["channel_layout"].text;
    info.width = int(s["width"].Integer());
    info.height = int(s["height"].Integer());
    info.sampleAspect = Rational(s["sample_aspect_ratio"].text);
    // Without a height, as for audio, the aspect stays NaN and nothing is divided by zero. 720x576
    // with 16:15 pixels gives 720 * 1.0667 / 576, about 1.333.
    if (info.height > 0)
        info.displayAspect = info.width * (info.sampleAspect > 0 ? info.sampleAspect : 1.0) / info.height;
    info.rate = Rational(s["r_frame_rate"].text);
    info.avgRate = Rational(s["avg_frame_rate"].text);
    info.duration = s["duration"].Number();
    info.startTime = s["start_time"].Number();
    // ffprobe prints nb_read_frames only when run with -count_frames, so counted must match the
    // option Probe passed.
    info.frames = counted ? s["nb_read_frames"].Integer() : s["nb_frames"].Integer();
    info.sampleRate = int(s["sample_rate"].Integer());
    info.channels = int(s["channels"].Integer());
    info.bitRate = s["bit_rate"].Integer();
    info.raw = s;
    return info;
}

}  // namespace

MediaInfo Probe(const std::string& path, const ProbeOptions& options)
{
    Argv argv = {kFfprobe, "-v", "error", "-of", "json", "-show_format", "-show_streams"};
    if (options.countFrames) argv.push_back("-count_frames");
    if (!options.format.empty()) argv.insert(argv.end(), {"-f", options.format});
    argv.push_back(path);
    MediaInfo info;
    RunResult r = Run(argv);
    if (!r.Ok()) {
        info.error = r.Describe();
        return info;
    }
    const Json root = Json::Parse(r.out);
    info.readable = true;
    info.rawFormat = root["format"];
    info.format = info.rawFormat["format_name"].text;
    info.duration = info.rawFormat["duration"].Number();
    info.startTime = info.rawFormat["start_time"].Number();
    info.size = info.rawFormat["size"].Integer();
    info.bitRate = info.rawFormat["bit_rate"].Integer();
    for (const Json& s : root["streams"].items) {
        info.streams.push_back(ReadStream(s, options.countFrames));
        const StreamInfo& added = info.streams.back();
        if (added.type == "video" && !info.video.present) info.video = added;
        if (added.type == "audio" && !info.audio.present) info.audio = added;
    }
    return info;
}

std::vector<PacketInfo> Packets(const std::string& path, const std::string& selector)
{
    Argv argv = {kFfprobe, "-v", "error"};
    if (!selector.empty()) argv.insert(argv.end(), {"-select_streams", selector});
    argv.insert(argv.end(),
                {"-show_entries", "packet=stream_index,dts,pts_time,duration_time,size,flags", "-of", "json", path});
    std::vector<PacketInfo> packets;
    const Json root = Json::Parse(Run(argv).out);
    for (const Json& p : root["packets"].items) {
        PacketInfo packet;
        packet.stream = int(p["stream_index"].Integer());
        packet.pts = p["pts_time"].Number();
        const double duration = p["duration_time"].Number();
        // Keeps SpanOf's sums numeric: a packet of unknown length ends where it starts.
        packet.duration = std::isnan(duration) ? 0.0 : duration;
        // Tells a real dts of 0 from a missing one, which Integer also reads as 0.
        packet.hasDts = p["dts"].kind == Json::kNumber;
        packet.dts = p["dts"].Integer();
        packet.size = p["size"].Integer();
        packet.key = !p["flags"].text.empty() && p["flags"].text[0] == 'K';
        packets.push_back(packet);
    }
    return packets;
}

Span SpanOf(const std::vector<PacketInfo>& packets)
{
    Span span;
    // File order need not be display order (B-frames), so the extremes are searched for: starts 0,
    // 0.12 and 0.04, each 0.04 long, span 0 to 0.16.
    for (const PacketInfo& p : packets) {
        if (std::isnan(p.pts)) continue;
        // The first timed packet seeds both ends; std::min and std::max would keep a NaN given as
        // their first argument.
        span.start = std::isnan(span.start) ? p.pts : std::min(span.start, p.pts);
        span.end = std::isnan(span.end) ? p.pts + p.duration : std::max(span.end, p.pts + p.duration);
    }
    return span;
}

// The graph itself is ffprobe's input, opened through the lavfi device. A listed frame without the
// tag still gets an entry, with empty text.
std::vector<FrameTag> FrameTags(const std::string& graph, const std::string& tag)
{
    const Json root = Json::Parse(Run({kFfprobe, "-v", "error", "-f", "lavfi", graph, "-show_entries",
                                       "frame=pts_time:frame_tags=" + tag, "-of", "json"})
                                      .out);
    std::vector<FrameTag> tags;
    for (const Json& frame : root["frames"].items)
        tags.push_back({frame["pts_time"].Number(), frame["tags"][tag].text});
    return tags;
}

std::string DecodeErrors(const std::string& path)
{
    RunResult r = Run({kFfmpeg, "-v", "error", "-nostdin", "-i", path, "-f", "null", "-"}, {.mergeOutput = true});
    // A zero exit can still come with messages, so they are returned as they are; a failed run
    // gives non-empty text even if ffmpeg printed nothing.
    if (r.Ok()) return r.out;
    return "ffmpeg " + r.Describe() + (r.out.empty() ? "" : ": " + r.out);
}

}  // namespace testkit
