// What readers that are not ours make of an output: ffprobe, GStreamer's discoverer and
// mediainfo for the durations, a full decode by the ffmpeg command line, the display aspect,
// where the last picture ends, the times of the flash and beep markers, PSNR against the
// source. Each reader runs as a child process with an argument vector (never a shell) and
// writes only into the test's directory. Everything runs on the test's thread.
//
// ExpectFaithful runs every check on one output; a case of any format is its conversion
// followed by one call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/media_tools.h"
#include "fidelity/sources.h"

namespace fidelity {

using testkit::Json;
using testkit::RunResult;

// ---- Durations ------------------------------------------------------------------------

struct Durations {
    double ffprobe = NAN;    // the container's duration
    double gst = NAN;        // gst-discoverer-1.0's "Duration:"
    double mediainfo = NAN;  // mediainfo's General duration
    double mediainfoVideo = NAN, mediainfoAudio = NAN;
};

// "0:00:04.284081632" -> 4.284...; NaN when absent.
inline double GstClockTime(const std::string& text)
{
    size_t at = text.find("Duration: ");
    if (at == std::string::npos) return NAN;
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(text.c_str() + at + 10, "%d:%d:%lf", &h, &m, &s) != 3) return NAN;
    return h * 3600.0 + m * 60.0 + s;
}

inline Durations ReadDurations(const std::string& path, const std::string& dir)
{
    Durations d;
    d.ffprobe = testkit::Probe(path).duration;
    // The discoverer keeps its plugin registry under the test's directory, not the user's.
    RunResult gst =
        testkit::Run({testkit::kGstDiscoverer, path}, {.env = {"GST_REGISTRY=" + dir + "/gst-registry.bin"}});
    if (gst.exitCode == 0) d.gst = GstClockTime(gst.out);
    RunResult info = testkit::Run({testkit::kMediainfo, "--Output=JSON", path});
    if (info.exitCode == 0) {
        Json root = Json::Parse(info.out);
        for (const Json& track : root["media"]["track"].items) {
            const std::string type = track["@type"].text;
            double seconds = track["Duration"].Number();
            if (type == "General") d.mediainfo = seconds;
            if (type == "Video" && std::isnan(d.mediainfoVideo)) d.mediainfoVideo = seconds;
            if (type == "Audio" && std::isnan(d.mediainfoAudio)) d.mediainfoAudio = seconds;
        }
    }
    return d;
}

inline std::ostream& operator<<(std::ostream& os, const Durations& d)
{
    return os << "ffprobe " << d.ffprobe << " s, gst " << d.gst << " s, mediainfo " << d.mediainfo << " s (video "
              << d.mediainfoVideo << ", audio " << d.mediainfoAudio << ")";
}

// ---- Decode, shape, ends --------------------------------------------------------------

struct Shape {
    int width = 0, height = 0;
    double displayAspect = NAN;           // ffprobe: width × pixel aspect / height
    double mediainfoDisplayAspect = NAN;  // mediainfo's DisplayAspectRatio
};

inline Shape ReadShape(const std::string& path, const std::string& /*dir*/)
{
    Shape s;
    const testkit::StreamInfo video = testkit::Probe(path).video;
    s.width = video.width;
    s.height = video.height;
    s.displayAspect = video.displayAspect;  // square pixels where none is marked
    RunResult info = testkit::Run({testkit::kMediainfo, "--Output=JSON", path});
    const Json infoRoot = Json::Parse(info.out);
    for (const Json& track : infoRoot["media"]["track"].items)
        if (track["@type"].text == "Video") {
            s.mediainfoDisplayAspect = track["DisplayAspectRatio"].Number();
            break;
        }
    return s;
}

// First timestamp of the file and end of its streams' last packets, seconds, as ffprobe reads
// the packets.
struct StreamSpan {
    double start = NAN, end = NAN;
};

inline StreamSpan ReadSpan(const std::string& path, const char* stream, const std::string& /*dir*/)
{
    const testkit::Span span = testkit::SpanOf(testkit::Packets(path, stream));
    return {span.start, span.end};
}

// The file's start as ffprobe reads it (its earliest stream), seconds; 0 when it tells none.
inline double FileStart(const std::string& path, const std::string& /*dir*/)
{
    const double start = testkit::Probe(path).startTime;
    return std::isfinite(start) ? start : 0.0;
}

// ---- Markers --------------------------------------------------------------------------

struct Markers {
    std::vector<double> flashes;  // times of the first bright picture of each flash
    std::vector<double> beeps;    // onset times of each beep
};

// A path as a filter option's value: quoted, with the few characters that end a quote refused.
inline std::string FilterPath(const std::string& path)
{
    return path.find_first_of("'\\") == std::string::npos ? "'" + path + "'" : std::string();
}

// Times (seconds, in the file's own time line) where a value read per frame by a filter first
// rises above `threshold` after having been below it.
inline std::vector<double> Onsets(const std::string& graph, const std::string& tag, double threshold,
                                  const std::string& /*dir*/)
{
    std::vector<double> onsets;
    bool above = false;
    for (const testkit::FrameTag& frame : testkit::FrameTags(graph, tag)) {
        if (frame.value.empty()) continue;
        // Silence reads as -inf dB.
        double v = frame.value.find("inf") != std::string::npos ? -INFINITY : std::strtod(frame.value.c_str(), nullptr);
        if (v > threshold && !above) onsets.push_back(frame.time);
        above = v > threshold;
    }
    return onsets;
}

// `pictureFilter` (ending in ","): where the picture lies, in a frame with bars.
inline Markers ReadMarkers(const std::string& path, const std::string& dir, const std::string& pictureFilter = "")
{
    Markers m;
    std::string quoted = FilterPath(path);
    if (quoted.empty()) return m;
    // A flash is a white picture: its mean luma is far above the test pattern's.
    m.flashes = Onsets("movie=" + quoted + "," + pictureFilter + "signalstats", "lavfi.signalstats.YAVG", 200, dir);
    // A beep is loud against silence; 64-sample chunks place its onset within 1.5 ms.
    m.beeps = Onsets("amovie=" + quoted + ",asetnsamples=n=64:p=0,astats=metadata=1:reset=1",
                     "lavfi.astats.Overall.Peak_level", -20, dir);
    return m;
}

// Beep minus flash for each flash, paired with the beep nearest it; NaN where none is within
// half a marker period.
inline std::vector<double> MarkerOffsets(const Markers& m)
{
    std::vector<double> offsets;
    for (double flash : m.flashes) {
        double best = NAN;
        for (double beep : m.beeps)
            if (std::fabs(beep - flash) < kMarkerPeriod / 2 &&
                (std::isnan(best) || std::fabs(beep - flash) < std::fabs(best)))
                best = beep - flash;
        offsets.push_back(best);
    }
    return offsets;
}

// ---- Everything at once ---------------------------------------------------------------

struct Expectations {
    double minPsnr = 30.0;  // dB against the source; +inf: identical pictures
    // Uncompressed outputs: at least what the ffmpeg command line scores when it writes the
    // same format with these output options (e.g. "-c:v", "rawvideo", "-pix_fmt", "bgr24").
    std::vector<std::string> ffmpegOwn;
    // The output's picture size where it is not the source's (a chosen size); the display
    // aspect is the source's either way.
    int width = 0, height = 0;
    double fps = 0;       // the output's rate where it is not the source's
    bool markers = true;  // the A/V offset of the markers, within one frame
    bool lastPicture = true;
    bool aspect = true;
    // Where the source's picture lies in an output that letterboxes or pillarboxes it (width
    // 0: the whole frame); the frame is then shown at `frameAspect` and the picture inside it
    // keeps the source's shape. The pictures are compared there.
    int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
    double frameAspect = 0;
    // How far the readers' display aspect may be from the one expected: MPEG-1 marks it from a
    // table of pixel shapes that readers do not agree on (mediainfo reads VCD's 4:3 as 1.304).
    double aspectTolerance = 0.01;
    // MPEG elementary streams carry no times: their pictures start with their sound, so where
    // the last picture ends is compared from each file's start, not from its first picture.
    bool endFromFileStart = false;
};

// What ExpectFaithful measured, for a case to print or to check further.
struct Figures {
    Durations durations;
    Shape shape;
    StreamSpan video, sourceVideo;
    std::vector<double> offsets;
    double psnr = NAN;
    double ffmpegOwnPsnr = NAN;  // with Expectations::ffmpegOwn
};

inline std::ostream& operator<<(std::ostream& os, const Figures& f)
{
    os << f.durations << "; " << f.shape.width << "x" << f.shape.height << " aspect " << f.shape.displayAspect
       << " (mediainfo " << f.shape.mediainfoDisplayAspect << "); pictures span " << f.video.end - f.video.start
       << " s (source " << f.sourceVideo.end - f.sourceVideo.start << " s); PSNR " << f.psnr << " dB";
    if (!std::isnan(f.ffmpegOwnPsnr)) os << " (ffmpeg's own " << f.ffmpegOwnPsnr << " dB)";
    os << "; marker offsets";
    for (double o : f.offsets) os << " " << o * 1000 << " ms";
    return os;
}

// Every check of one output against its source: the three readers agree on the duration
// within 0.1 s, a full decode prints nothing, the display aspect is the source's, the last
// picture ends within one frame of the source's, the markers' A/V offset is within one frame,
// and the pictures score at least `e.minPsnr` against the source.
inline Figures ExpectFaithful(const std::string& output, const std::string& sourcePath, const Source& source,
                              const Expectations& e, const std::string& dir)
{
    Figures f;
    const double fps = e.fps > 0 ? e.fps : source.fps;
    const double frame = 1.0 / fps;

    f.durations = ReadDurations(output, dir);
    EXPECT_NEAR(f.durations.gst, f.durations.ffprobe, 0.1) << f.durations;
    EXPECT_NEAR(f.durations.mediainfo, f.durations.ffprobe, 0.1) << f.durations;
    EXPECT_EQ(testkit::DecodeErrors(output), "");

    f.shape = ReadShape(output, dir);
    const int width = e.width ? e.width : source.width, height = e.height ? e.height : source.height;
    EXPECT_EQ(f.shape.width, width);
    EXPECT_EQ(f.shape.height, height);
    const bool boxed = e.pictureWidth > 0;
    if (e.aspect) {
        const double marked = boxed ? e.frameAspect : source.DisplayAspect();
        EXPECT_NEAR(f.shape.displayAspect, marked, e.aspectTolerance) << "ffprobe";
        EXPECT_NEAR(f.shape.mediainfoDisplayAspect, marked, e.aspectTolerance) << "mediainfo";
        if (boxed) {  // the picture inside the bars: the source's shape
            EXPECT_NEAR(f.shape.displayAspect * e.pictureWidth / width * height / e.pictureHeight,
                        source.DisplayAspect(), e.aspectTolerance + 0.01)
                << "picture inside the bars";
        }
    }

    // Pictures are compared from each file's first one: containers place the first picture
    // where they like (ASF behind its audio's priming, MPEG after a preroll).
    f.video = ReadSpan(output, "v:0", dir);
    if (e.lastPicture) {
        f.sourceVideo = ReadSpan(sourcePath, "v:0", dir);
        if (e.endFromFileStart)
            EXPECT_NEAR(f.video.end - FileStart(output, dir), f.sourceVideo.end - FileStart(sourcePath, dir),
                        frame + 1e-3)
                << "last picture, from the file's start";
        else
            EXPECT_NEAR(f.video.end - f.video.start, f.sourceVideo.end - f.sourceVideo.start, frame + 1e-3)
                << "last picture, from the first";
    }

    std::string crop;
    if (boxed)
        crop = "crop=" + std::to_string(e.pictureWidth) + ":" + std::to_string(e.pictureHeight) + ":" +
               std::to_string(e.pictureX) + ":" + std::to_string(e.pictureY) + ",";
    if (e.markers) {
        Markers m = ReadMarkers(output, dir, crop);
        // One at every whole period from the first on, before the end.
        EXPECT_EQ(m.flashes.size(), size_t(std::ceil(source.seconds / kMarkerPeriod) - 1)) << "flashes";
        f.offsets = MarkerOffsets(m);
        for (double o : f.offsets) EXPECT_LE(std::fabs(o), frame) << "A/V offset of a marker, s";
    }

    // The output's pictures on its own grid first (ASF keeps times in milliseconds, which
    // would pair a picture with the reference before it), then where the picture lies.
    char snap[64];
    std::snprintf(snap, sizeof snap, "fps=fps=%.6f:round=near,", fps);
    std::string outputFilter = snap + crop;
    const int compareWidth = boxed ? e.pictureWidth : width, compareHeight = boxed ? e.pictureHeight : height;
    f.psnr = media_tools::Psnr(output, sourcePath, compareWidth, compareHeight, fps, false, outputFilter);
    if (!e.ffmpegOwn.empty()) {
        std::string own = dir + "/ffmpeg-own" + output.substr(output.rfind('.'));
        std::vector<std::string> argv = {testkit::kFfmpeg, "-v", "error", "-nostdin", "-y", "-i", sourcePath};
        argv.insert(argv.end(), e.ffmpegOwn.begin(), e.ffmpegOwn.end());
        if (e.width) argv.insert(argv.end(), {"-s", std::to_string(width) + "x" + std::to_string(height)});
        argv.push_back(own);
        EXPECT_EQ(testkit::Run(argv).exitCode, 0) << "ffmpeg's own output";
        f.ffmpegOwnPsnr = media_tools::Psnr(own, sourcePath, compareWidth, compareHeight, fps, false, outputFilter);
        EXPECT_GE(f.psnr, f.ffmpegOwnPsnr - 0.01) << "ffmpeg's own scores " << f.ffmpegOwnPsnr;
    } else if (std::isinf(e.minPsnr))
        EXPECT_TRUE(std::isinf(f.psnr)) << f.psnr;
    else
        EXPECT_GE(f.psnr, e.minPsnr);
    return f;
}

}  // namespace fidelity
