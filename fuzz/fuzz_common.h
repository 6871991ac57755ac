// What the fuzz targets share: a temporary folder of their own for the files a target must
// go through, and a check that aborts (so libFuzzer keeps the input) with a message.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// A folder made once per process under $TMPDIR (or /tmp), removed at exit.
inline const std::string& WorkDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            std::string command = "rm -rf '" + removeAtExit + "'";
            if (std::system(command.c_str()) != 0) {
            }
        });
        return pattern;
    }();
    return dir;
}

inline bool WriteFile(const std::string& path, std::string_view data)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path)
{
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition)                       \
    do {                                            \
        if (!(condition)) ::fuzz::Fail(#condition); \
    } while (0)

// Splits the input at its first `count` NUL bytes: the fields, then the rest.
inline std::string_view NextField(std::string_view& input)
{
    size_t nul = input.find('\0');
    std::string_view field = input.substr(0, nul);
    input.remove_prefix(nul == std::string_view::npos ? input.size() : nul + 1);
    return field;
}

}  // namespace fuzz
