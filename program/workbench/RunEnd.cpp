#include "workbench/RunEnd.h"

#include "settings/ConverterSettings.h"
#include "ui/msgbox.h"
#include "win/shell.h"
#include "workbench/OpenAddress.h"
#include "workbench/CompletedDlg.h"
#include "workbench/ShutdownDlg.h"

CString MakeCompletedMessage(const std::string& outputFolder)
{
    return CString("Completed converting! \n\nThe output file has been save to:\n") + outputFolder;
}

void ShowRunEnd(CWnd* parent, const std::string& outputFolder)
{
    if (theSettings.Main.IsShutPC == 1) {
        // Whatever the countdown's outcome, no completion message follows.
        CShutdownDlg dlg;
        dlg.DoModal();
        return;
    }
    CCompletedDlg dlg;
    dlg.m_strMessage = MakeCompletedMessage(outputFolder);
    if (dlg.DoModal() != IDOK) return;
    const HINSTANCE_RESULT result = ShellExecute(parent ? parent->GetSafeHwnd() : nullptr, "explore",
                                                 outputFolder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Nothing visible would happen otherwise: say so, with the folder to copy.
    if (result <= 32) AfxMessageBox(OpenFailureText(outputFolder, result), MB_ICONEXCLAMATION);
}
