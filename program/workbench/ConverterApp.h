// CConverterApp: the application object. InitInstance checks the media runtime, registers the
// component files beside the program, sets up the skin and runs the main window modally; the
// program ends when that window closes.
//
// Ownership: one static instance, theApp (defined beside main), for the life of the process.
// Threads: the user-interface thread.
#pragma once

#include "ui/app.h"

class CConverterApp : public CWinApp {
public:
    CConverterApp();

    // Runs the whole program; always FALSE, so the framework then calls ExitInstance.
    BOOL InitInstance() override;
    // Shuts the skin down when InitInstance got as far as loading it.
    int ExitInstance() override;

    int m_nSkinLoaded = 0;
};

extern CConverterApp theApp;

inline constexpr char kMsgNeedsDirectX[] = "This program needs directX 8.0 or greater to run!   ";
