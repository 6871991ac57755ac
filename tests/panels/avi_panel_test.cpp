// The AVI panel over Riffwright's real codec lists: first-start choices, stored indexes, the
// About and Setting buttons, and what a job hands to the encoder.
#include <algorithm>

#include "encoders/AVICodecDriver.h"
#include "panels_fixture.h"
#include "ui/propframe/PropertyFrame.h"
#include "ui/propframe/PropertyFrameDialog.h"

using panels_test::Choose;
using panels_test::Entries;
using panels_test::PanelsTest;

namespace {

// The helpers take the window as an argument because the tests reach it only inside the
// RunMainWindow callback.
class AviPanelTest : public PanelsTest {
protected:
    // Riffwright's names of one list, read from the control as the panel does.
    static std::vector<std::string> CodecNames(CConverterDlg& dlg, LONG category)
    {
        // Names are gathered in the control's index order, so a position in this vector is also
        // the codec index that the settings store. Any category other than convCategoryAudio is
        // read through GetVideoCodec.
        std::vector<std::string> names;
        for (LONG i = 0; i < dlg.m_RiffwrightObj.GetCodecCount(category); ++i) {
            ComPtr<IDispatch> codec = category == convCategoryAudio ? dlg.m_RiffwrightObj.GetAudioCodec(i)
                                                                    : dlg.m_RiffwrightObj.GetVideoCodec(i);
            names.push_back(IAVICodec(codec).GetCodecName());
        }
        return names;
    }
    static std::string GetText(CConverterDlg& dlg, DISPID id)
    {
        // The text starts as "unset" so that a property read which writes nothing cannot pass for
        // the empty string that the "beyond the list" case expects.
        std::string text = "unset";
        AfxInvokeHelper(dlg.m_RiffwrightObj.GetControlDispatch().Get(), id, DISPATCH_PROPERTYGET, VT_BSTR, &text,
                        VTS_NONE, {});
        return text;
    }
    static int LastContaining(const std::vector<std::string>& names, const std::vector<std::string>& parts)
    {
        // The last match wins, and -1 means no match: names {"Div a", "x", "DIV b"} with parts
        // {"Div", "DIV"} give 2. The search is case-sensitive, which is why the caller passes both
        // spellings.
        int last = -1;
        for (size_t i = 0; i < names.size(); ++i)
            for (const std::string& part : parts)
                if (names[i].find(part) != std::string::npos) last = static_cast<int>(i);
        return last;
    }
};

TEST_F(AviPanelTest, FirstStartChoosesMpegLayerAndDivxAndStoresThem)
{
    // Both live outside the callback because param.ini is compared with them after the window has
    // closed. The start value -2 is neither a list index nor the -1 of a failed search.
    int audio = -2, video = -2;
    RunMainWindow([&](CConverterDlg& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        const std::vector<std::string> audioNames = CodecNames(dlg, convCategoryAudio);
        const std::vector<std::string> videoNames = CodecNames(dlg, convCategoryVideo);
        EXPECT_EQ(Entries(panel.m_AudioCodecList), audioNames);
        EXPECT_EQ(Entries(panel.m_VideoCodecList), videoNames);
        // A failed ASSERT inside the callback leaves only the lambda, so the param.ini checks
        // below still run. This one also guards the read of videoNames[0].
        ASSERT_FALSE(videoNames.empty());
        EXPECT_EQ(videoNames[0], "<<< No compression >>>");

        // The media layer offers an MP3 compressor and a DivX one, so both rules find a match.
        audio = LastContaining(audioNames, {"MPEG Layer"});
        video = LastContaining(videoNames, {"Div", "DIV"});
        // The bound is 0 and not -1: a failed search gives -1, and in the video list index 0 is
        // the "no compression" entry, which the rule must not end on.
        ASSERT_GT(audio, 0);
        ASSERT_GT(video, 0);
        // The audio rule's pick is MP3, the AVI default.
        EXPECT_EQ(audioNames[size_t(audio)], "MPEG Layer-3");
        EXPECT_EQ(theSettings.Avi.AudioCompressorIndex, audio);
        EXPECT_EQ(theSettings.Avi.VideoCompressorIndex, video);
        EXPECT_EQ(panel.m_AudioCodecList.GetCurSel(), audio);
        EXPECT_EQ(panel.m_VideoCodecList.GetCurSel(), video);
        EXPECT_EQ(panel.m_SizeList.GetCurSel(), 0);
        EXPECT_EQ(panel.m_FramerateList.GetCurSel(), 0);
        EXPECT_EQ(Entries(panel.m_FramerateList).at(8), "29.976 fps");
        EXPECT_EQ(Entries(panel.m_SizeList).back(), "720 X 576");
    });
    const std::string saved = program_test::ReadFile(m_programDir + "param.ini");
    // The closing newline makes the match exact. Without it an expected index of 1 would also be
    // found in a stored 12.
    EXPECT_NE(saved.find("AudioCompressorIndex=" + std::to_string(audio) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("VideoCompressorIndex=" + std::to_string(video) + "\n"), std::string::npos) << saved;
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(AviPanelTest, StoredIndexesAreSelectedAsTheyStand)
{
    struct Case {
        const char* name;
        int index;
        bool selected;
    };
    const Case cases[] = {{"index 3", 3, true}, {"beyond the list", 999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // theSettings is global and outlives each window, so it is reset to keep the first case's
        // values out of the second. The settings file has to be written before RunMainWindow,
        // whose window is expected to start with those values.
        theSettings = ConverterSettings();
        const std::string index = std::to_string(c.index);
        WriteSettings("[Avi]\nVideoCompressorIndex=" + index + "\nAudioCompressorIndex=" + index +
                      "\nWidthHeightIndex=14\nFramerateIndex=5\n");
        RunMainWindow([&](CConverterDlg& dlg) {
            CAviPanel& panel = dlg.m_AviPanel;
            // -1 is the combo box's "nothing selected". For 999 the list shows no selection while
            // the setting keeps 999, so the stored index is neither clamped nor replaced by the
            // first-start choice.
            EXPECT_EQ(panel.m_VideoCodecList.GetCurSel(), c.selected ? c.index : -1);
            EXPECT_EQ(panel.m_AudioCodecList.GetCurSel(), c.selected ? c.index : -1);
            EXPECT_EQ(theSettings.Avi.VideoCompressorIndex, c.index);
            EXPECT_EQ(theSettings.Avi.AudioCompressorIndex, c.index);
            EXPECT_EQ(panel.GetOutputWidth(), 640);
            EXPECT_EQ(panel.GetOutputHeight(), 480);
            EXPECT_DOUBLE_EQ(panel.GetOutputFrameRate(), 23.976);

            // The job hands the codec objects of the stored indexes; one beyond the list views no
            // entry, and Riffwright then has no compressor for that stream.
            panel.SetupAviJob(dlg.m_RiffwrightObj);
            // Properties 28 and 29 are read after SetupAviJob, which hands over the codecs; they
            // are compared with the GUIDs of the video and audio codec at the stored index.
            const std::string video = GetText(dlg, 28), audio = GetText(dlg, 29);
            if (c.selected) {
                EXPECT_EQ(video, IAVICodec(dlg.m_RiffwrightObj.GetVideoCodec(c.index)).GetGuid());
                EXPECT_EQ(audio, IAVICodec(dlg.m_RiffwrightObj.GetAudioCodec(c.index)).GetGuid());
                // Without this check two empty strings would count as a match in the equality
                // tests above.
                EXPECT_FALSE(video.empty());
            } else {
                EXPECT_EQ(video, "");
                EXPECT_EQ(audio, "");
            }
        });
    }
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(AviPanelTest, ButtonsFollowTheSelectedVideoCodecOnly)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        CWnd& about = *panel.GetDlgItem(IDC_CODEC_ABOUT);
        CWnd& setting = *panel.GetDlgItem(IDC_CODEC_SETTING);
        const int count = panel.m_VideoCodecList.GetCount();
        // Keeps the first entry that has both pages, for the second half of the test; it stays -1
        // if there is none.
        int withPages = -1;
        for (int i = 0; i < count; ++i) {
            Choose(panel.m_VideoCodecList, i);
            // The expected button states come from a codec object fetched afresh from the control
            // by the same index, not from anything the panel holds.
            IAVICodec codec(dlg.m_RiffwrightObj.GetVideoCodec(i));
            const bool hasAbout = codec.GetHasAboutPage(), hasConfig = codec.GetHasConfigPage();
            EXPECT_EQ(theSettings.Avi.VideoCompressorIndex, i);
            EXPECT_EQ(bool(about.IsWindowEnabled()), hasAbout) << i;
            EXPECT_EQ(bool(setting.IsWindowEnabled()), hasConfig) << i;
            if (hasAbout && hasConfig && withPages < 0) withPages = i;
        }
        ASSERT_GE(withPages, 0) << "no video compressor with pages";

        // "<<< No compression >>>" has no pages: both off at once; an audio choice changes nothing.
        Choose(panel.m_VideoCodecList, 0);
        EXPECT_FALSE(about.IsWindowEnabled());
        EXPECT_FALSE(setting.IsWindowEnabled());
        // An audio choice is tried once with the buttons off and, further down, once with them on,
        // so a handler that wrongly enabled them and one that wrongly disabled them would both
        // show.
        Choose(panel.m_AudioCodecList, panel.m_AudioCodecList.GetCount() - 1);
        EXPECT_EQ(theSettings.Avi.AudioCompressorIndex, panel.m_AudioCodecList.GetCount() - 1);
        EXPECT_FALSE(about.IsWindowEnabled());
        Choose(panel.m_VideoCodecList, withPages);
        EXPECT_TRUE(about.IsWindowEnabled());
        Choose(panel.m_AudioCodecList, 0);
        EXPECT_TRUE(about.IsWindowEnabled());
        EXPECT_TRUE(setting.IsWindowEnabled());

        Choose(panel.m_SizeList, 3);
        Choose(panel.m_FramerateList, 9);
        EXPECT_EQ(theSettings.Avi.WidthHeightIndex, 3);
        EXPECT_EQ(theSettings.Avi.FramerateIndex, 9);
    });
}

// "About" and "Setting" open Riffwright's frames for the selected video codec (never the
// audio one), owned by the main window.
TEST_F(AviPanelTest, AboutAndSettingOpenTheVideoCodecsFramesOverTheMainWindow)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        const std::vector<std::string> names = Entries(panel.m_VideoCodecList);
        // The codec is found by name and its iterator distance becomes the list position, so the
        // test does not depend on where the entry stands.
        const auto divx = std::find(names.begin(), names.end(), "DivX MPEG-4 Codec");
        ASSERT_NE(divx, names.end());
        Choose(panel.m_VideoCodecList, int(divx - names.begin()));
        Choose(panel.m_AudioCodecList, panel.m_AudioCodecList.GetCount() - 1);
        struct Case {
            int button;
            const char* name;
        };
        for (const Case& c : {Case{IDC_CODEC_ABOUT, "About"}, Case{IDC_CODEC_SETTING, "Setting"}}) {
            SCOPED_TRACE(c.name);
            CWnd* owner = nullptr;
            std::string caption;
            // The hook must be set before the click, since the frame opens during it. Owner and
            // caption are copied out while the dialog exists, and EndDialog lets the modal call
            // return.
            m_hook.OnNextModal([&](CDialog& d) {
                owner = d.m_pParentWnd;
                caption = d.GetWindowText();
                d.EndDialog(IDCANCEL);
            });
            const size_t before = m_hook.ModalDialogs().size();
            panels_test::Click(panel, c.button);
            const std::vector<UINT> modals = m_hook.ModalDialogs();
            // Exactly one dialog may have opened. The ASSERT also protects modals.back(), which is
            // undefined on an empty vector.
            ASSERT_EQ(modals.size(), before + 1);
            EXPECT_EQ(modals.back(), IDD_PROPERTY_FRAME);
            EXPECT_EQ(owner, &dlg);
            EXPECT_NE(caption.find("DivX"), std::string::npos) << caption;
        }
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

}  // namespace
