// What morvane-batch prints: the JSON lines of --json and the lines of the terminal display.
// Pure functions over values, so a table test pins every form.
// Threads: any thread (no state).
#pragma once

#include <optional>
#include <string>

namespace batch {

// A JSON string literal, quotes included: quote, backslash and control characters escaped.
std::string JsonString(const std::string& text);

std::string JsonStart(const std::string& file, const std::string& output);
// `eta` in seconds; an unknown one (no progress yet) is null.
std::string JsonProgress(const std::string& file, double percent, double fps, std::optional<double> eta);
std::string JsonDone(const std::string& file, const std::string& output, double seconds);
std::string JsonFailed(const std::string& file, const std::string& error);

// "1:02:05" (hours not limited), "--:--:--" when unknown.
std::string ClockText(std::optional<double> seconds);

// One running file: "holiday.wmv   42.3%   87.1 fps   0:01:12 left", the name cut to `width`.
std::string TerminalFileLine(const std::string& file, double percent, double fps, std::optional<double> eta,
                             size_t width);
// "Total: 3 of 8 done, 1 failed   37.5%   0:05:10 left".
std::string TerminalTotalLine(int done, int failed, int total, double percent, std::optional<double> eta);

}  // namespace batch
