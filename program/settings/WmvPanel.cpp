#include "settings/WmvPanel.h"

#include "encoders/WmvProfileDriver.h"
#include "settings/ConverterSettings.h"
#include "workbench/ConverterDlg.h"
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

void CWmvPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROFILE_LIST, m_ProfileList);
    DDX_Radio(pDX, IDC_RADIO_PREDEFINED, m_nProfileType);
}

CAsfwrightObj& CWmvPanel::Asfwright() const
{
    auto* mainWindow = dynamic_cast<CConverterDlg*>(GetParent());
    if (!mainWindow) AfxThrowDispatchException(E_NOINTERFACE, DISPID_UNKNOWN);
    return mainWindow->m_AsfwrightObj;
}

ProfileSource CWmvPanel::Profiles() const
{
    CAsfwrightObj* asfwright = &Asfwright();
    return ProfileSource{
        [asfwright] { return static_cast<long>(asfwright->GetProfileCount()); },
        [asfwright](long index) { return IWmvProfile(asfwright->GetProfile(index)).GetUnlisted() != FALSE; },
    };
}

BOOL CWmvPanel::OnInitDialog()
{
    CDialog::OnInitDialog();

    int shown = 0;
    const std::vector<long> listed = ListedProfiles(Profiles(), theSettings.Wmv.ProfilesIndex, &shown);
    for (long index : listed) m_ProfileList.AddString(Asfwright().GetProfileName(index));
    m_ProfileList.SetCurSel(shown);

    m_nProfileType = theSettings.Wmv.ProfileType;
    UpdateData(FALSE);
    UpdateDescription();
    return TRUE;
}

void CWmvPanel::UpdateDescription()
{
    CWnd* customSettings = GetDlgItem(IDC_CUSTOM_SETTINGS);
    if (theSettings.Wmv.ProfileType != 0) {
        const auto& wmv = theSettings.Wmv;
        SetDlgItemText(IDC_PROFILE_DESCRIPTION, CustomProfileDescription(wmv.FrameRate, wmv.KeyFrame, wmv.Qulity,
                                                                         wmv.VideoCodecName, wmv.AudioCodecName));
        m_ProfileList.EnableWindow(FALSE);
        customSettings->EnableWindow(TRUE);
    } else {
        SetDlgItemText(IDC_PROFILE_DESCRIPTION, Asfwright().GetProfileDescription(theSettings.Wmv.ProfilesIndex));
        m_ProfileList.EnableWindow(TRUE);
        customSettings->EnableWindow(FALSE);
    }
}

void CWmvPanel::OnSelChangeProfile()
{
    theSettings.Wmv.ProfilesIndex = ProfileIndexForPosition(Profiles(), m_ProfileList.GetCurSel());
    UpdateDescription();
}

void CWmvPanel::OnRadioPredefined()
{
    theSettings.Wmv.ProfileType = 0;
    UpdateDescription();
}

void CWmvPanel::OnRadioCustom()
{
    theSettings.Wmv.ProfileType = 1;
    UpdateDescription();
}

void CWmvPanel::OnCustomSettings()
{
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
    asfwright.SetProfileIndex(0);
}

void CWmvPanel::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpWmvPanel);
}
