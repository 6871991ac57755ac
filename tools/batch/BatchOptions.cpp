/*
 * Turns the argument list into a BatchOptions in two passes: a loop reads the arguments one by
 * one, then checks on the whole result refuse combinations that do not fit together. Size and
 * frame rate stay text during the loop and become table positions at the end, because the
 * frame-rate table depends on the format, which may come later on the line. Error messages list
 * the choices from the same tables the lookups search. The caller's options are written only on
 * success; on failure just the error text is set.
 */
#include "BatchOptions.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "settings/PanelRules.h"

namespace batch {

namespace {

struct KindEntry {
    const char* name;
    OutputKind kind;
};
// Names are in lower case because --format is lowered before it is compared with them; KindName
// reads the same rows in the other direction.
constexpr KindEntry kKinds[] = {
    {"avi", OutputKind::Avi},   {"mpeg1", OutputKind::Mpeg1}, {"mpeg2", OutputKind::Mpeg2}, {"vcd", OutputKind::Vcd},
    {"svcd", OutputKind::Svcd}, {"dvd", OutputKind::Dvd},     {"wmv", OutputKind::Wmv},
};

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool ParseInt(const std::string& text, int* value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    // from_chars skips no blanks and takes no plus sign, and the end check refuses trailing text,
    // so "12" fits while " 12", "+12", "12x" and a number too large for int fail.
    return ec == std::errc() && ptr == end && !text.empty();
}

// "352x288", "352X288" or "original".
std::optional<int> SizeIndexOf(const std::string& text)
{
    const std::string lower = Lower(text);
    if (lower == "original") return 0;
    // "352X288" has been lowered, so x is found at 3 and the halves "352" and "288" are parsed;
    // "352x288x2" fails because its second half is "288x2".
    const size_t x = lower.find('x');
    int width = 0, height = 0;
    if (x == std::string::npos || !ParseInt(lower.substr(0, x), &width) || !ParseInt(lower.substr(x + 1), &height))
        return std::nullopt;
    const auto& table = OutputSizeTable();
    // Position 0 stands for "original", answered above, so the search starts at 1.
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i].width == width && table[i].height == height) return static_cast<int>(i);
    return std::nullopt;
}

std::string SizesOffered()
{
    std::string list = "original";
    const auto& table = OutputSizeTable();
    for (size_t i = 1; i < table.size(); ++i)
        list += ", " + std::to_string(table[i].width) + "x" + std::to_string(table[i].height);
    return list;
}

// A rate as the list shows it ("29.97") or "original".
std::optional<int> RateIndexOf(const std::vector<OutputFrameRate>& table, const std::string& text)
{
    if (Lower(text) == "original") return 0;
    char* end = nullptr;
    const double fps = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "25fps" leaves end on the 'f' and is
    // refused. Empty text needs its own test, because there end already points at the terminator.
    if (text.empty() || *end != '\0') return std::nullopt;
    // Rates are compared as numbers, so "25" and "25.0" find the same row, while "29.9" does not
    // match a row of 29.97.
    for (size_t i = 1; i < table.size(); ++i)
        if (std::fabs(table[i].fps - fps) < 1e-9) return static_cast<int>(i);
    return std::nullopt;
}

std::string RatesOffered(const std::vector<OutputFrameRate>& table)
{
    std::string list = "original";
    for (size_t i = 1; i < table.size(); ++i) {
        std::string text = table[i].text;
        // Keeps the part of the row's text before its first space; without a space, find gives
        // npos and the text is kept whole.
        list += ", " + text.substr(0, text.find(' '));
    }
    return list;
}

const char* kDiscOnly = "vcd, svcd and dvd";

}  // namespace

bool IsDiscKind(OutputKind kind)
{
    return kind == OutputKind::Vcd || kind == OutputKind::Svcd || kind == OutputKind::Dvd;
}

const char* KindName(OutputKind kind)
{
    for (const KindEntry& e : kKinds)
        if (e.kind == kind) return e.name;
    return "";
}

int DefaultJobs()
{
    // The cores this process may run on (taskset, a container's share), not all the machine has.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // A result of 0 means the mask was filled in; otherwise the count comes from
    // hardware_concurrency, which may itself be 0 when the number is unknown.
    const int cores =
        sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : int(std::thread::hardware_concurrency());
    // Integer division: 8 cores give 4 jobs and 3 give 1; a count of 1 or 0 gives 0, which max
    // raises to 1.
    return std::max(1, cores / 2);
}

bool ParseBatchCommandLine(const std::vector<std::string>& args, BatchOptions* options, std::string* error)
{
    BatchOptions o;
    // tvText records that --tv was given at all: pal is false both for "--tv ntsc" and without the
    // option, and the format check below must tell these apart.
    std::optional<std::string> sizeText, fpsText, tvText;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as file names; after "--" so does everything
        // else, including names that begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" and "--name value" alike.
        std::optional<std::string> inlineValue;
        // Only long options are split, at the first '=', so "--out=a=b" has the value "a=b".
        // "-j=4" stays whole and ends as an unknown option, while "-j 4" works. Cutting arg lets
        // the comparisons and messages below use the bare name.
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto flag = [&](bool* target) {
            if (inlineValue) {
                *error = "option " + arg + " takes no value";
                return false;
            }
            *target = true;
            return true;
        };
        // An inline value wins, even an empty one as in "--settings=". Otherwise the next argument
        // is consumed by advancing the loop's own index, so the loop does not read it again as a
        // file or option. It is taken whatever it looks like: "--out --json" makes "--json" the
        // folder.
        auto value = [&](std::string* out) {
            if (inlineValue) {
                *out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = "option " + arg + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--json") {
            if (!flag(&o.json)) return false;
        } else if (arg == "--quiet") {
            if (!flag(&o.quiet)) return false;
        } else if (arg == "--list-codecs") {
            if (!flag(&o.listCodecs)) return false;
        } else if (arg == "--list-profiles") {
            if (!flag(&o.listProfiles)) return false;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(&o.help)) return false;
        } else if (arg == "--format") {
            if (!value(&v)) return false;
            // Drops the format of an earlier --format, so that a second one with an unknown name
            // is refused instead of passing with the old value.
            o.format.reset();
            for (const KindEntry& e : kKinds)
                if (Lower(v) == e.name) o.format = e.kind;
            if (!o.format) {
                *error = "unknown format '" + v + "' (avi, mpeg1, mpeg2, vcd, svcd, dvd or wmv)";
                return false;
            }
        } else if (arg == "--tv") {
            if (!value(&v)) return false;
            tvText = v;
            if (Lower(v) != "ntsc" && Lower(v) != "pal") {
                *error = "unknown TV standard '" + v + "' (ntsc or pal)";
                return false;
            }
            o.pal = Lower(v) == "pal";
        } else if (arg == "--out") {
            if (!value(&v)) return false;
            if (v.empty()) {
                *error = "option --out needs a folder";
                return false;
            }
            o.outDir = v;
        } else if (arg == "--settings") {
            if (!value(&v)) return false;
            o.settingsFile = v;
        } else if (arg == "--video-codec") {
            if (!value(&v)) return false;
            o.videoCodec = v;
        } else if (arg == "--audio-codec") {
            if (!value(&v)) return false;
            o.audioCodec = v;
        } else if (arg == "--size") {
            if (!value(&v)) return false;
            sizeText = v;
        } else if (arg == "--fps") {
            if (!value(&v)) return false;
            fpsText = v;
        } else if (arg == "--profile") {
            if (!value(&v)) return false;
            int n = 0;
            if (!ParseInt(v, &n) || n < 1) {
                *error = "--profile needs a profile number of 1 or more, not '" + v + "'";
                return false;
            }
            o.profile = n;
        } else if (arg == "--split") {
            if (!value(&v)) return false;
            int n = 0;
            if (!ParseInt(v, &n) || n < 1 || n > 4096) {
                *error = "--split needs a size in MBytes from 1 to 4096, not '" + v + "'";
                return false;
            }
            o.splitMBytes = n;
        } else if (arg == "--jobs" || arg == "-j") {
            if (!value(&v)) return false;
            int n = 0;
            // Refusing 0 here keeps jobs == 0 free to mean that the option was not given.
            if (!ParseInt(v, &n) || n < 1) {
                *error = "--jobs needs a number of 1 or more, not '" + v + "'";
                return false;
            }
            o.jobs = n;
        } else {
            *error = "unknown option '" + arg + "'";
            return false;
        }
    }

    // Tested after the whole line is read: an unknown option still fails beside --help, but a
    // missing format or file does not.
    if (o.help) {
        *options = std::move(o);
        return true;
    }
    const bool listing = o.listCodecs || o.listProfiles;
    if (!o.format && !listing) {
        *error = "--format is missing (avi, mpeg1, mpeg2, vcd, svcd, dvd or wmv)";
        return false;
    }
    if (o.files.empty() && !listing) {
        *error = "no files to convert";
        return false;
    }
    if (o.json && o.quiet) {
        *error = "--json and --quiet exclude each other";
        return false;
    }

    // Comparing an empty optional with a kind gives false, so without a format, which only a
    // listing allows, avi, mpeg and disc are all false and the checks under "if (kind)" are
    // skipped.
    const std::optional<OutputKind> kind = o.format;
    const bool avi = kind == OutputKind::Avi;
    const bool mpeg = kind == OutputKind::Mpeg1 || kind == OutputKind::Mpeg2;
    const bool disc = kind && IsDiscKind(*kind);
    if (kind) {
        // With both codec options present the message names the video one; the paired checks below
        // also name their first option.
        if ((o.videoCodec || o.audioCodec) && !avi) {
            *error = std::string(o.videoCodec ? "--video-codec" : "--audio-codec") + " applies to avi only";
            return false;
        }
        if ((sizeText || fpsText) && !avi && !mpeg) {
            *error = std::string(sizeText ? "--size" : "--fps") + " applies to avi, mpeg1 and mpeg2 only";
            return false;
        }
        if (o.profile && kind != OutputKind::Wmv) {
            *error = "--profile applies to wmv only";
            return false;
        }
        if ((o.splitMBytes || tvText) && !disc) {
            *error = std::string(o.splitMBytes ? "--split" : "--tv") + " applies to " + kDiscOnly + " only";
            return false;
        }
    }
    if (sizeText) {
        o.sizeIndex = SizeIndexOf(*sizeText);
        // Tests whether the optional is empty, not its number, since "original" is a valid
        // position 0.
        if (!o.sizeIndex) {
            *error = "unknown size '" + *sizeText + "' (" + SizesOffered() + ")";
            return false;
        }
    }
    if (fpsText) {
        // fpsIndex is a position in this format's own table, so it means nothing without the
        // format it was looked up for.
        const auto& table = avi ? AviFrameRateTable() : MpegFrameRateTable();
        o.fpsIndex = RateIndexOf(table, *fpsText);
        if (!o.fpsIndex) {
            *error = "unknown frame rate '" + *fpsText + "' (" + RatesOffered(table) + ")";
            return false;
        }
    }
    *options = std::move(o);
    return true;
}

// The format names are written out here and in the --format messages, so a new row in kKinds needs
// those texts changed too.
std::string UsageText()
{
    return "Usage: morvane-batch --format avi|mpeg1|mpeg2|vcd|svcd|dvd|wmv [options] FILE...\n"
           "Converts every FILE with the converter's own encoders, naming rules and settings.\n"
           "\n"
           "  --tv ntsc|pal            disc formats (default ntsc)\n"
           "  --out DIR                output folder (default: the program's OutputPath from\n"
           "                           param.ini, else $HOME/VIDEO_OUTPUT/)\n"
           "  --settings FILE          take every other setting from this param.ini\n"
           "                           (default: the program's own)\n"
           "  --video-codec NAME       AVI compressors by the names the AVI panel lists\n"
           "  --audio-codec NAME         (case-insensitive, a unique part of the name is enough)\n"
           "  --list-codecs            print the AVI compressors\n"
           "  --size WxH, --fps RATE   AVI and MPEG-1/2 (as the panels offer)\n"
           "  --profile N              WMV predefined profile index\n"
           "  --list-profiles          print the WMV profiles\n"
           "  --split MB               split disc output into clips of MB MBytes\n"
           "  --jobs N                 files converted at once (default: half the cores)\n"
           "  --json                   progress as JSON lines on standard output\n"
           "  --quiet                  no progress\n"
           "\n"
           "Exit status: 0 every file converted, 1 some file failed, 2 usage error,\n"
           "130 interrupted (running jobs stopped, their partial outputs removed).\n";
}

}  // namespace batch
