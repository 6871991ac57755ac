// The open/save file dialog, the folder browser and the wait cursor.
// Threads: main thread. Tests answer both dialogs through the dialog hook (hooks.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD MAX_PATH = 260;

// The parts of the dialog's parameter block that callers set.
struct OPENFILENAME {
    const char* lpstrTitle = nullptr;  // null: "Open" / "Save As"
    DWORD nMaxFile = MAX_PATH;         // size of the caller's name buffer in characters
    char* lpstrFile = nullptr;         // optional caller buffer: receives the names as Windows lays them out
                                       // (without one and with nMaxFile 0: no limit)
    DWORD Flags = 0;
    const char* lpstrInitialDir = nullptr;
};

class CFileDialog {
public:
    // filter: "Name|patterns|Name|patterns||", patterns separated by ";".
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    ~CFileDialog();

    OPENFILENAME m_ofn;

    // IDOK or IDCANCEL. The chosen names must fit nMaxFile as Windows lays them out (one:
    // the path and a NUL; several: the folder, each name, NULs and a final NUL); otherwise
    // the dialog ends with IDCANCEL and CommDlgExtendedError() reports FNERR_BUFFERTOOSMALL.
    // With OFN_FILEMUSTEXIST only existing files can be chosen.
    INT_PTR DoModal();

    // The chosen files, in the order the dialog lists them.
    const std::vector<std::string>& GetPathNames() const { return m_paths; }
    CString GetPathName() const;  // the first
    CString GetFileName() const;  // its name without folder
    CString GetFileExt() const;
    POSITION GetStartPosition() const { return m_paths.empty() ? 0 : 1; }
    CString GetNextPathName(POSITION& pos) const;

private:
    BOOL m_open;
    std::string m_defaultExt;
    std::string m_fileName;
    std::string m_filter;
    CWnd* m_parent;
    std::vector<std::string> m_paths;
};

// The last file dialog's failure reason (0 none, FNERR_BUFFERTOOSMALL).
DWORD CommDlgExtendedError();

// The folder browser.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

struct BROWSEINFO {
    CWnd* hwndOwner = nullptr;
    const char* pszDisplayName = nullptr;  // ignored here (the name is part of the path)
    const char* lpszTitle = nullptr;
    UINT ulFlags = 0;
};

// The chosen folder, owned by the caller.
struct ITEMIDLIST {
    std::string path;
};
using PIDLIST_ABSOLUTE = std::unique_ptr<ITEMIDLIST>;

// Null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolder(const BROWSEINFO* info);
// Copies the folder path (without a final "/" unless it is the root) into `path` (MAX_PATH
// characters); FALSE when it does not fit or the item is null.
BOOL SHGetPathFromIDList(const ITEMIDLIST* item, char* path);

// The busy cursor over the whole application while the object lives (nested objects stack).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Puts the wait cursor back after a message box took it away.
    void Restore();
};
