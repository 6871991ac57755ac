/*
 * Overlays command-line choices on a settings record and finds a compressor by full or partial
 * name. ApplyOptions touches only fields whose option was given, and works in order: the format
 * comes first because later options choose their target field by it. FindCodec changes no settings
 * and returns a position for the caller to use.
 */
#include "BatchSettings.h"

#include <algorithm>

namespace batch {

namespace {

std::string Lower(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

void ApplyOptions(const BatchOptions& options, ConverterSettings* settings)
{
    ConverterSettings& s = *settings;
    if (options.format) {
        switch (*options.format) {
            case OutputKind::Avi:
                s.Main.OutputFormat = 0;
                break;
            case OutputKind::Mpeg1:
            case OutputKind::Mpeg2:
                s.Main.OutputFormat = 1;
                s.Mpeg.MPEGType = *options.format == OutputKind::Mpeg1 ? 0 : 1;
                break;
            case OutputKind::Vcd:
            case OutputKind::Svcd:
            case OutputKind::Dvd:
                s.Main.OutputFormat = 2;
                s.Vcd.CDType = *options.format == OutputKind::Vcd ? 0 : *options.format == OutputKind::Svcd ? 1 : 2;
                // Written only when a disc format is named; otherwise the stored TV standard
                // stays, whatever the pal flag says.
                s.Vcd.TVType = options.pal ? 1 : 0;
                break;
            case OutputKind::Wmv:
                s.Main.OutputFormat = 3;
                break;
        }
    }
    if (options.outDir) {
        s.Main.OutputPath = *options.outDir;
        if (s.Main.OutputPath.back() != '/') s.Main.OutputPath += '/';
    }
    // Read after the switch, so it reflects a format just given. MPEG, disc and WMV all take their
    // size and rate from the Mpeg fields.
    const bool avi = s.Main.OutputFormat == 0;
    if (options.sizeIndex) (avi ? s.Avi.WidthHeightIndex : s.Mpeg.WidthHeightIndex) = *options.sizeIndex;
    if (options.fpsIndex) (avi ? s.Avi.FramerateIndex : s.Mpeg.FramerateIndex) = *options.fpsIndex;
    if (options.profile) {
        s.Wmv.ProfileType = 0;
        s.Wmv.ProfilesIndex = *options.profile;
    }
    if (options.splitMBytes) {
        s.Vcd.IsSplitSize = 1;
        (s.Vcd.CDType == 2 ? s.Vcd.SplitSizeDVD : s.Vcd.SplitSizeVCD) = *options.splitMBytes;
    }
}

int FindCodec(const std::vector<std::string>& names, const std::string& query, const char* what, std::string* error)
{
    const std::string wanted = Lower(query);
    // Full matches go first, so "mp3" finds "MP3" even when "MP3 Pro" is also listed. Of equal
    // names, the first wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (Lower(names[i]) == wanted) return static_cast<int>(i);
    std::vector<size_t> matches;
    // An empty query is contained in every name, so it is made to match none here.
    for (size_t i = 0; i < names.size(); ++i)
        if (!wanted.empty() && Lower(names[i]).find(wanted) != std::string::npos) matches.push_back(i);
    if (matches.size() == 1) return static_cast<int>(matches[0]);
    if (matches.empty()) {
        *error = std::string("no ") + what + " compressor is named like '" + query + "'; --list-codecs prints them";
    } else {
        *error = "'" + query + "' names several " + what + " compressors:";
        for (size_t i : matches) *error += (i == matches[0] ? " \"" : ", \"") + names[i] + "\"";
    }
    return -1;
}

}  // namespace batch
