/*
 * Carries the folder picked in the shell's browser into the window's field, its edit control and
 * the settings, in that order.
 */
#include "workbench/OutputFolder.h"

#include "resources/resource.h"
#include "settings/ConverterSettings.h"
#include "ui/dialog.h"
#include "ui/filedialog.h"
#include "ui/msgbox.h"
#include "workbench/ConverterWindow.h"
#include "workbench/SourceList.h"

void BrowseOutputFolder(IConverterWindow& window)
{
    CDialog& dlg = window.GetMainWindow();
    if (window.IsConverting()) {
        AfxMessageBox(CSourceList::kMsgBusy);
        return;
    }
    // Brings a path typed into the edit into the window's field first, since after a cancel that
    // field is what the settings receive.
    dlg.UpdateData(TRUE);

    BROWSEINFO info;
    info.hwndOwner = &dlg;
    info.lpszTitle = kBrowseFolderTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolder(&info)) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDList(item.get(), path)) {
            std::string folder = path;
            // "/home/a" becomes "/home/a/", while the root "/" stays as it is.
            if (folder.empty() || folder.back() != '/') folder += '/';
            window.SetOutputPath(folder);
            dlg.SetDlgItemText(IDC_OUTPUTPATH, folder);
        }
    }
    // Only the settings' copy is cut to the capacity; the window keeps the full path.
    theSettings.Main.OutputPath = window.GetOutputPath().substr(0, ConverterSettings::kOutputPathCapacity);
}
