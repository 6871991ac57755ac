// Message boxes and beeps.
//
// AfxMessageBox shows `text` exactly, with the application's name as caption (app.h), the icon
// and buttons of `type` (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL; MB_ICONINFORMATION,
// MB_ICONWARNING / MB_ICONEXCLAMATION, MB_ICONERROR, MB_ICONQUESTION), owned by the active
// modal dialog or the main window, and returns IDOK, IDCANCEL, IDYES or IDNO. Escape and the
// close box give IDCANCEL (IDNO for MB_YESNO, IDOK for MB_OK). With a dialog hook installed
// (hooks.h) the hook answers instead and records what would have been shown.
// Threads: main thread; from another thread only with a hook installed (otherwise the box is
// not shown and the call returns IDCANCEL, IDOK for MB_OK).
#pragma once

#include <string>

#include "ui/afxdefs.h"

int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
// The string-table entry `id` (resources.h).
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// With an explicit caption (null: the application's name).
int ShowMessageBox(const std::string& text, const char* caption, UINT type);

// The system sound for a message-box type (0xFFFFFFFF or 0: the default beep). Recorded by
// the hook. Any thread.
BOOL MessageBeep(UINT type);
