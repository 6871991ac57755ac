// The please-wait thread and the two program-wide functions that open and close its window.
//
// OpenWaitWindow starts a CWaitThread (suspended, given its text, then resumed) that shows a
// CPleaseWaitDlg until CloseWaitWindow posts it the quit request and waits for it to end. At
// most one such window exists; the program closes it before opening another.
//
// Ownership: a CWaitThread object belongs to its own thread and frees itself when the thread
// ends. The program-wide record of the current wait thread keeps only a shared copy of the
// thread's handle and its id, taken while the thread was still suspended, so it stays valid
// for CloseWaitWindow's wait whenever the object goes.
// Threads: OpenWaitWindow and CloseWaitWindow on the user-interface thread only (the record
// of the current wait thread is not locked); CWaitThread's virtuals run on the wait thread.
#pragma once

#include <string>

#include "ui/thread.h"

class CWaitThread : public CWinThread {
    DECLARE_DYNCREATE(CWaitThread)
public:
    CWaitThread();

    // The text to show; written by the creator while the thread is suspended.
    CString m_strText;

    // Runs the please-wait window modally until the quit request arrives.
    BOOL InitInstance() override;
};

// Shows `text` in a new please-wait window on its own thread. No window may be open.
void OpenWaitWindow(const std::string& text);
// Ends the current please-wait window and returns once its thread has ended; with no window
// open it returns at once.
void CloseWaitWindow();
