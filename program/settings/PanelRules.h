// The panels' pure rules: the size and frame-rate tables by list position, the first-start
// codec choices, the disc frame sizes and target types, and the WMV profile walk and
// description. Values in, values out, so table tests cover them without a window.
// Threads: any thread (no state).
#pragma once

#include <functional>
#include <string>
#include <vector>

// One entry of a size list: its text and the size handed to an encoder (0, 0: the source's).
struct OutputSize {
    const char* text;
    int width;
    int height;
};
// One entry of a frame-rate list (0: the source's rate).
struct OutputFrameRate {
    const char* text;
    double fps;
};

// The 17 sizes of the AVI and MPEG panels, "Original" first.
const std::vector<OutputSize>& OutputSizeTable();
// The AVI panel's ten rates ("29.976 fps" hands 29.976) and the MPEG panel's nine.
const std::vector<OutputFrameRate>& AviFrameRateTable();
const std::vector<OutputFrameRate>& MpegFrameRateTable();
// By list position; no selection (-1) or a position outside the table gives 0.
int OutputWidthAt(int position);
int OutputHeightAt(int position);
double FrameRateAt(const std::vector<OutputFrameRate>& table, int position);

// First-start codec choices over the names in list order: audio the last name containing
// "MPEG Layer", else 0; video the last containing "Div" or "DIV", else the last containing
// "Cinepak", else 0 (case-sensitive substrings).
int ChooseAudioCompressor(const std::vector<std::string>& names);
int ChooseVideoCompressor(const std::vector<std::string>& names);

// Disc panel. Frame size shown for (disc type 0 VCD / 1 SVCD / 2 DVD, standard 0 NTSC /
// 1 PAL); false for a standard other than 0 or 1 (the boxes keep their values). A disc type
// outside 0..2 shows as VCD.
bool DiscFrameSize(int discType, int tvType, int* width, int* height);
// Target type for the encoder: VCD 1/2, SVCD 4/5, DVD 6/7 (NTSC/PAL); any other disc type 1.
int DiscTargetType(int discType, int tvType);
// (Multiplexing and the DVD test of a target type: workbench/DiscClips.h.)

// WMV profiles, seen through two questions asked of the encoder each time they are needed:
// the profile count (asked anew for each test of the walk) and whether profile i is unlisted.
struct ProfileSource {
    std::function<long()> count;
    std::function<bool(long)> unlisted;
};
// The indexes the profile list shows, in order (index 0 never), and the list position of
// `storedIndex` (0 when that index is not walked).
std::vector<long> ListedProfiles(const ProfileSource& source, long storedIndex, int* shownPosition);
// The profile index for a selected list position.
long ProfileIndexForPosition(const ProfileSource& source, int position);

// "User defined profile. Framerate:30.00, Key Frame:10, Qulity:90, Video Codec Name:...,
// Audio Codec Name:... " (ends in a blank).
std::string CustomProfileDescription(double frameRate, int keyFrame, int quality, const std::string& videoCodecName,
                                     const std::string& audioCodecName);

// "%d%%": the quality text under a slider.
std::string QualityText(int quality);
