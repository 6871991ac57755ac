// The MPEG and disc panels: defaults, data exchange with its range checks, the enabling
// rules and every change stored at once.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "panels_fixture.h"

using panels_test::Choose;
using panels_test::Click;
using panels_test::Drag;
using panels_test::Entries;
using panels_test::PanelsTest;

namespace {

class MpegPanelTest : public PanelsTest {};
class DiscPanelTest : public PanelsTest {};

// Reads what the control shows at this moment, so a shown value can be told apart from the stored
// one. The id must belong to a control of this dialog.
std::string TextOf(CWnd& dialog, int id)
{
    return dialog.GetDlgItem(id)->GetWindowText();
}

bool Enabled(CWnd& dialog, int id)
{
    return dialog.GetDlgItem(id)->IsWindowEnabled();
}

TEST_F(MpegPanelTest, DefaultsWithoutASettingsFile)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CMpegPanel& panel = dlg.m_MpegPanel;
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_MPEG1), 1u);
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_MPEG2), 0u);
        EXPECT_EQ(panel.m_SizeList.GetCurSel(), 0);
        EXPECT_EQ(panel.m_FramerateList.GetCurSel(), 0);
        // The order matters as well as the texts, because the position is what gets stored:
        // FramerateIndex 3 has to mean 25 fps.
        EXPECT_EQ(Entries(panel.m_FramerateList),
                  (std::vector<std::string>{"Original", "23.976 fps", "24 fps", "25 fps", "29 fps", "29.97 fps",
                                            "30 fps", "50 fps", "60 fps"}));
        EXPECT_EQ(panel.m_SizeList.GetCount(), 17);
        EXPECT_EQ(TextOf(panel, IDC_AUDIO_BITRATE), "128");
        EXPECT_EQ(TextOf(panel, IDC_VIDEO_BITRATE), "1140");
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_VBR_MODE), 0u);
        EXPECT_EQ(TextOf(panel, IDC_MPEG_QUALITY_TEXT), "90%");
        EXPECT_EQ(panel.m_QualitySlider.GetPos(), 90);
        EXPECT_EQ(panel.m_QualitySlider.GetRangeMax(), 100);
        EXPECT_TRUE(Enabled(panel, IDC_AUDIO_BITRATE));
        EXPECT_TRUE(Enabled(panel, IDC_VIDEO_BITRATE));
        // Bitrates and quality exclude each other: with VBR off the two boxes are open and the
        // slider is closed.
        EXPECT_FALSE(panel.m_QualitySlider.IsWindowEnabled());
        // The first entries stand for no fixed value: "Original" answers a frame rate of 0, and
        // the first size answers a width of 0.
        EXPECT_EQ(panel.GetOutputWidth(), 0);
        EXPECT_DOUBLE_EQ(panel.GetOutputFrameRate(), 0);
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

// How a typed value is committed.
enum class Commit { FocusLeaves, Enter };

// Types `text` into box `id` key by key (the box emptied first, with Backspace), then
// commits it. No message may come while typing, however the text looks on the way.
void TypeAndCommit(CDialog& panel, int id, const std::string& text, Commit how, RecordingDialogHook& hook)
{
    QWidget* box = panel.GetDlgItem(id)->GetWidget();
    QWidget* window = box->window();
    // A widget holds the keyboard focus only in the active window. Without this the box would have
    // no focus to lose, and the commit by leaving it would not happen.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    box->setFocus();
    // Backspace deletes to the left, so with the cursor at the start of the text the loop below
    // would never end.
    QTest::keyClick(box, Qt::Key_End);
    while (!static_cast<QLineEdit*>(box)->text().isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QString::fromStdString(text));
    // The hook must be empty on entry, since a message from an earlier step would be counted here
    // too. Emptying the box passes through "", which is refused when committed, so a check per
    // keystroke would show up here.
    EXPECT_TRUE(hook.MessageBoxes().empty()) << "a message while typing";
    if (how == Commit::Enter) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        // The focus goes to the panel's first list (the frame-rate or size list).
        QWidget* other = box->nextInFocusChain();
        // Skips widgets that Tab cannot reach or that are disabled, as they would not take the
        // focus. The chain is circular, so the panel's window needs at least one other widget that
        // qualifies.
        while (other == box || !(other->focusPolicy() & Qt::TabFocus) || !other->isEnabled())
            other = other->nextInFocusChain();
        other->setFocus();
        // Makes sure the box really lost the focus, which is the event under test.
        EXPECT_FALSE(box->hasFocus());
    }
    QTest::qWait(20);  // the focus change is told once it has happened
}

// The bitrate boxes are checked when the value is committed, not per keystroke: a refused
// value is told with its range, the box shows the last valid value again, and that value is
// the one stored and handed to jobs.
TEST_F(MpegPanelTest, BitrateBoxesAreCheckedWhenTheValueIsCommitted)
{
    struct Case {
        int box;
        const char* text;
        const char* message;  // null: accepted
        int audio, video;     // the settings (and the values jobs get) afterwards
    };
    // Each box has its own upper limit, and the limit itself is accepted: 1000 passes for audio,
    // while 4000 passes for video. Refused rows expect 128 and 1140 because every case starts from
    // the defaults. An empty box holds no number to compare with a range, so it gets a different
    // message.
    const Case cases[] = {
        {IDC_AUDIO_BITRATE, "2000", "Please enter an integer between 1 and 1000.", 128, 1140},
        {IDC_AUDIO_BITRATE, "3000", "Please enter an integer between 1 and 1000.", 128, 1140},
        {IDC_AUDIO_BITRATE, "0", "Please enter an integer between 1 and 1000.", 128, 1140},
        {IDC_AUDIO_BITRATE, "1000", nullptr, 1000, 1140},
        {IDC_VIDEO_BITRATE, "10001", "Please enter an integer between 1 and 10000.", 128, 1140},
        {IDC_VIDEO_BITRATE, "4000", nullptr, 128, 4000},
        {IDC_AUDIO_BITRATE, "", "Please enter a positive integer.", 128, 1140},
    };
    for (Commit how : {Commit::FocusLeaves, Commit::Enter})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.box) +
                         (how == Commit::Enter ? ", Enter" : ", focus leaves"));
            // Without this the 1000 accepted in one case could reach the next, which expects the
            // untouched audio box to show 128.
            ResetSettings();
            m_hook.Clear();
            RunMainWindow([&](CConverterDlg& dlg) {
                // Puts the MPEG panel on screen; a hidden box cannot take the keyboard focus.
                dlg.SelectFormat(1);
                CMpegPanel& panel = dlg.m_MpegPanel;
                TypeAndCommit(panel, c.box, c.text, how, m_hook);
                // The record, the shown text and the panel's member are checked separately, since
                // a refusal has to restore all three: after 2000 each of them is 128 again.
                EXPECT_EQ(theSettings.Mpeg.AudioRate, c.audio);
                EXPECT_EQ(theSettings.Mpeg.VideoRate, c.video);
                EXPECT_EQ(TextOf(panel, IDC_AUDIO_BITRATE), std::to_string(c.audio));
                EXPECT_EQ(TextOf(panel, IDC_VIDEO_BITRATE), std::to_string(c.video));
                EXPECT_EQ(panel.m_nAudioBitrate, UINT(c.audio));
                EXPECT_EQ(panel.m_nVideoBitrate, UINT(c.video));
                // The same value committed again is taken without a word.
                panel.CommitTypedValues();
            });
            // Taken after the window has closed, so a second message from the repeated commit or
            // from closing would spoil the count.
            const auto boxes = m_hook.MessageBoxes();
            if (c.message) {
                // An ASSERT, because the next line indexes the list; a failure ends the whole
                // test, including the remaining cases.
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, c.message);
            } else {
                EXPECT_TRUE(boxes.empty());
            }
        }
}

TEST_F(MpegPanelTest, VbrTypeListsAndSlider)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CMpegPanel& panel = dlg.m_MpegPanel;
        Click(panel, IDC_VBR_MODE);
        EXPECT_EQ(theSettings.Mpeg.IsVBRMode, 1);
        EXPECT_FALSE(Enabled(panel, IDC_AUDIO_BITRATE));
        EXPECT_FALSE(Enabled(panel, IDC_VIDEO_BITRATE));
        EXPECT_TRUE(panel.m_QualitySlider.IsWindowEnabled());
        // The slider position is the percentage itself: 37 is stored as 37 and shown as "37%".
        Drag(panel.m_QualitySlider, 37);
        EXPECT_EQ(theSettings.Mpeg.Qulity, 37);
        EXPECT_EQ(TextOf(panel, IDC_MPEG_QUALITY_TEXT), "37%");
        Click(panel, IDC_VBR_MODE);
        EXPECT_EQ(theSettings.Mpeg.IsVBRMode, 0);
        EXPECT_TRUE(Enabled(panel, IDC_AUDIO_BITRATE));
        EXPECT_FALSE(panel.m_QualitySlider.IsWindowEnabled());

        Click(panel, IDC_RADIO_MPEG2);
        EXPECT_EQ(theSettings.Mpeg.MPEGType, 1);
        // Choose also emits activated, which Qt does not send when the index is set from code.
        Choose(panel.m_SizeList, 12);
        Choose(panel.m_FramerateList, 3);
        EXPECT_EQ(theSettings.Mpeg.WidthHeightIndex, 12);
        EXPECT_EQ(theSettings.Mpeg.FramerateIndex, 3);
        // Both answers follow from the chosen positions: size entry 12 gives 352 by 288, and
        // frame-rate entry 3 is "25 fps".
        EXPECT_EQ(panel.GetOutputWidth(), 352);
        EXPECT_EQ(panel.GetOutputHeight(), 288);
        EXPECT_DOUBLE_EQ(panel.GetOutputFrameRate(), 25);
        Click(panel, IDC_RADIO_MPEG1);
        EXPECT_EQ(theSettings.Mpeg.MPEGType, 0);
    });
    // The MPEG settings are their own: the AVI ones keep theirs.
    EXPECT_EQ(theSettings.Avi.WidthHeightIndex, 0);
    EXPECT_EQ(theSettings.Wmv.Qulity, 90);
}

TEST_F(MpegPanelTest, StoredValuesComeBack)
{
    // Every value differs from its default, so a default cannot pass for a loaded one. 16 and 8
    // are the last positions of lists with 17 and 9 entries, which tests the upper edge. The keys
    // must keep this spelling, Qulity included.
    WriteSettings(
        "[Mpeg]\nMPEGType=1\nWidthHeightIndex=16\nFramerateIndex=8\nAudioRate=64\nVideoRate=3000\n"
        "IsVBRMode=1\nQulity=55\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        CMpegPanel& panel = dlg.m_MpegPanel;
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_MPEG2), 1u);
        EXPECT_EQ(panel.m_SizeList.GetCurSel(), 16);
        EXPECT_EQ(panel.m_FramerateList.GetCurSel(), 8);
        EXPECT_EQ(TextOf(panel, IDC_AUDIO_BITRATE), "64");
        EXPECT_EQ(TextOf(panel, IDC_VIDEO_BITRATE), "3000");
        EXPECT_EQ(TextOf(panel, IDC_MPEG_QUALITY_TEXT), "55%");
        EXPECT_EQ(panel.m_QualitySlider.GetPos(), 55);
        // The stored VBR flag has to set the enabling when the panel opens, without a click.
        EXPECT_FALSE(Enabled(panel, IDC_AUDIO_BITRATE));
        EXPECT_TRUE(panel.m_QualitySlider.IsWindowEnabled());
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(DiscPanelTest, DefaultsAndDiscTypes)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CDiscPanel& panel = dlg.m_DiscPanel;
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_VCD), 1u);
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_NTSC), 1u);
        EXPECT_EQ(TextOf(panel, IDC_DISC_WIDTH), "352");
        EXPECT_EQ(TextOf(panel, IDC_DISC_HEIGHT), "240");
        // The width is only shown here; it follows from the disc type and the TV system.
        EXPECT_FALSE(Enabled(panel, IDC_DISC_WIDTH));
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_SPLIT), 0u);
        EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), "600");
        EXPECT_FALSE(Enabled(panel, IDC_SPLIT_SIZE));
        EXPECT_EQ(panel.GetTargetType(), 1);

        struct Step {
            int radio;
            const char* width;
            const char* height;
            const char* split;
            int target;
        };
        // Each step changes one of the two choices and keeps the other, so the order matters. DVD
        // keeps NTSC and gives target 6, PAL then makes it 7, SVCD keeps PAL and gives 5, NTSC
        // makes it 4, and VCD ends at the default 1. The split size follows the disc type alone.
        const Step steps[] = {
            {IDC_RADIO_DVD, "720", "480", "4096", 6}, {IDC_RADIO_PAL, "720", "576", "4096", 7},
            {IDC_RADIO_SVCD, "480", "576", "600", 5}, {IDC_RADIO_NTSC, "480", "480", "600", 4},
            {IDC_RADIO_VCD, "352", "240", "600", 1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.radio);
            Click(panel, s.radio);
            EXPECT_EQ(TextOf(panel, IDC_DISC_WIDTH), s.width);
            EXPECT_EQ(TextOf(panel, IDC_DISC_HEIGHT), s.height);
            EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), s.split);
            EXPECT_EQ(panel.GetTargetType(), s.target);
            EXPECT_EQ(theSettings.Vcd.CDType, panel.m_nDiscType);
            EXPECT_EQ(theSettings.Vcd.TVType, panel.m_nTVType);
        }
        Click(panel, IDC_SPLIT);
        EXPECT_EQ(theSettings.Vcd.IsSplitSize, 1);
        EXPECT_TRUE(Enabled(panel, IDC_SPLIT_SIZE));
        Click(panel, IDC_SPLIT);
        EXPECT_EQ(theSettings.Vcd.IsSplitSize, 0);
        EXPECT_FALSE(Enabled(panel, IDC_SPLIT_SIZE));
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(DiscPanelTest, VcdAndSvcdShareASplitSizeDvdKeepsItsOwn)
{
    // Splitting has to be on, because the size box is disabled without it and could not be typed
    // into.
    WriteSettings("[Vcd]\nIsSplitSize=1\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        dlg.SelectFormat(2);
        CDiscPanel& panel = dlg.m_DiscPanel;
        EXPECT_TRUE(Enabled(panel, IDC_SPLIT_SIZE));
        TypeAndCommit(panel, IDC_SPLIT_SIZE, "650", Commit::FocusLeaves, m_hook);
        EXPECT_EQ(theSettings.Vcd.SplitSizeVCD, 650);
        Click(panel, IDC_RADIO_SVCD);
        EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), "650");
        Click(panel, IDC_RADIO_DVD);
        EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), "4096");
        TypeAndCommit(panel, IDC_SPLIT_SIZE, "2000", Commit::Enter, m_hook);
        EXPECT_EQ(theSettings.Vcd.SplitSizeDVD, 2000);
        // Committing a DVD size must not touch the one shared by VCD and SVCD.
        EXPECT_EQ(theSettings.Vcd.SplitSizeVCD, 650);
        Click(panel, IDC_RADIO_VCD);
        EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), "650");
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

// 5000 is refused for every disc type once it is committed, by leaving the box, by Enter or
// by a click on another choice of the panel (which still takes effect); the box shows the
// last valid value again, which stays stored.
TEST_F(DiscPanelTest, SplitSizeOutOfRangeIsRefusedForEveryDiscType)
{
    struct Way {
        const char* name;
        std::function<void(CDiscPanel&, RecordingDialogHook&)> commit;
    };
    const Way ways[] = {
        {"focus leaves",
         [](CDiscPanel& p, RecordingDialogHook& h) {
             TypeAndCommit(p, IDC_SPLIT_SIZE, "5000", Commit::FocusLeaves, h);
         }},
        {"Enter",
         [](CDiscPanel& p, RecordingDialogHook& h) { TypeAndCommit(p, IDC_SPLIT_SIZE, "5000", Commit::Enter, h); }},
        {"PAL clicked",
         [](CDiscPanel& p, RecordingDialogHook&) {
             // The text is put in without typing or Enter, so the click that follows has to bring
             // it to the check.
             p.GetDlgItem(IDC_SPLIT_SIZE)->SetWindowText("5000");
             Click(p, IDC_RADIO_PAL);
             EXPECT_EQ(theSettings.Vcd.TVType, 1);
         }},
    };
    for (const Way& way : ways)
        for (int radio : {IDC_RADIO_VCD, IDC_RADIO_SVCD, IDC_RADIO_DVD}) {
            SCOPED_TRACE(std::string(way.name) + ", radio " + std::to_string(radio));
            ResetSettings();
            m_hook.Clear();
            // Must come after ResetSettings, which deletes param.ini.
            WriteSettings("[Vcd]\nIsSplitSize=1\n");
            RunMainWindow([&](CConverterDlg& dlg) {
                dlg.SelectFormat(2);
                CDiscPanel& panel = dlg.m_DiscPanel;
                // The disc type is chosen before the commit because it decides which stored size
                // the box stands for.
                Click(panel, radio);
                way.commit(panel, m_hook);
                EXPECT_EQ(theSettings.Vcd.SplitSizeVCD, 600);
                EXPECT_EQ(theSettings.Vcd.SplitSizeDVD, 4096);
                EXPECT_EQ(TextOf(panel, IDC_SPLIT_SIZE), radio == IDC_RADIO_DVD ? "4096" : "600");
                EXPECT_EQ(panel.m_nSplitSize, radio == IDC_RADIO_DVD ? 4096u : 600u);
            });
            const auto boxes = m_hook.MessageBoxes();
            // One refusal gives one message, also when a click both commits the size and changes
            // the TV system.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Please enter an integer between 1 and 4096.");
        }
}

}  // namespace
