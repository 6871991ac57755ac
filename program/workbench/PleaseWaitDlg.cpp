/*
 * Animates a marquee-like bar: OnInitDialog binds the controls, fills in the text and starts a
 * timer, and OnTimer moves the bar one step at a time until the window goes.
 */
#include "workbench/PleaseWaitDlg.h"

#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CPleaseWaitDlg, CThreadDialog)

int NextWaitBarPosition(int position)
{
    // At 9 the sum is 10 and is kept; at 10 it is 11, past kBarMax, so the bar restarts at 0.
    return position + 1 > CPleaseWaitDlg::kBarMax ? 0 : position + 1;
}

CPleaseWaitDlg::CPleaseWaitDlg(CWnd* parent) : CThreadDialog(IDD_PLEASEWAIT, parent) {}

void CPleaseWaitDlg::DoDataExchange(CDataExchange* pDX)
{
    CThreadDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WAITPROGRESS, m_progress);
}

BOOL CPleaseWaitDlg::OnInitDialog()
{
    // Must come before m_progress is used, which needs its control bound by DoDataExchange.
    CThreadDialog::OnInitDialog();
    m_progress.SetRange(0, kBarMax);
    m_progress.SetPos(1);
    SetDlgItemText(IDC_MESSAGE, m_strText);
    SetTimer(kAnimationTimer, kAnimationPeriodMs);
    return TRUE;
}

void CPleaseWaitDlg::OnTimer(UINT_PTR id)
{
    if (id != kAnimationTimer) {
        CThreadDialog::OnTimer(id);
        return;
    }
    m_progress.SetPos(NextWaitBarPosition(m_progress.GetPos()));
}

void CPleaseWaitDlg::OnOK() {}

void CPleaseWaitDlg::OnCancel() {}

void CPleaseWaitDlg::OnDestroy()
{
    CThreadDialog::OnDestroy();
    KillTimer(kAnimationTimer);
}
