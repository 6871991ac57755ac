/*
 * Checks the converter settings by loading an ini file into the settings object, changing a field
 * or none, saving to the same path and comparing the text. Each test works in its own temporary
 * folder, so no state passes between them. Together they fix the defaults, the order of the
 * written keys, how numbers are read and printed, and what survives of a file with foreign
 * content.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/files.h"
#include "common/tempdir.h"
#include "settings/ConverterSettings.h"

namespace {

using testkit::ReadFile;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the load
// that follows sees the whole text. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

}  // namespace

TEST(ConverterSettings, MissingFileGivesDefaultsAndSaveWritesAllKeysInOrder)
{
    TempDir dir;
    std::string ini = dir.File("param.ini");
    ConverterSettings s;
    s.LoadFrom(ini);
    EXPECT_EQ(s.Main.OutputPath, DefaultOutputPath());
    EXPECT_EQ(s.Avi.VideoCompressorIndex, -1);
    EXPECT_EQ(s.Avi.AudioCompressorIndex, -1);
    EXPECT_EQ(s.Mpeg.AudioRate, 128);
    EXPECT_EQ(s.Mpeg.VideoRate, 1140);
    EXPECT_EQ(s.Mpeg.Qulity, 90);
    EXPECT_EQ(s.Vcd.SplitSizeVCD, 600);
    EXPECT_EQ(s.Vcd.SplitSizeDVD, 4096);
    EXPECT_EQ(s.Wmv.ProfilesIndex, 10);
    EXPECT_DOUBLE_EQ(s.Wmv.FrameRate, 30.0);
    EXPECT_EQ(s.Wmv.KeyFrame, 10);
    EXPECT_EQ(s.Wmv.VideoCodecName, "Full Frames (uncompressed)");
    EXPECT_EQ(s.Wmv.AudioCodecName, "None (PCM)");
    EXPECT_EQ(s.Wmv.VideoCodecIdentifier, "");

    // The default path comes from a function, so a fixed one is set before saving to make the
    // expected text exact.
    s.Main.OutputPath = "/videos/out/";
    s.SaveTo(ini);
    const std::string expected =
        "[Main]\nOutputFormat=0\nOutputPath=/videos/out/\nIsShutPC=0\n"
        "[Avi]\nVideoCompressorIndex=-1\nAudioCompressorIndex=-1\nWidthHeightIndex=0\nFramerateIndex=0\n"
        "[Mpeg]\nMPEGType=0\nWidthHeightIndex=0\nFramerateIndex=0\nAudioRate=128\nVideoRate=1140\nIsVBRMode=0\n"
        "Qulity=90\n"
        "[Vcd]\nCDType=0\nTVType=0\nSplitSizeVCD=600\nSplitSizeDVD=4096\nIsSplitSize=0\n"
        "[Wmv]\nProfileType=0\nProfilesIndex=10\nAudioCodecIndex=0\nAudioFormatIndex=0\nVideoCodecIndex=0\n"
        "FrameRate=30\nKeyFrame=10\nQulity=90\nVideoCodecName=Full Frames (uncompressed)\nAudioCodecName=None (PCM)\n"
        "VideoCodecIdentifier=\nAudioCodecIdentifier=\n";
    EXPECT_EQ(ReadFile(ini), expected);
}

TEST(ConverterSettings, RealFrameRateRoundTrips)
{
    struct Case {
        const char* fileText;  // the FrameRate line, or null for none
        double loaded;
        const char* savedAs;
    };
    // Text that is no number loads as 0, not as the default 30, which applies only when the key is
    // missing. Leading blanks and trailing letters are ignored, so "  25fps" gives 25. Saving can
    // lose digits: 29.9700299 is held in full but written as 29.97.
    const Case cases[] = {
        {"23.976", 23.976, "23.976"}, {"29.9700299", 29.9700299, "29.97"}, {"abc", 0.0, "0"}, {"  25fps", 25.0, "25"},
        {nullptr, 30.0, "30"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string ini = dir.File("param.ini");
        // A null text writes an empty file, so this row covers a file without the key and not a
        // missing file.
        WriteFile(ini, c.fileText ? std::string("[Wmv]\nFrameRate=") + c.fileText + "\n" : "");
        ConverterSettings s;
        s.LoadFrom(ini);
        EXPECT_DOUBLE_EQ(s.Wmv.FrameRate, c.loaded) << (c.fileText ? c.fileText : "(missing)");
        s.SaveTo(ini);
        EXPECT_NE(ReadFile(ini).find(std::string("FrameRate=") + c.savedAs + "\n"), std::string::npos) << ReadFile(ini);
    }
}

TEST(ConverterSettings, UnknownKeysKeptAndSectionsIndependent)
{
    TempDir dir;
    std::string ini = dir.File("param.ini");
    // WidthHeightIndex and Qulity each occur in two sections with different values, so a lookup
    // that ignored the section would return the wrong one.
    WriteFile(ini,
              "; written by hand\n[Main]\nColour=blue\nOutputFormat=3\n[Avi]\nWidthHeightIndex=2\n"
              "[Mpeg]\nWidthHeightIndex=5\nQulity=40\n[Wmv]\nQulity=70\n[Extra]\nkeep=me\n");
    ConverterSettings s;
    s.LoadFrom(ini);
    EXPECT_EQ(s.Main.OutputFormat, 3);
    EXPECT_EQ(s.Avi.WidthHeightIndex, 2);
    EXPECT_EQ(s.Mpeg.WidthHeightIndex, 5);
    EXPECT_EQ(s.Mpeg.Qulity, 40);
    EXPECT_EQ(s.Wmv.Qulity, 70);
    s.Main.OutputFormat = 1;
    s.SaveTo(ini);
    std::string text = ReadFile(ini);
    // Searching backwards from position 0 can match only at the start of the text. It shows that
    // the comment and the unknown key kept their places and that OutputFormat was changed from 3
    // to 1 on its own line.
    EXPECT_EQ(text.rfind("; written by hand\n[Main]\nColour=blue\nOutputFormat=1\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Extra]\nkeep=me\n"), std::string::npos);
}

TEST(ConverterSettings, LongTextsAreCutToTheirCapacity)
{
    TempDir dir;
    std::string ini = dir.File("param.ini");
    // The texts are 2001 and 700 characters long, both over their limits. They must be shortened
    // to exactly the capacity, not rejected or replaced by the default.
    WriteFile(ini, "[Main]\nOutputPath=/" + std::string(2000, 'a') +
                       "\n[Wmv]\nVideoCodecName=" + std::string(700, 'v') + "\n");
    ConverterSettings s;
    s.LoadFrom(ini);
    EXPECT_EQ(s.Main.OutputPath.size(), ConverterSettings::kOutputPathCapacity);
    EXPECT_EQ(s.Wmv.VideoCodecName.size(), ConverterSettings::kCodecTextCapacity);
}
