// CWmvPanel: the settings panel for WMV output, a child dialog of the main window placed in
// its output-format area and shown while that format is chosen. Its controls come with the
// panel's settings; until then it is an empty page of the right size.
//
// Ownership: a member of the main window, which creates its window. Threads: user-interface
// thread.
#pragma once

#include "resources/resource.h"
#include "ui/dialog.h"

class CWmvPanel : public CDialog {
    DECLARE_DYNAMIC(CWmvPanel)
public:
    static constexpr UINT IDD = IDD_WMV_PANEL;
    CWmvPanel();

    // Enter and Escape inside a panel neither close nor hide it.
    void OnOK() override {}
    void OnCancel() override {}
};
