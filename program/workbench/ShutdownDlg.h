// The shut-down countdown shown at the end of a run when "Shut down PC when done" is set:
// 30 seconds, then the shut-down request, once; when the system refuses it the dialog says why
// and stays open for Cancel. "Shut Down" requests it at once, "Cancel" not at all.
//
// Ownership: a modal dialog on the stack of its caller. Threads: user-interface thread; the
// countdown runs on that thread's timer messages and pauses while the thread is blocked.
#pragma once

#include "ui/dialog.h"

class CShutdownDlg : public CDialog {
    DECLARE_DYNAMIC(CShutdownDlg)
public:
    explicit CShutdownDlg(CWnd* parent = nullptr);

    int m_nSecondsLeft = 30;
    bool m_bRequested = false;  // the countdown has run out and asked once

    BOOL OnInitDialog() override;
    // Timer 55: one second less; below zero the countdown stops and the shut-down is
    // requested, else the new count.
    void OnTimer(UINT_PTR id) override;
    // "Shut Down" (and Enter): request the shut-down now and end with IDOK.
    void OnOK() override;
    // "Cancel", Escape and the close box: end with IDCANCEL, nothing requested.
    void OnCancel() override;

    static constexpr UINT_PTR kCountdownTimer = 55;
    // Before the reason of a refused request.
    static constexpr const char* kMsgShutdownFailed = "The computer could not be shut down: ";
    static constexpr UINT kCountdownPeriodMs = 1000;
};
