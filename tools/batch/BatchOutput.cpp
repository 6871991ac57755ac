/*
 * Builds the text of the JSON events and of the terminal's progress lines, returning strings and
 * printing nothing. File names and messages in JSON pass through one escaping function, so a quote
 * or newline in a path can't end the string or the line early. Numbers share one fixed-point
 * formatter, and ClockText supplies the remaining time for both terminal lines.
 */
#include "BatchOutput.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace batch {

namespace {

// Numbers in the C form whatever the locale: JSON has no decimal comma.
std::string Fixed(double value, int digits)
{
    // NaN and infinity would come out as words, which JSON does not accept as numbers, so they
    // print as 0.
    if (!std::isfinite(value)) value = 0;
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr;
    return std::string(text, end);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned, so bytes of 0x80 and above (UTF-8 text) don't turn negative, fall under
    // the 0x20 test and get escaped.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string JsonStart(const std::string& file, const std::string& output)
{
    return "{\"event\":\"start\",\"file\":" + JsonString(file) + ",\"output\":" + JsonString(output) + "}";
}

std::string JsonProgress(const std::string& file, double percent, double fps, std::optional<double> eta)
{
    return "{\"event\":\"progress\",\"file\":" + JsonString(file) + ",\"percent\":" + Fixed(percent, 1) +
           ",\"fps\":" + Fixed(fps, 1) + ",\"eta\":" + (eta ? Fixed(*eta, 0) : std::string("null")) + "}";
}

std::string JsonDone(const std::string& file, const std::string& output, double seconds)
{
    return "{\"event\":\"done\",\"file\":" + JsonString(file) + ",\"output\":" + JsonString(output) +
           ",\"seconds\":" + Fixed(seconds, 1) + "}";
}

std::string JsonFailed(const std::string& file, const std::string& error)
{
    return "{\"event\":\"failed\",\"file\":" + JsonString(file) + ",\"error\":" + JsonString(error) + "}";
}

std::string ClockText(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return "--:--:--";
    // Rounded before it is split, so 59.6 gives 0:01:00 and never 0:00:60.
    const long long s = std::llround(*seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

std::string TerminalFileLine(const std::string& file, double percent, double fps, std::optional<double> eta,
                             size_t width)
{
    // With width 16, a 20-character name keeps its last 13 behind the dots. A width of 3 or less
    // has no room for them and leaves a long name whole.
    std::string name = BaseName(file);
    // Cut at the front: the end of a name (its numbers, its extension) tells files apart.
    if (width > 3 && name.size() > width) name = "..." + name.substr(name.size() - (width - 3));
    // Short names are padded so the figures line up from row to row.
    if (name.size() < width) name.append(width - name.size(), ' ');
    char rest[96];
    std::snprintf(rest, sizeof rest, " %6s%%  %6s fps  %s left", Fixed(percent, 1).c_str(), Fixed(fps, 1).c_str(),
                  ClockText(eta).c_str());
    return name + rest;
}

std::string TerminalTotalLine(int done, int failed, int total, double percent, std::optional<double> eta)
{
    std::string line = "Total: " + std::to_string(done) + " of " + std::to_string(total) + " done";
    if (failed > 0) line += ", " + std::to_string(failed) + " failed";
    line += "  " + Fixed(percent, 1) + "%  " + ClockText(eta) + " left";
    return line;
}

}  // namespace batch
