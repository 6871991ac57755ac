/*
 * Fills the About box as it opens: the controls are bound in DoDataExchange, then the version and
 * both link targets are read from the settings file.
 */
#include "workbench/AboutDlg.h"

#include "ui/skin.h"
#include "workbench/AppInfo.h"

IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOMEPAGE_LINK, m_HomePageLink);
    DDX_Control(pDX, IDC_SUPPORT_LINK, m_SupportLink);
}

BOOL CAboutDlg::OnInitDialog()
{
    Skin_RemoveSkin(GetDlgItem(IDC_HOMEPAGE_LINK));
    Skin_RemoveSkin(GetDlgItem(IDC_SUPPORT_LINK));
    // As in MFC, the base call runs DoDataExchange, so the links must get their targets after it.
    CDialog::OnInitDialog();

    SetDlgItemText(IDC_VERSION, "Morvane " + ReadAppVersion());
    m_HomePageLink.SetTarget(ReadHomePage());
    m_HomePageLink.SetUnderlineMode(1);
    m_SupportLink.SetTarget("mailto:" + ReadSupportAddress());
    m_SupportLink.SetUnderlineMode(1);
    return TRUE;
}
