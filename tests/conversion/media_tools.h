// What the conversion tests read of an output through readers that are not ours: ffprobe's
// facts, and a decode by the ffmpeg command line compared with the source (PSNR). Everything
// runs on the test's thread.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/ffprobe.h"

namespace media_tools {

using FileFacts = testkit::MediaInfo;
using StreamFacts = testkit::StreamInfo;

// The container, its first video and first audio stream, with the video frames counted. An
// AVI states no audio duration: the end of the audio's last packet stands for it.
inline FileFacts Probe(const std::string& path)
{
    FileFacts facts = testkit::Probe(path, {.countFrames = true});
    if (facts.audio.present) facts.audio.duration = testkit::SpanOf(testkit::Packets(path, "a:0")).end;
    return facts;
}

// Mean PSNR (dB, over all planes) of the output's pictures against the source's, the source's
// brought to the output's rate (each output picture paired with the source picture nearest its
// time, from time 0) and size, both as RGB24. +inf when identical; NaN when ffmpeg could not
// compare. With `flipOutput` the output is turned upside down first (a picture stored the
// wrong way up then compares well). `outputFilter` (filters ending in ",") goes first on the
// output's side: a crop to where the picture lies, its times put on its own grid.
inline double Psnr(const std::string& output, const std::string& source, int width, int height, double fps,
                   bool flipOutput = false, const std::string& outputFilter = "")
{
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6f", fps);
    std::string graph = "[0:v]" + outputFilter + std::string(flipOutput ? "vflip," : "") +
                        "format=rgb24[out];[1:v]fps=fps=" + rate +
                        ":start_time=0:round=near,scale=" + std::to_string(width) + ":" + std::to_string(height) +
                        ",format=rgb24[ref];[out][ref]psnr=shortest=1";
    std::vector<std::string> argv = {testkit::kFfmpeg, "-hide_banner", "-nostdin", "-i", output, "-i", source};
    for (std::string a :
         {std::string("-filter_complex"), graph, std::string("-f"), std::string("null"), std::string("-")})
        argv.push_back(std::move(a));
    testkit::RunResult r = testkit::Run(argv);
    size_t at = r.err.rfind("average:");
    if (r.exitCode != 0 || at == std::string::npos) return std::nan("");
    std::string value = r.err.substr(at + 8, r.err.find(' ', at) - at - 8);
    if (value == "inf") return std::numeric_limits<double>::infinity();
    return std::strtod(value.c_str(), nullptr);
}

}  // namespace media_tools
