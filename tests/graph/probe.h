// Decodes of the files the graph writes by the ffmpeg command line (pictures, samples, PSNR
// against the source), for comparing them with what went in; ffprobe's facts come from
// testkit::Probe. Everything runs on the test's thread and writes only into the test's
// directory.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ffprobe.h"

namespace probe {

using File = testkit::MediaInfo;

// The container, its first video and first audio stream (video frames counted).
inline File Probe(const std::string& path)
{
    return testkit::Probe(path, {.countFrames = true});
}

// Every picture of `path` decoded by the ffmpeg command line as `pixelFormat` at its own size,
// in decoding order.
inline std::vector<std::string> Pictures(const std::string& path, const std::string& pixelFormat, int width, int height,
                                         int bytesPerPixel, const std::string& scratchDir)
{
    std::string raw = scratchDir + "/pictures.raw";
    testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-y", "-i", path, "-an", "-pix_fmt", pixelFormat, "-f",
                  "rawvideo", raw});
    std::vector<std::string> pictures;
    FILE* file = std::fopen(raw.c_str(), "rb");
    if (!file) return pictures;
    std::string picture(size_t(width) * size_t(height) * size_t(bytesPerPixel), '\0');
    while (std::fread(picture.data(), 1, picture.size(), file) == picture.size()) pictures.push_back(picture);
    std::fclose(file);
    std::remove(raw.c_str());
    return pictures;
}

// How many samples per channel the first audio stream of `path` decodes to (as 16-bit PCM at
// its own rate and channel count); -1 when ffmpeg fails.
inline long long AudioSamples(const std::string& path, int channels, const std::string& scratchDir)
{
    std::string raw = scratchDir + "/samples.raw";
    testkit::RunResult r =
        testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-y", "-i", path, "-vn", "-f", "s16le", raw});
    if (r.exitCode != 0) return -1;
    struct stat st {};
    long long bytes = stat(raw.c_str(), &st) == 0 ? (long long)st.st_size : -1;
    std::remove(raw.c_str());
    return bytes < 0 ? -1 : bytes / (2 * channels);
}

// Mean PSNR (dB) of a file's pictures against the source's, both as RGB24 at the file's size,
// paired by their times from each one's first picture; `flip` turns the file's pictures upside
// down first. NaN when ffmpeg fails.
inline double Psnr(const std::string& path, const std::string& source, int width, int height,
                   const std::string& scratchDir, bool flip = false)
{
    std::string size = std::to_string(width) + ":" + std::to_string(height);
    std::string graph = "[0:v]setpts=PTS-STARTPTS," + std::string(flip ? "vflip," : "") +
                        "format=rgb24[a];[1:v]setpts=PTS-STARTPTS,scale=" + size + ",format=rgb24[b];[a][b]psnr";
    testkit::RunResult r = testkit::Run({testkit::kFfmpeg, "-hide_banner", "-nostdin", "-i", path, "-i", source,
                                         "-filter_complex", graph, "-f", "null", "-"});
    size_t at = r.err.rfind("average:");
    if (r.exitCode != 0 || at == std::string::npos) return std::nan("");
    std::string value = r.err.substr(at + 8, r.err.find(' ', at) - at - 8);
    return value == "inf" ? INFINITY : std::strtod(value.c_str(), nullptr);
}

}  // namespace probe
