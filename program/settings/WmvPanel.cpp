/*
 * Keeps the WMV profile list, the description text and the stored choice in step, and turns that
 * choice into encoder calls for a job. The handlers write theSettings.Wmv first and then call
 * UpdateDescription, which reads the settings rather than the controls. SetupWmvJob also works
 * from the settings alone. List positions are not profile indexes, so ListedProfiles and
 * ProfileIndexForPosition translate between them.
 */
#include "settings/WmvPanel.h"

#include "encoders/WmvProfileDriver.h"
#include "settings/ConverterSettings.h"
#include "workbench/ConverterWindow.h"
#include "workbench/HelpTopic.h"

IMPLEMENT_DYNAMIC(CWmvPanel, CDialog)

CWmvPanel::CWmvPanel() : CDialog(IDD) {}

const MessageMap* CWmvPanel::GetMessageMap() const
{
    static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                      .Command(IDC_PROFILE_LIST, CBN_SELCHANGE, &CWmvPanel::OnSelChangeProfile)
                                      .Command(IDC_RADIO_PREDEFINED, &CWmvPanel::OnRadioPredefined)
                                      .Command(IDC_RADIO_CUSTOM, &CWmvPanel::OnRadioCustom)
                                      .Command(IDC_CUSTOM_SETTINGS, &CWmvPanel::OnCustomSettings);
    return &map;
}

// Only the radio index is exchanged as a value. The list's selection is read and set directly on
// the control, so UpdateData(FALSE) leaves it alone.
void CWmvPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROFILE_LIST, m_ProfileList);
    DDX_Radio(pDX, IDC_RADIO_PREDEFINED, m_nProfileType);
}

CAsfwrightObj& CWmvPanel::Asfwright() const
{
    // The cast also gives null when there is no parent, so a call made before the panel has its
    // main window throws here.
    auto* mainWindow = dynamic_cast<IConverterWindow*>(GetParent());
    if (!mainWindow) AfxThrowDispatchException(E_NOINTERFACE, DISPID_UNKNOWN);
    return mainWindow->GetAsfwright();
}

ProfileSource CWmvPanel::Profiles() const
{
    // The lambdas keep this raw pointer, so a ProfileSource must not outlive the encoder object.
    CAsfwrightObj* asfwright = &Asfwright();
    return ProfileSource{
        [asfwright] { return static_cast<long>(asfwright->GetProfileCount()); },
        [asfwright](long index) { return IWmvProfile(asfwright->GetProfile(index)).GetUnlisted() != FALSE; },
    };
}

BOOL CWmvPanel::OnInitDialog()
{
    // Binds m_ProfileList to its control, so it has to run before the first AddString.
    CDialog::OnInitDialog();

    int shown = 0;
    // Positions follow the order of this walk: if it yields 1, 3, 4, a stored index 3 is shown at
    // position 1 and the custom entry lands at position 3. This holds only while the list keeps
    // insertion order.
    const std::vector<long> listed = ListedProfiles(Profiles(), theSettings.Wmv.ProfilesIndex, &shown);
    for (long index : listed) m_ProfileList.AddString(Asfwright().GetProfileName(index));
    // After every predefined profile, so their positions and the stored index keep their meaning.
    m_nCustomPosition = static_cast<int>(listed.size());
    m_ProfileList.AddString(kCustomProfileEntry);

    m_nProfileType = theSettings.Wmv.ProfileType;
    m_ProfileList.SetCurSel(m_nProfileType != 0 ? m_nCustomPosition : shown);
    UpdateData(FALSE);
    UpdateDescription();
    return TRUE;
}

void CWmvPanel::UpdateDescription()
{
    CWnd* customSettings = GetDlgItem(IDC_CUSTOM_SETTINGS);
    // Any nonzero type counts as custom, as in OnInitDialog and SetupWmvJob.
    if (theSettings.Wmv.ProfileType != 0) {
        const auto& wmv = theSettings.Wmv;
        SetDlgItemText(IDC_PROFILE_DESCRIPTION, CustomProfileDescription(wmv.FrameRate, wmv.KeyFrame, wmv.Qulity,
                                                                         wmv.VideoCodecName, wmv.AudioCodecName));
        // The list stays open: choosing a predefined profile in it is the way back.
        m_ProfileList.EnableWindow(TRUE);
        customSettings->ShowWindow(SW_SHOW);
        customSettings->EnableWindow(TRUE);
    } else {
        SetDlgItemText(IDC_PROFILE_DESCRIPTION, Asfwright().GetProfileDescription(theSettings.Wmv.ProfilesIndex));
        m_ProfileList.EnableWindow(TRUE);
        customSettings->ShowWindow(SW_HIDE);
        customSettings->EnableWindow(FALSE);
    }
}

void CWmvPanel::OnSelChangeProfile()
{
    if (m_ProfileList.GetCurSel() == m_nCustomPosition) {
        // The custom entry is no profile index: it switches the type and opens its settings.
        OnRadioCustom();
        OnCustomSettings();
        return;
    }
    // Walks the encoder's profiles again, so the result matches the list only while they are the
    // same as when it was filled.
    theSettings.Wmv.ProfilesIndex = ProfileIndexForPosition(Profiles(), m_ProfileList.GetCurSel());
    if (theSettings.Wmv.ProfileType != 0) {
        // A predefined profile chosen while the custom one was in use: back to predefined.
        theSettings.Wmv.ProfileType = 0;
        m_nProfileType = 0;
        UpdateData(FALSE);
    }
    UpdateDescription();
}

void CWmvPanel::OnRadioPredefined()
{
    theSettings.Wmv.ProfileType = 0;
    m_nProfileType = 0;
    UpdateData(FALSE);
    // The list leaves the custom entry for the stored profile.
    int shown = 0;
    // Called only for the position; the returned indexes are not needed.
    ListedProfiles(Profiles(), theSettings.Wmv.ProfilesIndex, &shown);
    m_ProfileList.SetCurSel(shown);
    UpdateDescription();
}

void CWmvPanel::OnRadioCustom()
{
    theSettings.Wmv.ProfileType = 1;
    m_nProfileType = 1;
    UpdateData(FALSE);
    m_ProfileList.SetCurSel(m_nCustomPosition);
    UpdateDescription();
}

void CWmvPanel::OnCustomSettings()
{
    // The result is ignored because a codec choice is stored even when the dialog is cancelled, so
    // the description is rebuilt either way.
    m_CustomProfileDlg.DoModal();
    UpdateDescription();
}

void CWmvPanel::SetupWmvJob(CAsfwrightObj& asfwright)
{
    const auto& wmv = theSettings.Wmv;
    if (wmv.ProfileType == 0) {
        asfwright.SetProfileIndex(wmv.ProfilesIndex);
        return;
    }
    // The encoder's custom slot is the profile object the program fills.
    IWmvProfile profile(asfwright.GetProfile(0));
    profile.SetAudioCodecId(wmv.AudioCodecIdentifier);
    profile.SetVideoCodecId(wmv.VideoCodecIdentifier);
    profile.SetAudioFormat(wmv.AudioFormatIndex);
    profile.SetVideoFrameRate(wmv.FrameRate);
    profile.SetKeyFrameInterval(wmv.KeyFrame);
    profile.SetVideoQuality(wmv.Qulity);
    asfwright.SetCustomProfile(profile.GetDispatch());
    // Index 0 is never offered in the list, so it can stand for the custom profile without
    // clashing with a predefined choice.
    asfwright.SetProfileIndex(0);
}

void CWmvPanel::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpWmvPanel);
}
