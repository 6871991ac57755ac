// Whole runs: one list of three generated Windows Media clips converted to each output format
// with the real components; the outputs land in the chosen folder under their names, no
// intermediate stream is left behind (DVD keeps its two as the result), and an independent
// reader (ffprobe) finds the streams each format promises.
#include "conversion/media_tools.h"
#include "workbench_fixture.h"

using workbench_test::FixturePath;
using workbench_test::WorkbenchTest;

namespace {

struct Expected {
    std::string extension;     // of each output file
    std::string containerHas;  // part of ffprobe's format name ("" for elementary streams)
    std::string videoCodec;    // "" when the file has no video
    int width = 0;             // 0: the source's; -1: the profile's (not checked)
    int height = 0;
    std::string audioCodec;  // "" when the file has no audio
    int sampleRate = 0;      // 0: any
};

struct FormatCase {
    const char* name;
    std::string settings;  // param.ini after the [Main] output folder
    std::string suffix;
    std::vector<Expected> outputs;  // per source: one file, or the DVD's two streams
};

class EndToEndTest : public WorkbenchTest {};

}  // namespace

TEST_F(EndToEndTest, ThreeClipsToEachFormat)
{
    struct Source {
        std::string path;
        std::string base;
        int width, height;
        double duration;
    };
    const Source sources[] = {
        {FixturePath("wmv2-wmav2.wmv"), "wmv2-wmav2", 160, 120, 1.5},
        {FixturePath("wmv1-wmav1.wmv"), "wmv1-wmav1", 160, 120, 1.0},
        {FixturePath("msmpeg4.asf"), "msmpeg4", 176, 144, 1.0},
    };
    const FormatCase cases[] = {
        // First start: the last "Div" video compressor (MPEG-4) and the last "MPEG Layer" audio
        // one (Layer-3, listed after Layer-2).
        {"AVI", "OutputFormat=0\n", "_ToAvi", {{".avi", "avi", "mpeg4", 0, 0, "mp3", 0}}},
        {"MPEG-I",
         "OutputFormat=1\n[Mpeg]\nMPEGType=0\n",
         "_ToMpeg1",
         {{".mpg", "mpeg", "mpeg1video", 0, 0, "mp2", 0}}},
        {"MPEG-II",
         "OutputFormat=1\n[Mpeg]\nMPEGType=1\n",
         "_ToMpeg2",
         {{".mpg", "mpeg", "mpeg2video", 0, 0, "mp2", 0}}},
        {"VCD NTSC",
         "OutputFormat=2\n[Vcd]\nCDType=0\nTVType=0\n",
         "_ToVcd",
         {{".mpg", "mpeg", "mpeg1video", 352, 240, "mp2", 44100}}},
        {"SVCD PAL",
         "OutputFormat=2\n[Vcd]\nCDType=1\nTVType=1\n",
         "_ToSvcd",
         {{".mpg", "mpeg", "mpeg2video", 480, 576, "mp2", 44100}}},
        {"DVD NTSC",
         "OutputFormat=2\n[Vcd]\nCDType=2\nTVType=0\n",
         "_ToDvd",
         {{".m2v", "", "mpeg2video", 720, 480, "", 0}, {".mpa", "", "", 0, 0, "mp2", 48000}}},
        // The predefined profile (index 10 by default) sets its own picture size.
        {"WMV", "OutputFormat=3\n", "_ToWmv", {{".wmv", "asf", "*", -1, -1, "*", 0}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_hook.Clear();
        m_outputDir = m_programDir + "out-" + std::to_string(&c - cases) + "/";
        const size_t cut = c.settings.find('[');
        WriteSettings(c.settings.substr(0, cut), cut == std::string::npos ? "" : c.settings.substr(cut));
        theSettings = ConverterSettings();
        RunWindow([&](CConverterDlg& dlg) {
            AddFiles(dlg, {sources[0].path, sources[1].path, sources[2].path});
            ASSERT_EQ(dlg.m_SourceList.size(), 3u);
            m_hook.Clear();
            Click(dlg, IDC_CONVERT);
            ASSERT_TRUE(WaitUntil([&] { return !dlg.m_bConverting; }));
            EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone, kStatusDone}));
            EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_COMPLETED});
            EXPECT_TRUE(m_hook.MessageBoxes().empty()) << (MessageTexts().empty() ? "" : MessageTexts()[0]);
        });

        std::vector<std::string> expectedFiles;
        for (const Source& s : sources)
            for (const Expected& e : c.outputs) expectedFiles.push_back(s.base + c.suffix + e.extension);
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(FilesIn(m_outputDir), expectedFiles);

        for (const Source& s : sources) {
            for (const Expected& e : c.outputs) {
                const std::string file = s.base + c.suffix + e.extension;
                SCOPED_TRACE(file);
                media_tools::FileFacts facts = media_tools::Probe(m_outputDir + file);
                ASSERT_TRUE(facts.readable);
                if (!e.containerHas.empty()) {
                    EXPECT_NE(facts.format.find(e.containerHas), std::string::npos) << facts.format;
                }
                EXPECT_EQ(facts.video.present, !e.videoCodec.empty());
                if (!e.videoCodec.empty()) {
                    if (e.videoCodec != "*") {
                        EXPECT_EQ(facts.video.codec, e.videoCodec);
                    }
                    if (e.width >= 0) {
                        EXPECT_EQ(facts.video.width, e.width ? e.width : s.width);
                        EXPECT_EQ(facts.video.height, e.height ? e.height : s.height);
                    }
                    EXPECT_GT(facts.video.frames, 0);
                }
                EXPECT_EQ(facts.audio.present, !e.audioCodec.empty());
                if (!e.audioCodec.empty()) {
                    if (e.audioCodec != "*") {
                        EXPECT_EQ(facts.audio.codec, e.audioCodec);
                    }
                    if (e.sampleRate) {
                        EXPECT_EQ(facts.audio.sampleRate, e.sampleRate);
                    }
                }
                // An elementary video stream states no duration: its frames at its rate tell it.
                double length = facts.duration;
                if (!(length > 0)) length = std::max(facts.video.duration, facts.audio.duration);
                if (!(length > 0) && facts.video.rate > 0) length = double(facts.video.frames) / facts.video.rate;
                EXPECT_NEAR(length, s.duration, 0.5);
            }
        }
    }
}
