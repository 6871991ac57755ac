/*
 * Holds the fixed tables and the choices behind the settings panels, as functions that touch no
 * window and no stored setting. The size and frame rate tables serve both to fill a list and to
 * translate a position in it back into numbers, so their order is part of the meaning of a stored
 * index. The other functions pick default compressors, map disc choices to frame sizes and target
 * types, convert between profile indexes and list positions, and build display texts.
 */
#include "settings/PanelRules.h"

#include <charconv>

// Positions in this table are kept in the settings, so a new entry anywhere but at the end would
// change what a stored index selects. The zeros of "Original" are also what the lookups below
// return for a position outside the table.
const std::vector<OutputSize>& OutputSizeTable()
{
    static const std::vector<OutputSize> table = {
        {"Original", 0, 0},      {"80 X 60", 80, 60},     {"96 X 72", 96, 72},     {"128 X 96", 128, 96},
        {"160 X 120", 160, 120}, {"176 X 120", 176, 120}, {"176 X 144", 176, 144}, {"192 X 144", 192, 144},
        {"240 X 180", 240, 180}, {"320 X 200", 320, 200}, {"320 X 240", 320, 240}, {"352 X 240", 352, 240},
        {"352 X 288", 352, 288}, {"480 X 480", 480, 480}, {"640 X 480", 640, 480}, {"720 X 480", 720, 480},
        {"720 X 576", 720, 576},
    };
    return table;
}

const std::vector<OutputFrameRate>& AviFrameRateTable()
{
    // 29.976 is what the AVI list has always handed on for its "29.976 fps" entry.
    static const std::vector<OutputFrameRate> table = {
        {"Original", 0},        {"10 fps", 10}, {"12 fps", 12}, {"15 fps", 15},         {"20 fps", 20},
        {"23.976 fps", 23.976}, {"24 fps", 24}, {"25 fps", 25}, {"29.976 fps", 29.976}, {"30 fps", 30},
    };
    return table;
}

// Not interchangeable with the AVI table: position 5 is 29.97 here and 23.976 there. FrameRateAt
// must be given the table that filled the list.
const std::vector<OutputFrameRate>& MpegFrameRateTable()
{
    static const std::vector<OutputFrameRate> table = {
        {"Original", 0},      {"23.976 fps", 23.976}, {"24 fps", 24}, {"25 fps", 25}, {"29 fps", 29},
        {"29.97 fps", 29.97}, {"30 fps", 30},         {"50 fps", 50}, {"60 fps", 60},
    };
    return table;
}

namespace {

bool InTable(size_t size, int position)
{
    return position >= 0 && static_cast<size_t>(position) < size;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

int OutputWidthAt(int position)
{
    return InTable(OutputSizeTable().size(), position) ? OutputSizeTable()[position].width : 0;
}

int OutputHeightAt(int position)
{
    return InTable(OutputSizeTable().size(), position) ? OutputSizeTable()[position].height : 0;
}

double FrameRateAt(const std::vector<OutputFrameRate>& table, int position)
{
    return InTable(table.size(), position) ? table[position].fps : 0.0;
}

// The last match wins, so "PCM", "MPEG Layer-3", "MPEG Layer-3 Pro" gives 2. Without a match the
// result is 0, and so it is for an empty list, where 0 is not a valid position.
int ChooseAudioCompressor(const std::vector<std::string>& names)
{
    int chosen = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (Contains(names[i], "MPEG Layer")) chosen = static_cast<int>(i);
    return chosen < 0 ? 0 : chosen;
}

// A name with "Div" or "DIV" beats Cinepak wherever the two stand, and within each kind the last
// match counts. The search is case-sensitive. "Cinepak", "DivX", "Other" gives 1; with neither
// kind present the first entry is taken.
int ChooseVideoCompressor(const std::vector<std::string>& names)
{
    int cinepak = -1, divx = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (Contains(names[i], "Cinepak")) cinepak = static_cast<int>(i);
        if (Contains(names[i], "Div") || Contains(names[i], "DIV")) divx = static_cast<int>(i);
    }
    if (divx >= 0) return divx;
    if (cinepak >= 0) return cinepak;
    return 0;
}

// A TV type other than 0 or 1 returns false before anything is written, so the caller's values
// survive. A disc type out of range is treated as 0. Indexed by disc type, then TV type: 1 and 1
// give 480 by 576. Both pointers must be valid.
bool DiscFrameSize(int discType, int tvType, int* width, int* height)
{
    if (tvType != 0 && tvType != 1) return false;
    static const int sizes[3][2][2] = {
        {{352, 240}, {352, 288}},
        {{480, 480}, {480, 576}},
        {{720, 480}, {720, 576}},
    };
    const int type = (discType >= 0 && discType <= 2) ? discType : 0;
    *width = sizes[type][tvType][0];
    *height = sizes[type][tvType][1];
    return true;
}

int DiscTargetType(int discType, int tvType)
{
    // Any TV type but 1, including the -1 of an unset radio group, counts as NTSC. An unknown disc
    // type gives 1 whatever the TV type.
    const bool pal = tvType == 1;
    switch (discType) {
        case 1:
            return pal ? 5 : 4;
        case 2:
            return pal ? 7 : 6;
        case 0:
            return pal ? 2 : 1;
        default:
            return 1;
    }
}

// Index 0 is never listed. The shown position is the number of listed profiles before the stored
// one: with a count of 6 and profiles 2 and 4 unlisted, the list is 1, 3, 5, and stored index 3 is
// shown at position 1. A stored index the loop does not reach leaves position 0.
std::vector<long> ListedProfiles(const ProfileSource& source, long storedIndex, int* shownPosition)
{
    std::vector<long> listed;
    int shown = 0;
    for (long i = 1; i < source.count(); ++i) {
        if (i == storedIndex) shown = static_cast<int>(listed.size());
        if (!source.unlisted(i)) listed.push_back(i);
    }
    if (shownPosition) *shownPosition = shown;
    return listed;
}

// The reverse of ListedProfiles: it adds the unlisted profiles that come before the wanted one. In
// the same example position 2 passes 1 and 3, counts 2 and 4 as hidden and stops at 5, giving 2 +
// 2 + 1 = 5. The position must come from a list filled from the same source.
long ProfileIndexForPosition(const ProfileSource& source, int position)
{
    long hidden = 0;
    int passed = 0;
    for (long i = 1; i < source.count(); ++i) {
        if (source.unlisted(i)) {
            ++hidden;
        } else {
            if (passed == position) break;
            ++passed;
        }
    }
    return hidden + position + 1;
}

// The rate is given two decimals, so 25 appears as "25.00". The codec names go in unchanged, and
// an empty one leaves just its label.
std::string CustomProfileDescription(double frameRate, int keyFrame, int quality, const std::string& videoCodecName,
                                     const std::string& audioCodecName)
{
    // "%.2f" without the user's locale: Qt switches the C library to it, and a decimal comma
    // would change the text.
    char rate[64];
    auto end = std::to_chars(rate, rate + sizeof rate, frameRate, std::chars_format::fixed, 2).ptr;
    return "User defined profile. Framerate:" + std::string(rate, end) + ", Key Frame:" + std::to_string(keyFrame) +
           ", Qulity:" + std::to_string(quality) + ", Video Codec Name:" + videoCodecName +
           ", Audio Codec Name:" + audioCodecName + " ";
}

std::string QualityText(int quality)
{
    return std::to_string(quality) + "%";
}
