/*
 * Moves the settings record between memory and an INI file, one key per field. Load and Save
 * resolve the path and hand over to LoadFrom and SaveTo, which go through the small typed helpers
 * above them. Integers and text pass straight to the profile functions, while real numbers are
 * formatted and parsed in a fixed locale. The defaults for missing keys stand in LoadFrom alone,
 * so the record holds plain zeros and empty strings until a load has run.
 */
#include "settings/ConverterSettings.h"

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win/profile.h"
#include "workbench/ProgramDirectory.h"

// Load has to run before the panels use this. The compressor indexes start at 0 here, which the
// AVI panel takes for a stored choice; only LoadFrom supplies the -1 that makes it pick a
// compressor.
ConverterSettings theSettings;

namespace {

// Numbers in param.ini are written and read in the C locale whatever the user's locale is,
// so a file stays readable after a change of desktop language.
locale_t CLocale()
{
    // Created once, on first use, and kept for the life of the process, since every real number
    // read or written needs it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

std::string FormatInC(const char* format, double value)
{
    // uselocale changes the calling thread only, and the previous locale is put back before
    // returning, so text shown to the user keeps its own format. Under a locale with a decimal
    // comma, 29.97 would otherwise be written as "29,97", and the read in the C locale would stop
    // at the comma and give 29.
    locale_t old = uselocale(CLocale());
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    uselocale(old);
    return text;
}

int ReadInt(const char* section, const char* key, int defaultValue, const std::string& path)
{
    // The profile function returns an unsigned number; the cast brings a default of -1 back as -1,
    // which the compressor indexes depend on.
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, path.c_str()));
}

std::string ReadText(const char* section, const char* key, const char* defaultValue, size_t capacity,
                     const std::string& path)
{
    // One byte more than the capacity leaves room for the terminator, so a capacity of 31 gives a
    // buffer of 32 and at most 31 characters of text. Longer values are cut.
    std::vector<char> buffer(capacity + 1);
    DWORD n = GetPrivateProfileString(section, key, defaultValue, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      path.c_str());
    // The returned count leaves out the terminator, so the string is built from exactly the
    // characters copied: "None (PCM)" gives 10.
    return std::string(buffer.data(), n);
}

void WriteText(const char* section, const char* key, const std::string& value, const std::string& path)
{
    WritePrivateProfileString(section, key, value.c_str(), path.c_str());
}

}  // namespace

// The result ends in a slash, so a file name can be appended directly. With HOME at /home/user it
// is /home/user/VIDEO_OUTPUT/; with HOME unset the folder lies at the root, /VIDEO_OUTPUT/.
std::string DefaultOutputPath()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/VIDEO_OUTPUT/";
}

void WriteIntSetting(const char* section, const char* key, int value, const std::string& path)
{
    WritePrivateProfileString(section, key, std::to_string(value).c_str(), path.c_str());
}

// "%g" keeps six significant digits: 30 is stored as "30", and 29.97002997 as "29.97". A value
// that needs more digits does not come back exactly.
void WriteRealSetting(const char* section, const char* key, double value, const std::string& path)
{
    WritePrivateProfileString(section, key, FormatInC("%g", value).c_str(), path.c_str());
}

double ReadRealSetting(const char* section, const char* key, double defaultValue, const std::string& path)
{
    // The default travels as text through the same path as a stored value, so a missing key with
    // default 30 becomes "30" and is then parsed to 30.0.
    std::string text = ReadText(section, key, FormatInC("%g", defaultValue).c_str(), 31, path);
    return strtod_l(text.c_str(), nullptr, CLocale());
}

std::string ConverterSettings::FilePath()
{
    return GetSettingsDirectory() + "param.ini";
}

void ConverterSettings::Load()
{
    LoadFrom(FilePath());
}
void ConverterSettings::Save() const
{
    SaveTo(FilePath());
}

// Every field is assigned, so a second load leaves nothing over from the first. A new field needs
// a line here and one in SaveTo.
void ConverterSettings::LoadFrom(const std::string& path)
{
    Main.OutputFormat = ReadInt("Main", "OutputFormat", 0, path);
    Main.IsShutPC = ReadInt("Main", "IsShutPC", 0, path);
    Main.OutputPath = ReadText("Main", "OutputPath", DefaultOutputPath().c_str(), kOutputPathCapacity, path);

    // -1 marks a compressor never chosen. The AVI panel replaces it with a real index when it
    // opens, and the next save stores that index.
    Avi.VideoCompressorIndex = ReadInt("Avi", "VideoCompressorIndex", -1, path);
    Avi.AudioCompressorIndex = ReadInt("Avi", "AudioCompressorIndex", -1, path);
    Avi.WidthHeightIndex = ReadInt("Avi", "WidthHeightIndex", 0, path);
    Avi.FramerateIndex = ReadInt("Avi", "FramerateIndex", 0, path);

    Mpeg.MPEGType = ReadInt("Mpeg", "MPEGType", 0, path);
    Mpeg.WidthHeightIndex = ReadInt("Mpeg", "WidthHeightIndex", 0, path);
    Mpeg.FramerateIndex = ReadInt("Mpeg", "FramerateIndex", 0, path);
    Mpeg.AudioRate = ReadInt("Mpeg", "AudioRate", 128, path);
    Mpeg.VideoRate = ReadInt("Mpeg", "VideoRate", 1140, path);
    Mpeg.IsVBRMode = ReadInt("Mpeg", "IsVBRMode", 0, path);
    Mpeg.Qulity = ReadInt("Mpeg", "Qulity", 90, path);

    Vcd.CDType = ReadInt("Vcd", "CDType", 0, path);
    Vcd.TVType = ReadInt("Vcd", "TVType", 0, path);
    Vcd.SplitSizeVCD = ReadInt("Vcd", "SplitSizeVCD", 600, path);
    Vcd.SplitSizeDVD = ReadInt("Vcd", "SplitSizeDVD", 4096, path);
    Vcd.IsSplitSize = ReadInt("Vcd", "IsSplitSize", 0, path);

    Wmv.ProfileType = ReadInt("Wmv", "ProfileType", 0, path);
    Wmv.ProfilesIndex = ReadInt("Wmv", "ProfilesIndex", 10, path);
    Wmv.AudioCodecIndex = ReadInt("Wmv", "AudioCodecIndex", 0, path);
    Wmv.AudioFormatIndex = ReadInt("Wmv", "AudioFormatIndex", 0, path);
    Wmv.VideoCodecIndex = ReadInt("Wmv", "VideoCodecIndex", 0, path);
    Wmv.FrameRate = ReadRealSetting("Wmv", "FrameRate", 30, path);
    Wmv.KeyFrame = ReadInt("Wmv", "KeyFrame", 10, path);
    Wmv.Qulity = ReadInt("Wmv", "Qulity", 90, path);
    Wmv.VideoCodecName = ReadText("Wmv", "VideoCodecName", "Full Frames (uncompressed)", kCodecTextCapacity, path);
    Wmv.AudioCodecName = ReadText("Wmv", "AudioCodecName", "None (PCM)", kCodecTextCapacity, path);
    Wmv.VideoCodecIdentifier = ReadText("Wmv", "VideoCodecIdentifier", "", kCodecTextCapacity, path);
    Wmv.AudioCodecIdentifier = ReadText("Wmv", "AudioCodecIdentifier", "", kCodecTextCapacity, path);
}

// Section and key names must match those in LoadFrom letter for letter, "Qulity" included. A name
// changed on one side only raises no error: the next load just falls back to the default. Renaming
// a key on both sides also drops the value held in existing files.
void ConverterSettings::SaveTo(const std::string& path) const
{
    WriteIntSetting("Main", "OutputFormat", Main.OutputFormat, path);
    WriteText("Main", "OutputPath", Main.OutputPath, path);
    WriteIntSetting("Main", "IsShutPC", Main.IsShutPC, path);

    WriteIntSetting("Avi", "VideoCompressorIndex", Avi.VideoCompressorIndex, path);
    WriteIntSetting("Avi", "AudioCompressorIndex", Avi.AudioCompressorIndex, path);
    WriteIntSetting("Avi", "WidthHeightIndex", Avi.WidthHeightIndex, path);
    WriteIntSetting("Avi", "FramerateIndex", Avi.FramerateIndex, path);

    WriteIntSetting("Mpeg", "MPEGType", Mpeg.MPEGType, path);
    WriteIntSetting("Mpeg", "WidthHeightIndex", Mpeg.WidthHeightIndex, path);
    WriteIntSetting("Mpeg", "FramerateIndex", Mpeg.FramerateIndex, path);
    WriteIntSetting("Mpeg", "AudioRate", Mpeg.AudioRate, path);
    WriteIntSetting("Mpeg", "VideoRate", Mpeg.VideoRate, path);
    WriteIntSetting("Mpeg", "IsVBRMode", Mpeg.IsVBRMode, path);
    WriteIntSetting("Mpeg", "Qulity", Mpeg.Qulity, path);

    WriteIntSetting("Vcd", "CDType", Vcd.CDType, path);
    WriteIntSetting("Vcd", "TVType", Vcd.TVType, path);
    WriteIntSetting("Vcd", "SplitSizeVCD", Vcd.SplitSizeVCD, path);
    WriteIntSetting("Vcd", "SplitSizeDVD", Vcd.SplitSizeDVD, path);
    WriteIntSetting("Vcd", "IsSplitSize", Vcd.IsSplitSize, path);

    WriteIntSetting("Wmv", "ProfileType", Wmv.ProfileType, path);
    WriteIntSetting("Wmv", "ProfilesIndex", Wmv.ProfilesIndex, path);
    WriteIntSetting("Wmv", "AudioCodecIndex", Wmv.AudioCodecIndex, path);
    WriteIntSetting("Wmv", "AudioFormatIndex", Wmv.AudioFormatIndex, path);
    WriteIntSetting("Wmv", "VideoCodecIndex", Wmv.VideoCodecIndex, path);
    WriteRealSetting("Wmv", "FrameRate", Wmv.FrameRate, path);
    WriteIntSetting("Wmv", "KeyFrame", Wmv.KeyFrame, path);
    WriteIntSetting("Wmv", "Qulity", Wmv.Qulity, path);
    WriteText("Wmv", "VideoCodecName", Wmv.VideoCodecName, path);
    WriteText("Wmv", "AudioCodecName", Wmv.AudioCodecName, path);
    WriteText("Wmv", "VideoCodecIdentifier", Wmv.VideoCodecIdentifier, path);
    WriteText("Wmv", "AudioCodecIdentifier", Wmv.AudioCodecIdentifier, path);
}
