/*
 * Passes a chosen folder on to the dialog's member, its text control and, cut to the capacity
 * there, the settings.
 */
#include "workbench/OutputFolder.h"

#include "settings/ConverterSettings.h"
#include "ui/filedialog.h"
#include "ui/msgbox.h"
#include "workbench/ConverterDlg.h"
#include "workbench/SourceList.h"

void BrowseOutputFolder(CConverterDlg& dlg)
{
    if (dlg.m_bConverting) {
        AfxMessageBox(CSourceList::kMsgBusy);
        return;
    }
    // Brings the window's current text into the members first, since a cancelled browse still
    // copies m_strOutputPath into the settings below.
    dlg.UpdateData(TRUE);

    BROWSEINFO info;
    info.hwndOwner = &dlg;
    info.lpszTitle = kBrowseFolderTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolder(&info)) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDList(item.get(), path)) {
            std::string folder = path;
            if (folder.empty() || folder.back() != '/') folder += '/';
            dlg.m_strOutputPath = folder;
            dlg.SetDlgItemText(IDC_OUTPUTPATH, folder);
        }
    }
    theSettings.Main.OutputPath = dlg.m_strOutputPath.substr(0, ConverterSettings::kOutputPathCapacity);
}
