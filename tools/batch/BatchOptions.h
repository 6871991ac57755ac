// morvane-batch's command line: what it asks for, parsed without touching a component or a
// file, so a table test covers every form. Codec names and profile numbers are checked later,
// against the components' own lists.
// Threads: any thread (no state).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace batch {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;         // at least one file was not converted
constexpr int kExitUsage = 2;          // the command line does not fit
constexpr int kExitInterrupted = 130;  // Ctrl-C: the running jobs were stopped and discarded

enum class OutputKind { Avi, Mpeg1, Mpeg2, Vcd, Svcd, Dvd, Wmv };

struct BatchOptions {
    std::optional<OutputKind> format;
    bool pal = false;                   // --tv pal (the default is NTSC)
    std::optional<std::string> outDir;  // as given; "/" is added when it has none
    std::optional<std::string> settingsFile;
    std::optional<std::string> videoCodec;
    std::optional<std::string> audioCodec;
    std::optional<int> sizeIndex;  // position in the panels' size list
    std::optional<int> fpsIndex;   // position in the format's frame-rate list
    std::optional<int> profile;    // WMV predefined profile index
    std::optional<int> splitMBytes;
    int jobs = 0;  // 0: DefaultJobs()
    bool json = false;
    bool quiet = false;
    bool listCodecs = false;
    bool listProfiles = false;
    bool help = false;
    std::vector<std::string> files;
};

// Parses the arguments after the program name. False with `error` naming the option or value
// that does not fit.
bool ParseBatchCommandLine(const std::vector<std::string>& args, BatchOptions* options, std::string* error);

// Half the cores, at least 1.
int DefaultJobs();

bool IsDiscKind(OutputKind kind);
const char* KindName(OutputKind kind);

std::string UsageText();

}  // namespace batch
