// The persistent settings record and its INI file "param.ini".
// One instance, theSettings, lives for the whole process; the user-interface thread alone
// reads and writes it. Nothing reaches the file until Save().
#pragma once

#include <string>

class ConverterSettings {
public:
    ConverterSettings() = default;
    virtual ~ConverterSettings() = default;

    // Reads every key (missing keys give their defaults) from the settings file / from `path`.
    void Load();
    void LoadFrom(const std::string& path);
    // Writes every field, replacing the program's keys in place and keeping any other line.
    void Save() const;
    void SaveTo(const std::string& path) const;

    // "param.ini" in GetSettingsDirectory().
    static std::string FilePath();

    struct MainSection {
        std::string OutputPath;  // at most kOutputPathCapacity characters
        int OutputFormat = 0;
        int IsShutPC = 0;
    } Main;
    struct AviSection {
        int VideoCompressorIndex = 0;
        int AudioCompressorIndex = 0;
        int WidthHeightIndex = 0;
        int FramerateIndex = 0;
    } Avi;
    struct MpegSection {
        int MPEGType = 0;
        int WidthHeightIndex = 0;
        int FramerateIndex = 0;
        int AudioRate = 0;
        int VideoRate = 0;
        int IsVBRMode = 0;
        int Qulity = 0;
    } Mpeg;
    struct VcdSection {
        int CDType = 0;
        int TVType = 0;
        int SplitSizeVCD = 0;
        int SplitSizeDVD = 0;
        int IsSplitSize = 0;
    } Vcd;
    struct WmvSection {
        int ProfileType = 0;
        int ProfilesIndex = 0;
        int AudioCodecIndex = 0;
        int VideoCodecIndex = 0;
        int AudioFormatIndex = 0;
        double FrameRate = 0.0;
        int KeyFrame = 0;
        int Qulity = 0;
        std::string VideoCodecName;  // each at most kCodecTextCapacity characters
        std::string AudioCodecName;
        std::string VideoCodecIdentifier;
        std::string AudioCodecIdentifier;
    } Wmv;

    static constexpr size_t kOutputPathCapacity = 1023;
    static constexpr size_t kCodecTextCapacity = 511;
};

extern ConverterSettings theSettings;

// The default output folder: $HOME/VIDEO_OUTPUT/.
std::string DefaultOutputPath();

void WriteIntSetting(const char* section, const char* key, int value, const std::string& path);
void WriteRealSetting(const char* section, const char* key, double value, const std::string& path);
// The default formatted with "%g" is the default text of a read of at most 31 characters,
// converted as strtod does in the C locale (no number gives 0).
double ReadRealSetting(const char* section, const char* key, double defaultValue, const std::string& path);
