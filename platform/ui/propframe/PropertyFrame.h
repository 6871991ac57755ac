// The modal property frame, as components reach it: a plain entry point without Qt types.
//
// The frame shows one tab per property page (com/propertypage.h), in the order given; each
// page edits `objects`. A page's settings appear as editors by their kind (a spin box for a
// range, a list for a choice, a check box for a flag) and its text as a read-only label.
// OK applies every changed page and closes, Apply applies and stays, Cancel closes without
// applying. Tests end the frame through the dialog hook (ui/hooks.h): it is a CDialog
// (CPropertyFrameDialog) on the template IDD_PROPERTY_FRAME.
//
// Ownership: the frame creates the pages by class id, hands them the objects for its lifetime
// and releases both before it returns; the caller keeps its own references.
// Threads: the thread of the running QApplication only.
#pragma once

#include <vector>

#include "com/unknown.h"
#include "win/messages.h"

// The frame's dialog template number (in the framework's own range, above the program's).
inline constexpr UINT IDD_PROPERTY_FRAME = 0xE810;

// Shows the frame over `owner` (a framework window's handle; null or unknown: the active
// modal dialog, else the main window), captioned "<caption> Properties", and returns when it
// closes. S_OK once it was shown and closed, whichever button closed it. E_INVALIDARG without
// objects or pages; E_UNEXPECTED outside the running application's thread (nothing shown);
// when no page can be created or accepts the objects, that failure (nothing shown). Pages
// that fail while others work are left out.
HRESULT ShowPropertyFrame(HWND owner, const char* caption, const std::vector<IUnknown*>& objects,
                          const std::vector<GUID>& pages);

// Makes this frame the one OleCreatePropertyFrame shows (win/property_frame.h), for every
// module in the process: a host that shows its components' pages calls it at start-up
// (AfxEnableControlContainer does). Components never install it themselves, so a host
// without windows (a command-line tool) loads no window layer. Threads: any thread.
void InstallPropertyFrameHandler();
