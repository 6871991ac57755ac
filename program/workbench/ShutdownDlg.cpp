/*
 * Counts down on a one-second timer and calls ShutdownComputer when it runs out, or at once from
 * OnOK. Each path stops the timer before it makes the request or closes the dialog.
 */
#include "workbench/ShutdownDlg.h"

#include "resources/resource.h"
#include "ui/msgbox.h"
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
    // Ignores a tick that still arrives after the request.
    if (m_bRequested) return;
    --m_nSecondsLeft;
    // The count reaches 0 on the 30th tick and is still shown; the 31st makes it -1 and sends the
    // request.
    if (m_nSecondsLeft < 0) {
        m_bRequested = true;
        // One request: a refused one is said here, and asking again would only block the
        // window each second.
        KillTimer(kCountdownTimer);
        const std::string failure = ShutdownComputer();
        if (!failure.empty()) SetDlgItemText(IDC_MESSAGE, kMsgShutdownFailed + failure);
        return;
    }
    CString text;
    text.Format("Your PC will be shut down after %d seconds.", m_nSecondsLeft);
    SetDlgItemText(IDC_MESSAGE, text);
}

void CShutdownDlg::OnOK()
{
    // Stopped first, because the message box below runs its own message loop, in which ticks would
    // go on counting.
    KillTimer(kCountdownTimer);
    const std::string failure = ShutdownComputer();
    if (!failure.empty()) AfxMessageBox(kMsgShutdownFailed + failure, MB_ICONEXCLAMATION);
    EndDialog(IDOK);
}

void CShutdownDlg::OnCancel()
{
    KillTimer(kCountdownTimer);
    EndDialog(IDCANCEL);
}
