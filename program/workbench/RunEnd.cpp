#include "workbench/RunEnd.h"

#include <cstdio>

#include "settings/ConverterSettings.h"
#include "ui/msgbox.h"
#include "win/shell.h"
#include "workbench/CompletedDlg.h"
#include "workbench/OpenAddress.h"
#include "workbench/ShutdownDlg.h"

CString MakeCompletedMessage(const std::string& outputFolder, int converted, int failed)
{
    std::string first = "Completed converting! ";
    // With 1 converted and 2 failed the line reads "Converting finished: 1 file converted, 2
    // failed."; with no failure the counts are not shown.
    if (failed > 0) {
        char counts[96];
        std::snprintf(counts, sizeof counts, "Converting finished: %d %s converted, %d failed.", converted,
                      converted == 1 ? "file" : "files", failed);
        first = counts;
    }
    return CString(first + "\n\nThe output file has been save to:\n") + outputFolder;
}

void ShowRunEnd(CWnd* parent, const std::string& outputFolder, int converted, int failed)
{
    if (theSettings.Main.IsShutPC == 1) {
        // Whatever the countdown's outcome, no completion message follows.
        CShutdownDlg dlg;
        dlg.DoModal();
        return;
    }
    CCompletedDlg dlg;
    dlg.m_strMessage = MakeCompletedMessage(outputFolder, converted, failed);
    // IDOK is the answer that opens the folder; any other result ends here.
    if (dlg.DoModal() != IDOK) return;
    const HINSTANCE_RESULT result = ShellExecute(parent ? parent->GetSafeHwnd() : nullptr, "explore",
                                                 outputFolder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Nothing visible would happen otherwise: say so, with the folder to copy.
    if (result <= 32) AfxMessageBox(OpenFailureText(outputFolder, result), MB_ICONEXCLAMATION);
}
