// CWinApp: the application object over QApplication, and the process entry.
//
// The program defines one static object of a class derived from CWinApp; its main() calls
// AfxWinMain(argc, argv), which opens the display (Qt's xcb platform when $DISPLAY is set and
// $QT_QPA_PLATFORM is not, so thread windows share the display), makes the QApplication,
// tells platform/win the screen's dpi and colour depth (SetDisplayMetrics), starts pumping the
// main thread's platform message queue from Qt's loop (component windows and timers receive
// their messages while Qt runs, also inside modal loops), then runs InitInstance; when it
// returns TRUE, Run (Qt's loop until the main window closes), then ExitInstance, whose result
// is the process's exit code. When InitInstance returns FALSE, ExitInstance runs at once.
// Threads: main thread.
#pragma once

#include <string>

#include "ui/wnd.h"

class CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    // appName null: the executable's file name without extension. The object registers itself
    // as the application (one per process).
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // The program's main window (not owned): top-level owner of dialogs without a parent.
    CWnd* m_pMainWnd = nullptr;
    // Caption of message boxes.
    std::string m_pszAppName;

    virtual BOOL InitInstance();
    // Runs Qt's loop until the main window (a modeless one) closes or the application quits.
    virtual int Run();
    // Default: 0.
    virtual int ExitInstance();

    // The icon resource (resources.h), or null.
    HICON LoadIcon(UINT id) const;
    // Kept for call sites; the framework's controls need no set-up.
    void Enable3dControls() {}
    int GetProfileInt(const char* section, const char* entry, int defaultValue) const { return defaultValue; }
};

// The application object (null before one is constructed).
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// The application's name (AfxGetApp()->m_pszAppName, else the executable's name).
std::string AfxGetAppName();

// The process entry the program's main() calls.
int AfxWinMain(int argc, char** argv);

// Makes the QApplication and starts the platform message pump if that has not happened yet
// (what AfxWinMain does before InitInstance). For tests and tools that use windows without
// AfxWinMain. Returns TRUE when the application exists.
BOOL AfxEnsureApplication(int argc = 0, char** argv = nullptr);

// Start-up of a host of components: their property pages open in the window layer's frame
// from now on (InstallPropertyFrameHandler). Threads: the main thread.
void AfxEnableControlContainer();

// TRUE on the thread that made the application (the only thread that may touch widgets).
BOOL AfxIsMainThread();
