// Independent readers of the files a conversion writes: ffprobe for streams, codecs, sizes,
// rates and durations, and the ffmpeg command line for a decode compared with the source
// (PSNR). Each runs as a child process with a fixed argument vector, never through a shell.
// Everything runs on the test's thread.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace media_tools {

struct ToolResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}

// Runs argv (argv[0] a path) with the test's environment; standard error goes to a file in
// `scratchDir` so that neither pipe can fill up while the other is read.
inline ToolResult Run(const std::vector<std::string>& argv, const std::string& scratchDir)
{
    ToolResult result;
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
        result.out = ReadAll(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    int errFd = open(errPath.c_str(), O_RDONLY);
    if (errFd >= 0) {
        result.err = ReadAll(errFd);
        close(errFd);
    }
    return result;
}

// Just enough JSON for ffprobe's answers: objects, arrays, strings, numbers kept as text.
struct Json {
    enum Kind { kNull, kScalar, kArray, kObject } kind = kNull;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const
    {
        static const Json none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    bool Has(const std::string& key) const { return members.count(key) != 0; }
    double Number() const { return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr); }
    long long Integer() const { return std::strtoll(text.c_str(), nullptr, 10); }

    static Json Parse(const std::string& s)
    {
        size_t at = 0;
        return Value(s, at);
    }

private:
    static void Skip(const std::string& s, size_t& at)
    {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    static std::string String(const std::string& s, size_t& at)
    {
        std::string out;
        for (++at; at < s.size() && s[at] != '"'; ++at) {
            if (s[at] == '\\' && at + 1 < s.size()) {
                char c = s[++at];
                if (c == 'u') {
                    at += 4;
                    out += '?';
                } else {
                    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                }
            } else {
                out += s[at];
            }
        }
        ++at;
        return out;
    }
    static Json Value(const std::string& s, size_t& at)
    {
        Json v;
        Skip(s, at);
        if (at >= s.size()) return v;
        if (s[at] == '{' || s[at] == '[') {
            bool object = s[at] == '{';
            v.kind = object ? kObject : kArray;
            ++at;
            for (;;) {
                Skip(s, at);
                if (at >= s.size()) return v;
                if (s[at] == '}' || s[at] == ']') {
                    ++at;
                    return v;
                }
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                if (object) {
                    std::string key = String(s, at);
                    Skip(s, at);
                    if (at < s.size() && s[at] == ':') ++at;
                    v.members[key] = Value(s, at);
                } else {
                    v.items.push_back(Value(s, at));
                }
            }
        }
        v.kind = kScalar;
        if (s[at] == '"') {
            v.text = String(s, at);
            return v;
        }
        size_t begin = at;
        while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ']' &&
               !std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
        v.text = s.substr(begin, at - begin);
        return v;
    }
};

// "30000/1001" -> 29.97...; 0 for "0/0" or an empty text.
inline double Rational(const std::string& text)
{
    size_t slash = text.find('/');
    if (slash == std::string::npos) return std::strtod(text.c_str(), nullptr);
    double num = std::strtod(text.substr(0, slash).c_str(), nullptr);
    double den = std::strtod(text.substr(slash + 1).c_str(), nullptr);
    return den == 0 ? 0.0 : num / den;
}

struct StreamFacts {
    bool present = false;
    std::string codec;   // codec_name
    std::string tag;     // codec_tag_string
    std::string pixFmt;  // video
    int width = 0, height = 0;
    double rate = 0.0;      // r_frame_rate of video
    double duration = 0.0;  // seconds (stream duration)
    long long frames = 0;   // nb_frames (video, counted)
    int sampleRate = 0, channels = 0;
};

struct FileFacts {
    bool readable = false;
    std::string format;  // format_name
    double duration = 0.0;
    StreamFacts video, audio;
};

// What ffprobe reads from `path`: the container, the first video and first audio stream,
// with the video frames counted.
inline FileFacts Probe(const std::string& ffprobe, const std::string& path, const std::string& scratchDir)
{
    FileFacts facts;
    ToolResult r = Run({ffprobe, "-v", "error", "-count_frames", "-show_format", "-show_streams", "-of", "json", path},
                       scratchDir);
    if (r.exitCode != 0) return facts;
    Json root = Json::Parse(r.out);
    facts.readable = true;
    facts.format = root["format"]["format_name"].text;
    facts.duration = root["format"]["duration"].Number();
    for (const Json& s : root["streams"].items) {
        const std::string type = s["codec_type"].text;
        StreamFacts* target = type == "video" ? &facts.video : type == "audio" ? &facts.audio : nullptr;
        if (!target || target->present) continue;
        target->present = true;
        target->codec = s["codec_name"].text;
        target->tag = s["codec_tag_string"].text;
        target->pixFmt = s["pix_fmt"].text;
        target->width = int(s["width"].Integer());
        target->height = int(s["height"].Integer());
        target->rate = Rational(s["r_frame_rate"].text);
        target->duration = s["duration"].Number();
        target->frames = s["nb_read_frames"].Integer();
        target->sampleRate = int(s["sample_rate"].Integer());
        target->channels = int(s["channels"].Integer());
    }
    // An AVI states no audio duration: the end of its last packet tells it.
    if (facts.audio.present) {
        ToolResult packets = Run({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                  "packet=pts_time,duration_time", "-of", "json", path},
                                 scratchDir);
        double end = 0.0;
        Json list = Json::Parse(packets.out);
        for (const Json& p : list["packets"].items)
            end = std::max(end, p["pts_time"].Number() + p["duration_time"].Number());
        facts.audio.duration = end;
    }
    return facts;
}

// Mean PSNR (dB, over all planes) of the output's pictures against the source's, the source's
// brought to the output's rate (each output picture paired with the source picture nearest its
// time, from time 0) and size, both as RGB24. +inf when identical; NaN when ffmpeg could not
// compare. With `flipOutput` the output is turned upside down first (a picture stored the
// wrong way up then compares well). `outputFilter` (filters ending in ",") goes first on the
// output's side: a crop to where the picture lies, its times put on its own grid.
inline double Psnr(const std::string& ffmpeg, const std::string& output, const std::string& source, int width,
                   int height, double fps, const std::string& scratchDir, bool flipOutput = false,
                   const std::string& outputFilter = "")
{
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6f", fps);
    std::string graph = "[0:v]" + outputFilter + std::string(flipOutput ? "vflip," : "") +
                        "format=rgb24[out];[1:v]fps=fps=" + rate +
                        ":start_time=0:round=near,scale=" + std::to_string(width) + ":" + std::to_string(height) +
                        ",format=rgb24[ref];[out][ref]psnr=shortest=1";
    std::vector<std::string> argv = {ffmpeg, "-hide_banner", "-nostdin", "-i", output, "-i", source};
    for (std::string a :
         {std::string("-filter_complex"), graph, std::string("-f"), std::string("null"), std::string("-")})
        argv.push_back(std::move(a));
    ToolResult r = Run(argv, scratchDir);
    size_t at = r.err.rfind("average:");
    if (r.exitCode != 0 || at == std::string::npos) return std::nan("");
    std::string value = r.err.substr(at + 8, r.err.find(' ', at) - at - 8);
    if (value == "inf") return std::numeric_limits<double>::infinity();
    return std::strtod(value.c_str(), nullptr);
}

}  // namespace media_tools
