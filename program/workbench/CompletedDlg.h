// The end-of-run message: where the output went, with "&Open Folder" (IDOK) and "&Close"
// (IDCANCEL; also Escape and the close box).
//
// Ownership: a modal dialog on the stack of its caller. Threads: user-interface thread.
#pragma once

#include "ui/dialog.h"

class CCompletedDlg : public CDialog {
    DECLARE_DYNAMIC(CCompletedDlg)
public:
    explicit CCompletedDlg(CWnd* parent = nullptr);

    CString m_strMessage;  // shown in static 1090; set before DoModal

    // Shows the message and sounds the default beep once.
    BOOL OnInitDialog() override;
};
