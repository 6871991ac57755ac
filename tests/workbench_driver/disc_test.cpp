// Disc jobs in the main window with the real MPEG encoder: a VCD job split into clips (names,
// ranges, clip labels, the shared name counter) and the DVD result renamed to its two
// elementary streams, also when an earlier result holds the names.
#include "conversion/media_tools.h"
#include "workbench_fixture.h"

using workbench_test::FixturePath;
using workbench_test::WorkbenchTest;

namespace {

class DiscJobTest : public WorkbenchTest {
protected:
    media_tools::FileFacts ProbeOutput(const std::string& name) { return media_tools::Probe(m_outputDir + name); }
    static std::string Bytes(const std::string& path) { return program_test::ReadFile(path); }
};

}  // namespace

// A minute's source split every 4 MBytes of VCD (24.024 seconds each) gives three clips:
// 0 to 24.024, 24.024 to 48.048 and 48.048 to the end. The second source of the same name
// numbers its clips once, by its first clip's name.
TEST_F(DiscJobTest, SplitVcdJobMakesClipsOverTheirRanges)
{
    const std::string source = FixturePath("long-60s.wmv");
    WriteSettings("OutputFormat=2\n", "[Vcd]\nCDType=0\nTVType=0\nSplitSizeVCD=4\nSplitSizeDVD=4096\nIsSplitSize=1\n");
    std::vector<std::string> labels;  // the clip label and output name, as each clip showed them
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {source, source});
        auto note = [&] {
            std::string shown = dlg.GetDlgItem(IDC_CLIPCOUNTER)->GetWindowText() + " " +
                                dlg.GetDlgItem(IDC_CURRENTFILE)->GetWindowText();
            if (dlg.m_bConverting && (labels.empty() || labels.back() != shown)) labels.push_back(shown);
        };
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] {
            note();
            return !dlg.m_bConverting;
        }));
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone}));
        EXPECT_EQ(dlg.m_SourceList[0].nClipCount, 3);
        EXPECT_EQ(dlg.m_SourceList[0].nCurrentClip, 3);
    });

    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Clip[1/3] long-60s_ToVcd_clp1.mpg",
                          "Clip[2/3] long-60s_ToVcd_clp2.mpg",
                          "Clip[3/3] long-60s_ToVcd_clp3.mpg",
                          "Clip[1/3] long-60s_ToVcd_1_clp1.mpg",
                          "Clip[2/3] long-60s_ToVcd_1_clp2.mpg",
                          "Clip[3/3] long-60s_ToVcd_1_clp3.mpg",
                      }));
    EXPECT_EQ(FilesIn(m_outputDir), (std::vector<std::string>{
                                        "long-60s_ToVcd_1_clp1.mpg",
                                        "long-60s_ToVcd_1_clp2.mpg",
                                        "long-60s_ToVcd_1_clp3.mpg",
                                        "long-60s_ToVcd_clp1.mpg",
                                        "long-60s_ToVcd_clp2.mpg",
                                        "long-60s_ToVcd_clp3.mpg",
                                    }));
    const double lengths[] = {24.024, 24.024, 60 - 48.048};
    for (int clip = 1; clip <= 3; ++clip) {
        SCOPED_TRACE(clip);
        media_tools::FileFacts facts = ProbeOutput("long-60s_ToVcd_clp" + std::to_string(clip) + ".mpg");
        ASSERT_TRUE(facts.readable);
        EXPECT_EQ(facts.video.codec, "mpeg1video");
        EXPECT_EQ(facts.video.width, 352);
        EXPECT_EQ(facts.video.height, 240);
        EXPECT_EQ(facts.audio.codec, "mp2");
        EXPECT_EQ(facts.audio.sampleRate, 44100);
        EXPECT_NEAR(facts.duration, lengths[clip - 1], 0.6);
    }
}

// A DVD job ends as its two elementary streams, stem.m2v and stem.mpa. Converting the same
// source again finds those names taken, so the second result is numbered: no stream is left
// under its intermediate name, the earlier result is untouched, and the status line has
// nothing to report.
TEST_F(DiscJobTest, DvdResultIsRenamedToItsElementaryStreams)
{
    const std::string source = FixturePath("wmv2-wmav2.wmv");
    WriteSettings("OutputFormat=2\n", "[Vcd]\nCDType=2\nTVType=0\nIsSplitSize=0\n");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {source});
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.m_bConverting; }));
        EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusDone});
        EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), "Completed");
        EXPECT_EQ(FilesIn(m_outputDir), (std::vector<std::string>{"wmv2-wmav2_ToDvd.m2v", "wmv2-wmav2_ToDvd.mpa"}));

        media_tools::FileFacts video = ProbeOutput("wmv2-wmav2_ToDvd.m2v");
        EXPECT_EQ(video.video.codec, "mpeg2video");
        EXPECT_EQ(video.video.width, 720);
        EXPECT_EQ(video.video.height, 480);
        EXPECT_FALSE(video.audio.present);
        media_tools::FileFacts audio = ProbeOutput("wmv2-wmav2_ToDvd.mpa");
        EXPECT_EQ(audio.audio.codec, "mp2");
        EXPECT_EQ(audio.audio.sampleRate, 48000);
        EXPECT_FALSE(audio.video.present);

        const std::string earlier = Bytes(m_outputDir + "wmv2-wmav2_ToDvd.m2v");
        AddFiles(dlg, {source});
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.m_bConverting; }));
        EXPECT_EQ(Statuses(dlg), (std::vector<int>{kStatusDone, kStatusDone}));
        EXPECT_EQ(FilesIn(m_outputDir), (std::vector<std::string>{"wmv2-wmav2_ToDvd.m2v", "wmv2-wmav2_ToDvd.mpa",
                                                                  "wmv2-wmav2_ToDvd_1.m2v", "wmv2-wmav2_ToDvd_1.mpa"}));
        EXPECT_EQ(Bytes(m_outputDir + "wmv2-wmav2_ToDvd.m2v"), earlier);
        EXPECT_EQ(ProbeOutput("wmv2-wmav2_ToDvd_1.m2v").video.codec, "mpeg2video");
        EXPECT_EQ(ProbeOutput("wmv2-wmav2_ToDvd_1.mpa").audio.codec, "mp2");
        EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), "Completed");
    });
}

// A DVD job stopped midway keeps its two partial results, and the row says so. Converting the
// entry again writes its whole results over them, under the same names.
TEST_F(DiscJobTest, StoppedDvdEntryReplacesItsOwnPartialResults)
{
    const std::string source = FixturePath("long-60s.wmv");
    WriteSettings("OutputFormat=2\n", "[Vcd]\nCDType=2\nTVType=1\nIsSplitSize=0\n");
    RunWindow([&](CConverterDlg& dlg) {
        AddFiles(dlg, {source});
        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_Progress.GetPos() >= 200; }));
        Click(dlg, IDC_STOP);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.m_bConverting; }));
        EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusWaiting});
        const std::vector<std::string> results{"long-60s_ToDvd.m2v", "long-60s_ToDvd.mpa"};
        EXPECT_EQ(FilesIn(m_outputDir), results);
        const std::string note = dlg.m_SourceList[0].strNote;
        EXPECT_EQ(note.rfind("Stopped at 00:00:", 0), 0u) << note;
        EXPECT_NE(note.find("; the files it wrote so far were kept: long-60s_ToDvd.m2v, long-60s_ToDvd.mpa"),
                  std::string::npos)
            << note;
        EXPECT_EQ(std::string(dlg.m_VideoList.GetItemToolTip(0)), note);
        EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), note);  // its row is selected
        // A bare video stream has no container duration: its frames tell its length.
        const auto videoSeconds = [&] {
            const media_tools::FileFacts facts = ProbeOutput("long-60s_ToDvd.m2v");
            return facts.video.rate > 0 ? double(facts.video.frames) / facts.video.rate : 0.0;
        };
        const double partial = videoSeconds();
        EXPECT_GT(partial, 0.5);
        EXPECT_LT(partial, 50.0);

        Click(dlg, IDC_CONVERT);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.m_bConverting; }));
        EXPECT_EQ(Statuses(dlg), std::vector<int>{kStatusDone});
        EXPECT_EQ(FilesIn(m_outputDir), results);
        EXPECT_EQ(dlg.GetDlgItem(IDC_STATUSTEXT)->GetWindowText(), "Completed");
        EXPECT_NEAR(videoSeconds(), 60.0, 1.0);
        EXPECT_NEAR(ProbeOutput("long-60s_ToDvd.mpa").duration, 60.0, 1.0);
    });
}
