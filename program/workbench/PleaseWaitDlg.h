// The please-wait window: one line of text over a bar that cycles without end, so the user
// sees the program is alive while the user-interface thread is busy. It runs on a thread of
// its own (CWaitThread) and is painted by that thread; it cannot be closed by the user, only
// by the quit request CloseWaitWindow posts to its thread.
//
// Ownership: created on the stack of CWaitThread::InitInstance, which owns it for its modal
// loop. Threads: every member runs on the wait thread that calls DoModal.
#pragma once

#include "ui/controls.h"
#include "ui/thread.h"

// The bar position after `position` on one animation tick: 1, 2, ..., 10, 0, 1, ...
int NextWaitBarPosition(int position);

class CPleaseWaitDlg : public CThreadDialog {
    DECLARE_DYNAMIC(CPleaseWaitDlg)
public:
    explicit CPleaseWaitDlg(CWnd* parent = nullptr);

    CString m_strText;         // shown in static 1090; set before DoModal
    CProgressCtrl m_progress;  // bar 1091

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR id) override;
    // Enter and Escape: nothing; only the thread's quit request ends the window.
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    static constexpr UINT_PTR kAnimationTimer = 1;
    static constexpr UINT kAnimationPeriodMs = 10;
    static constexpr int kBarMax = 10;
};
