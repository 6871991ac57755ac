// Independent readers and checkers the Pswright tests run: a child process started with a
// fixed argument vector (never through a shell), its output captured, and a small JSON reader
// for ffprobe's answers. Everything runs on the test's thread.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs external programs and turns their text into values a test can compare. FfprobeView builds
// an argument vector, RunTool starts the child and collects its output, and Json parses that text
// into a tree from which the format and streams are copied. RateValue and LinesWith take apart
// strings from such output. Failure is reported in the result, through an exit code of -1 or a
// false ok, so callers check that before they read the rest.
extern char** environ;

struct ToolResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs `argv` (argv[0] a path) with the test's environment plus `extraEnv` ("NAME=value").
inline ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {})
{
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to the same pipe, so messages and normal output arrive in the order they
    // were written.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // A tool that reads standard input gets end of file at once instead of waiting for the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The strings are all stored before any pointer to them is taken: a growing vector moves its
    // elements, and pointers taken earlier would dangle.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.push_back(*e);
    for (const std::string& e : extraEnv) envText.push_back(e);
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes the path as it is, without searching PATH, and returns an error number
    // instead of setting errno.
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading, or the loop below would
    // never see end of file.
    close(fds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
        int status = 0;
        // Waiting comes after the pipe is drained. A child with more output than the pipe holds
        // would block on writing, and neither side would go on.
        waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, the same as one that could not be started.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    return result;
}

// A JSON value: objects, arrays, strings, numbers (kept as their text), true/false/null.
struct Json {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    std::string text;  // String, Number; "true"/"false" for Bool
    std::vector<Json> items;
    std::map<std::string, Json> members;

    // A missing key gives a shared null value, so lookups can be chained: the text is then empty
    // and the numbers are 0.
    const Json& operator[](const std::string& key) const
    {
        static const Json none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    bool Has(const std::string& key) const { return members.count(key) != 0; }
    // Works on the text whatever the kind, so a number that ffprobe writes as a quoted string
    // converts too.
    double Number() const { return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr); }
    long long Integer() const { return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10); }

    static Json Parse(const std::string& source)
    {
        // The position is passed by reference through the whole descent; each step leaves it just
        // behind what it consumed. Text after the first value is ignored.
        size_t at = 0;
        return ParseValue(source, at);
    }

private:
    static void Skip(const std::string& s, size_t& at)
    {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    // Expects the position on the opening quote and leaves it behind the closing one.
    static std::string ParseString(const std::string& s, size_t& at)
    {
        std::string out;
        ++at;  // opening quote
        while (at < s.size() && s[at] != '"') {
            if (s[at] == '\\' && at + 1 < s.size()) {
                char c = s[++at];
                if (c == 'n')
                    out += '\n';
                else if (c == 't')
                    out += '\t';
                else if (c == 'u')
                    at += 4, out += '?';
                else
                    out += c;
            } else {
                out += s[at];
            }
            ++at;
        }
        ++at;  // closing quote
        return out;
    }
    static Json ParseValue(const std::string& s, size_t& at)
    {
        Json v;
        Skip(s, at);
        if (at >= s.size()) return v;
        char c = s[at];
        if (c == '{') {
            v.kind = kObject;
            ++at;
            // Separators are skipped if present but not demanded, so a comma before the closing
            // brace does no harm, and text that ends early ends the loop.
            for (;;) {
                Skip(s, at);
                if (at >= s.size() || s[at] == '}') break;
                std::string key = ParseString(s, at);
                Skip(s, at);
                ++at;  // colon
                v.members[key] = ParseValue(s, at);
                Skip(s, at);
                if (at < s.size() && s[at] == ',') ++at;
            }
            ++at;
        } else if (c == '[') {
            v.kind = kArray;
            ++at;
            for (;;) {
                Skip(s, at);
                if (at >= s.size() || s[at] == ']') break;
                v.items.push_back(ParseValue(s, at));
                Skip(s, at);
                if (at < s.size() && s[at] == ',') ++at;
            }
            ++at;
        } else if (c == '"') {
            v.kind = kString;
            v.text = ParseString(s, at);
        } else {
            size_t start = at;
            while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ']' &&
                   !std::isspace(static_cast<unsigned char>(s[at])))
                ++at;
            v.text = s.substr(start, at - start);
            // A bare word other than null, true and false counts as a number; its text is not
            // checked.
            v.kind = v.text == "null" ? kNull : (v.text == "true" || v.text == "false") ? kBool : kNumber;
        }
        return v;
    }
};

// ffprobe's view of a file: its format and streams (with counted frames when asked).
struct ProbeView {
    bool ok = false;
    Json format;
    std::vector<Json> streams;

    // The pointer refers into this view's own list, so the view must outlive it. The first stream
    // of the type wins, and nullptr means there is none.
    const Json* StreamOf(const std::string& type) const
    {
        for (const Json& s : streams)
            if (s["codec_type"].text == type) return &s;
        return nullptr;
    }
};

inline ProbeView FfprobeView(const std::string& path, bool countFrames = false, const std::string& format = "")
{
    std::vector<std::string> argv = {FFPROBE_PATH, "-v", "error", "-of", "json", "-show_format", "-show_streams"};
    // Counting makes ffprobe read and decode the whole file, so it is done on request.
    if (countFrames) argv.push_back("-count_frames");
    // Names the demuxer instead of letting ffprobe detect it from the file.
    if (!format.empty()) {
        argv.push_back("-f");
        argv.push_back(format);
    }
    argv.push_back(path);
    ToolResult r = RunTool(argv);
    ProbeView view;
    if (r.exitCode != 0) return view;
    // Messages share the output with the JSON, so whatever precedes the first brace is cut off.
    Json root = Json::Parse(r.output.substr(r.output.find('{')));
    view.format = root["format"];
    view.streams = root["streams"].items;
    view.ok = !view.streams.empty();
    return view;
}

// "30000/1001" as a number.
inline double RateValue(const std::string& rate)
{
    // Text without a slash is read as a plain number, and a zero denominator, as in "0/0", gives
    // 0.
    size_t slash = rate.find('/');
    if (slash == std::string::npos) return std::strtod(rate.c_str(), nullptr);
    double den = std::strtod(rate.c_str() + slash + 1, nullptr);
    return den != 0 ? std::strtod(rate.c_str(), nullptr) / den : 0.0;
}

// The lines of `text` that contain `marker`.
inline std::vector<std::string> LinesWith(const std::string& text, const std::string& marker)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts; the next start then lies past the end and
        // stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(marker) != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
