#include "workbench/ShutdownDlg.h"

#include "resources/resource.h"
#include "workbench/ShutdownComputer.h"

IMPLEMENT_DYNAMIC(CShutdownDlg, CDialog)

CShutdownDlg::CShutdownDlg(CWnd* parent) : CDialog(IDD_SHUTDOWN, parent) {}

BOOL CShutdownDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kCountdownTimer, kCountdownPeriodMs);
    return TRUE;
}

void CShutdownDlg::OnTimer(UINT_PTR id)
{
    if (id != kCountdownTimer) {
        CDialog::OnTimer(id);
        return;
    }
    --m_nSecondsLeft;
    if (m_nSecondsLeft < 0) {
        // The timer keeps running: while the system has not gone down, ask again each second.
        ShutdownComputer();
        return;
    }
    CString text;
    text.Format("Your PC will be shut down after %d seconds.", m_nSecondsLeft);
    SetDlgItemText(IDC_MESSAGE, text);
}

void CShutdownDlg::OnOK()
{
    KillTimer(kCountdownTimer);
    ShutdownComputer();
    EndDialog(IDOK);
}

void CShutdownDlg::OnCancel()
{
    KillTimer(kCountdownTimer);
    EndDialog(IDCANCEL);
}
