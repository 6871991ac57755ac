/*
 * Puts the caller's message into the dialog once the base class has set it up, then beeps.
 */
#include "workbench/CompletedDlg.h"

#include "resources/resource.h"
#include "ui/msgbox.h"

IMPLEMENT_DYNAMIC(CCompletedDlg, CDialog)

CCompletedDlg::CCompletedDlg(CWnd* parent) : CDialog(IDD_COMPLETED, parent) {}

BOOL CCompletedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MESSAGE, m_strMessage);
    MessageBeep(0);
    return TRUE;
}
