// CWmvPanel: the settings panel for WMV output (template 165), a child dialog of the main
// window shown while that format is chosen: one of the WMV encoder's predefined profiles and
// its description, or the custom profile, chosen as the list's last entry (or Wmv.ProfileType 1
// in the settings file). The two profile-type radios are in the template but hidden; their
// handlers work all the same. The "Custom Profile Settings" button shows while the custom
// profile is in use, to reopen its dialog. Keeps the choices in theSettings.Wmv and sets up
// each WMV job on the encoder.
//
// Ownership: a member of the main window, which creates its window; it reaches the encoder
// through that parent, and owns the program's one custom profile dialog.
// Threads: user-interface thread.
#pragma once

#include "encoders/AsfwrightObj.h"
#include "resources/resource.h"
#include "settings/CustomProfileDlg.h"
#include "settings/PanelRules.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "widgets/ItemTipCombo.h"

class CWmvPanel : public CDialog {
    DECLARE_DYNAMIC(CWmvPanel)
public:
    static constexpr UINT IDD = IDD_WMV_PANEL;
    CWmvPanel();

    CItemTipCombo m_ProfileList;  // 1061: long profile names show in full in a tip
    int m_nProfileType = -1;      // radio group 1064: 0 predefined, 1 custom
    int m_nCustomPosition = -1;   // list position of the custom entry, after the predefined ones
    static constexpr const char* kCustomProfileEntry = "Custom profile...";
    CCustomProfileDlg m_CustomProfileDlg;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter and Escape inside a panel neither close nor hide it.
    void OnOK() override {}
    void OnCancel() override {}
    // F1 on the panel: its own help topic.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    const MessageMap* GetMessageMap() const override;

    // The panel's part of a WMV job, after SourceFile: the predefined profile's index, or the
    // custom values written on the encoder's custom profile object (Profile(0)), handed back
    // as CustomProfile with ProfileIndex 0.
    void SetupWmvJob(CAsfwrightObj& asfwright);

    void OnSelChangeProfile();
    void OnRadioPredefined();
    void OnRadioCustom();
    void OnCustomSettings();

private:
    CAsfwrightObj& Asfwright() const;
    ProfileSource Profiles() const;
    void UpdateDescription();
};
