// The WMV panel over Asfwright's real profile table, and the custom profile dialog filled by
// the encoder's events.
#include <algorithm>
#include <functional>

#include "common/modal_deadline.h"
#include "encoders/WmvProfileDriver.h"
#include "panels_fixture.h"

using panels_test::Choose;
using panels_test::Click;
using panels_test::Drag;
using panels_test::Entries;
using panels_test::PanelsTest;

namespace {

std::string TextOf(CWnd& dialog, int id)
{
    return dialog.GetDlgItem(id)->GetWindowText();
}

class WmvPanelTest : public PanelsTest {
protected:
    // The profile indexes Asfwright lists, asked of the control itself.
    static std::vector<long> ListedIndexes(CConverterDlg& dlg)
    {
        std::vector<long> listed;
        for (LONG i = 1; i < dlg.m_AsfwrightObj.GetProfileCount(); ++i)
            if (!IWmvProfile(dlg.m_AsfwrightObj.GetProfile(i)).GetUnlisted()) listed.push_back(i);
        return listed;
    }
};

TEST_F(WmvPanelTest, ListsTheListedProfilesAndOpensOnTheStoredOne)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        dlg.SelectFormat(3);  // on screen, so what shows can be asked
        CWmvPanel& panel = dlg.m_WmvPanel;
        const std::vector<long> listed = ListedIndexes(dlg);
        ASSERT_GE(listed.size(), 10u);
        std::vector<std::string> names;
        for (long i : listed) names.push_back(dlg.m_AsfwrightObj.GetProfileName(i));
        names.push_back("Custom profile...");  // after the predefined ones, which keep their positions
        EXPECT_EQ(Entries(panel.m_ProfileList), names);

        // Default index 10.
        const auto at = std::find(listed.begin(), listed.end(), 10L);
        ASSERT_NE(at, listed.end());
        EXPECT_EQ(panel.m_ProfileList.GetCurSel(), int(at - listed.begin()));
        EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION), dlg.m_AsfwrightObj.GetProfileDescription(10));
        EXPECT_TRUE(panel.m_ProfileList.IsWindowEnabled());
        for (int hidden : {IDC_RADIO_PREDEFINED, IDC_RADIO_CUSTOM, IDC_CUSTOM_SETTINGS})
            EXPECT_FALSE(panel.GetDlgItem(hidden)->IsWindowVisible()) << hidden;
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_PREDEFINED), 1u);

        for (size_t position : {size_t(0), size_t(4), listed.size() - 1}) {
            Choose(panel.m_ProfileList, int(position));
            EXPECT_EQ(theSettings.Wmv.ProfilesIndex, listed[position]);
            EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION),
                      dlg.m_AsfwrightObj.GetProfileDescription(listed[position]));
        }
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

// An index outside the walk leaves the list on its first entry; the setting stays as it is
// and is what the description and the jobs use.
TEST_F(WmvPanelTest, StoredIndexOutsideTheListOpensOnTheFirstEntry)
{
    struct Case {
        const char* name;
        int index;
        bool described;  // the encoder answers a description for it
    };
    const Case cases[] = {{"custom slot", 0, true}, {"past the table", 999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        m_hook.Clear();
        WriteSettings("[Wmv]\nProfilesIndex=" + std::to_string(c.index) + "\n");
        RunMainWindow([&](CConverterDlg& dlg) {
            CWmvPanel& panel = dlg.m_WmvPanel;
            EXPECT_EQ(panel.m_ProfileList.GetCurSel(), 0);
            EXPECT_EQ(theSettings.Wmv.ProfilesIndex, c.index);
            if (c.described) {
                EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION), dlg.m_AsfwrightObj.GetProfileDescription(c.index));
            }
        });
        // Asfwright refuses a description past its table; the framework reports the failed call.
        EXPECT_EQ(m_hook.MessageBoxes().size(), c.described ? 0u : 1u);
    }
}

TEST_F(WmvPanelTest, CustomProfileTypeShowsTheCustomDescription)
{
    WriteSettings("[Wmv]\nProfileType=1\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        dlg.SelectFormat(3);  // on screen, so what shows can be asked
        CWmvPanel& panel = dlg.m_WmvPanel;
        EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION),
                  "User defined profile. Framerate:30.00, Key Frame:10, Qulity:90, Video Codec Name:Full Frames "
                  "(uncompressed), Audio Codec Name:None (PCM) ");
        // The list stays open: it is the way back to a predefined profile.
        EXPECT_TRUE(panel.m_ProfileList.IsWindowEnabled());
        EXPECT_TRUE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowEnabled());
        EXPECT_TRUE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowVisible());
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_CUSTOM), 1u);
        EXPECT_EQ(panel.m_ProfileList.GetCurSel(), panel.m_ProfileList.GetCount() - 1);

        // The hidden radios still switch the type.
        Click(panel, IDC_RADIO_PREDEFINED);
        EXPECT_EQ(theSettings.Wmv.ProfileType, 0);
        EXPECT_TRUE(panel.m_ProfileList.IsWindowEnabled());
        EXPECT_FALSE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowEnabled());
        EXPECT_FALSE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowVisible());
        EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION), dlg.m_AsfwrightObj.GetProfileDescription(10));
        Click(panel, IDC_RADIO_CUSTOM);
        EXPECT_EQ(theSettings.Wmv.ProfileType, 1);
        EXPECT_TRUE(panel.m_ProfileList.IsWindowEnabled());
        // Choosing a profile in the list goes back to the predefined profiles.
        Choose(panel.m_ProfileList, 2);
        EXPECT_EQ(theSettings.Wmv.ProfileType, 0);
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_PREDEFINED), 1u);
        EXPECT_FALSE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowEnabled());
    });
}

// The list's last entry is the way in: it switches to the custom profile and opens its dialog,
// without ever becoming a profile index; the button and the list reopen it; a predefined entry
// is the way back.
TEST_F(WmvPanelTest, CustomEntryOpensTheCustomProfileAndLeavesTheIndexAlone)
{
    WriteSettings("[Wmv]\nProfilesIndex=4\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        dlg.SelectFormat(3);  // on screen, so what shows can be asked
        CWmvPanel& panel = dlg.m_WmvPanel;
        const std::vector<long> listed = ListedIndexes(dlg);
        const int custom = panel.m_ProfileList.GetCount() - 1;
        ASSERT_EQ(custom, int(listed.size()));
        EXPECT_FALSE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowVisible());

        int opened = 0;
        m_hook.OnNextModal([&](CDialog& d) {
            ++opened;
            EXPECT_EQ(theSettings.Wmv.ProfileType, 1);  // already custom while the dialog is open
            auto& box = static_cast<CCustomProfileDlg&>(d);
            box.GetDlgItem(IDC_CUSTOM_FRAMERATE)->SetWindowText("25");
            Click(box, IDOK);
        });
        Choose(panel.m_ProfileList, custom);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(theSettings.Wmv.ProfileType, 1);
        EXPECT_EQ(theSettings.Wmv.ProfilesIndex, 4);
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_RADIO_CUSTOM), 1u);
        EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION)
                      .rfind("User defined profile. Framerate:25.00, Key Frame:10, "
                             "Qulity:90, Video Codec Name:",
                             0),
                  0u);
        EXPECT_TRUE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowVisible());
        EXPECT_TRUE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowEnabled());

        // Reopened from the list and from the button; Cancel keeps the values.
        for (auto reopen : {std::function<void()>([&] { Choose(panel.m_ProfileList, custom); }),
                            std::function<void()>([&] { Click(panel, IDC_CUSTOM_SETTINGS); })}) {
            m_hook.OnNextModal([&](CDialog& d) {
                ++opened;
                Click(d, IDCANCEL);
            });
            reopen();
        }
        EXPECT_EQ(opened, 3);
        EXPECT_DOUBLE_EQ(theSettings.Wmv.FrameRate, 25);
        EXPECT_EQ(theSettings.Wmv.ProfilesIndex, 4);

        // A predefined entry is the way back, at its usual position.
        Choose(panel.m_ProfileList, 0);
        EXPECT_EQ(theSettings.Wmv.ProfileType, 0);
        EXPECT_EQ(theSettings.Wmv.ProfilesIndex, listed[0]);
        EXPECT_EQ(TextOf(panel, IDC_PROFILE_DESCRIPTION), dlg.m_AsfwrightObj.GetProfileDescription(listed[0]));
        EXPECT_FALSE(panel.GetDlgItem(IDC_CUSTOM_SETTINGS)->IsWindowVisible());
    });
    EXPECT_TRUE(m_hook.MessageBoxes().empty());
}

TEST_F(WmvPanelTest, CustomProfileDialogListsChoosesAndCancels)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        dlg.SelectFormat(3);  // on screen, so what shows can be asked
        CWmvPanel& panel = dlg.m_WmvPanel;
        std::vector<std::string> audioNames;
        m_hook.OnNextModal([&](CDialog& d) {
            auto& custom = static_cast<CCustomProfileDlg&>(d);
            audioNames = Entries(custom.m_AudioCodecList);
            ASSERT_GE(audioNames.size(), 2u);
            EXPECT_EQ(audioNames, custom.m_AudioCodecNames);
            EXPECT_EQ(custom.m_AudioCodecIds.size(), audioNames.size());
            EXPECT_EQ(Entries(custom.m_VideoCodecList), custom.m_VideoCodecNames);
            EXPECT_EQ(custom.m_AudioCodecList.GetCurSel(), 0);
            EXPECT_EQ(custom.m_VideoCodecList.GetCurSel(), 0);
            EXPECT_EQ(TextOf(custom, IDC_CUSTOM_FRAMERATE), "30");
            EXPECT_EQ(TextOf(custom, IDC_CUSTOM_KEYFRAME), "10");
            EXPECT_EQ(TextOf(custom, IDC_CUSTOM_QUALITY_TEXT), "90");
            EXPECT_EQ(custom.m_QualitySlider.GetPos(), 90);

            // Another audio codec: its formats replace the list, the first one selected.
            Choose(custom.m_AudioCodecList, 1);
            EXPECT_EQ(theSettings.Wmv.AudioCodecIndex, 1);
            EXPECT_EQ(theSettings.Wmv.AudioCodecName, audioNames[1]);
            EXPECT_EQ(theSettings.Wmv.AudioCodecIdentifier, custom.m_AudioCodecIds[1]);
            EXPECT_GT(custom.m_AudioFormatList.GetCount(), 0);
            EXPECT_EQ(custom.m_AudioFormatList.GetCurSel(), 0);
            const int last = custom.m_VideoCodecList.GetCount() - 1;
            Choose(custom.m_VideoCodecList, last);
            EXPECT_EQ(theSettings.Wmv.VideoCodecIndex, last);
            EXPECT_EQ(theSettings.Wmv.VideoCodecName, custom.m_VideoCodecNames[last]);

            // Typed numbers not yet read back give way to the dialog's values when the slider moves.
            custom.GetDlgItem(IDC_CUSTOM_KEYFRAME)->SetWindowText("99");
            Drag(custom.m_QualitySlider, 40);
            EXPECT_EQ(TextOf(custom, IDC_CUSTOM_QUALITY_TEXT), "40");
            EXPECT_EQ(TextOf(custom, IDC_CUSTOM_KEYFRAME), "10");
            Click(custom, IDCANCEL);
        });
        theSettings.Wmv.ProfileType = 1;
        panel.OnCustomSettings();
        EXPECT_EQ(theSettings.Wmv.AudioCodecIndex, 1);
        EXPECT_EQ(theSettings.Wmv.Qulity, 90);
        EXPECT_EQ(theSettings.Wmv.KeyFrame, 10);
        EXPECT_EQ(theSettings.Wmv.AudioFormatIndex, 0);
        EXPECT_NE(TextOf(panel, IDC_PROFILE_DESCRIPTION).find("Audio Codec Name:" + audioNames.at(1) + " "),
                  std::string::npos);

        // Opened again: the lists are filled anew, not appended to; OK stores everything.
        m_hook.OnNextModal([&](CDialog& d) {
            auto& custom = static_cast<CCustomProfileDlg&>(d);
            EXPECT_EQ(Entries(custom.m_AudioCodecList), audioNames);
            EXPECT_EQ(custom.m_AudioCodecList.GetCurSel(), 1);
            if (custom.m_AudioFormatList.GetCount() > 1) custom.m_AudioFormatList.SetCurSel(1);
            custom.GetDlgItem(IDC_CUSTOM_FRAMERATE)->SetWindowText("15");
            custom.GetDlgItem(IDC_CUSTOM_KEYFRAME)->SetWindowText("oops");
            Click(custom, IDOK);
            // The bad number is reported; what came before it is stored; the dialog stays.
            EXPECT_TRUE(custom.IsWindowVisible());
            EXPECT_DOUBLE_EQ(theSettings.Wmv.FrameRate, 15);
            EXPECT_EQ(theSettings.Wmv.KeyFrame, 10);
            custom.GetDlgItem(IDC_CUSTOM_KEYFRAME)->SetWindowText("12");
            Drag(custom.m_QualitySlider, 75);
            Click(custom, IDOK);
        });
        EXPECT_EQ(testkit::DoModalWithin(panel.m_CustomProfileDlg), IDOK);
        EXPECT_DOUBLE_EQ(theSettings.Wmv.FrameRate, 15);
        EXPECT_EQ(theSettings.Wmv.KeyFrame, 10);  // the slider wrote the dialog's values back first
        EXPECT_EQ(theSettings.Wmv.Qulity, 75);
        EXPECT_EQ(theSettings.Wmv.AudioCodecIndex, 1);
    });
    const auto boxes = m_hook.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer.");
}

}  // namespace
