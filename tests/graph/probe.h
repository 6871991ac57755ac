// Independent readers of the files the graph writes: ffprobe for the container and its
// streams, the ffmpeg command line for decoded pictures. Each runs as a child process with a
// fixed argument vector (never a shell), on the test's thread; standard error goes to a file
// in the test's directory so that no pipe fills while the other is read.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

#ifndef FFPROBE_PATH
#define FFPROBE_PATH "/usr/bin/ffprobe"
#endif
#ifndef FFMPEG_PATH
#define FFMPEG_PATH "/usr/bin/ffmpeg"
#endif

namespace probe {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFd(int fd)
{
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}

inline Result Run(const std::vector<std::string>& argv, const std::string& scratchDir)
{
    Result result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::string errPath = scratchDir + "/tool-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned == 0) {
        result.out = ReadFd(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    int errFd = open(errPath.c_str(), O_RDONLY);
    if (errFd >= 0) {
        result.err = ReadFd(errFd);
        close(errFd);
    }
    return result;
}

struct Stream {
    bool present = false;
    std::string codec, tag, pixFmt;
    int width = 0, height = 0;
    double rate = 0.0;     // r_frame_rate
    long long frames = 0;  // counted
    int sampleRate = 0, channels = 0;
    long long samples = 0;  // audio: counted from the packets' durations
};

struct File {
    bool readable = false;
    std::string format;
    double duration = 0.0;
    Stream video, audio;
};

inline double Rational(const std::string& text)
{
    size_t slash = text.find('/');
    if (slash == std::string::npos) return std::strtod(text.c_str(), nullptr);
    double den = std::strtod(text.c_str() + slash + 1, nullptr);
    return den == 0 ? 0.0 : std::strtod(text.c_str(), nullptr) / den;
}

// "key=value|key=value" lines, one per section.
inline std::vector<std::map<std::string, std::string>> Sections(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> sections;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> fields;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            size_t eq = part.find('=');
            if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
        }
        if (!fields.empty()) sections.push_back(std::move(fields));
    }
    return sections;
}

// The container, its first video and first audio stream (video frames counted).
inline File Probe(const std::string& path, const std::string& scratchDir)
{
    File f;
    Result r = Run({FFPROBE_PATH, "-v", "error", "-count_frames", "-show_entries",
                    "format=format_name,duration:stream=codec_type,codec_name,codec_tag_string,pix_fmt,width,height,"
                    "r_frame_rate,nb_read_frames,sample_rate,channels",
                    "-of", "compact=p=0", path},
                   scratchDir);
    if (r.exitCode != 0) return f;
    f.readable = true;
    for (const auto& s : Sections(r.out)) {
        auto get = [&](const char* key) {
            auto it = s.find(key);
            return it == s.end() ? std::string() : it->second;
        };
        if (s.count("format_name")) {
            f.format = get("format_name");
            f.duration = std::strtod(get("duration").c_str(), nullptr);
            continue;
        }
        Stream* target = get("codec_type") == "video" ? &f.video : get("codec_type") == "audio" ? &f.audio : nullptr;
        if (!target || target->present) continue;
        target->present = true;
        target->codec = get("codec_name");
        target->tag = get("codec_tag_string");
        target->pixFmt = get("pix_fmt");
        target->width = std::atoi(get("width").c_str());
        target->height = std::atoi(get("height").c_str());
        target->rate = Rational(get("r_frame_rate"));
        target->frames = std::atoll(get("nb_read_frames").c_str());
        target->sampleRate = std::atoi(get("sample_rate").c_str());
        target->channels = std::atoi(get("channels").c_str());
    }
    return f;
}

// Every picture of `path` decoded by the ffmpeg command line as `pixelFormat` at its own size,
// in decoding order.
inline std::vector<std::string> Pictures(const std::string& path, const std::string& pixelFormat, int width, int height,
                                         int bytesPerPixel, const std::string& scratchDir)
{
    std::string raw = scratchDir + "/pictures.raw";
    Run({FFMPEG_PATH, "-v", "error", "-nostdin", "-y", "-i", path, "-an", "-pix_fmt", pixelFormat, "-f", "rawvideo",
         raw},
        scratchDir);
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
    Result r = Run({FFMPEG_PATH, "-v", "error", "-nostdin", "-y", "-i", path, "-vn", "-f", "s16le", raw}, scratchDir);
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
    Result r = Run({FFMPEG_PATH, "-hide_banner", "-nostdin", "-i", path, "-i", source, "-filter_complex", graph, "-f",
                    "null", "-"},
                   scratchDir);
    size_t at = r.err.rfind("average:");
    if (r.exitCode != 0 || at == std::string::npos) return std::nan("");
    std::string value = r.err.substr(at + 8, r.err.find(' ', at) - at - 8);
    return value == "inf" ? INFINITY : std::strtod(value.c_str(), nullptr);
}

}  // namespace probe
