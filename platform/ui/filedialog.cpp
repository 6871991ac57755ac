// File dialogs, the folder browser and the wait cursor.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>

#include "ui/detail/ui_internal.h"
#include "ui/inputguard.h"

namespace {
// Runs the file and folder pickers, either through a test hook or through Qt, and turns the answer
// into Windows-style results. In a file dialog, the answer is checked for existence, count and
// length before the object keeps it, so the getters yield empty values until a run succeeds. The
// failure reason is kept per thread, outside the object, and each file dialog run resets it. The
// folder picker returns an owned item whose path a second call copies out. The wait cursor works
// separately, on Qt's stack of override cursors.
thread_local DWORD t_commDlgError = 0;

// "Name|patterns|Name|patterns||" → Qt's "Name (p1 p2);;Name (p3)".
QString QtFilter(const std::string& filter)
{
    // "Text|*.txt;*.log||" splits into "Text", "*.txt;*.log" and two empty parts; the first pair
    // becomes "Text (*.txt *.log)" and the empty pair ends the loop. A last part without a partner
    // is ignored.
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return entries.join(QStringLiteral(";;"));
}

// Characters the Windows layout of the chosen names needs, terminators included.
size_t NamesLength(const std::vector<std::string>& paths)
{
    // `paths` must not be empty. "/a/x.txt" alone needs 9; together with "/a/yy.txt" the count is
    // 3 for the folder, 6 and 7 for the names and 1 for the final NUL, 17 in all.
    if (paths.size() == 1) return paths[0].size() + 1;
    std::string folder = DirectoryOfPath(paths[0]);
    size_t n = folder.size() + 1;
    for (const auto& p : paths) n += p.size() - std::min(p.size(), folder.size() + 1) + 1;
    return n + 1;
}
}  // namespace

std::string DirectoryOfPath(const std::string& path)
{
    // "/a/b" gives "/a", "/b" gives "/", and a path without a slash gives an empty string.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(openFileDialog),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_parent(parent)
{
    // Only the flags are set here, so nMaxFile keeps its MAX_PATH default and limits the result
    // unless the caller changes it. The pointers a caller puts into m_ofn are read in DoModal and
    // must stay valid until it returns.
    m_ofn.Flags = flags;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    // Clearing both first keeps a cancelled run from showing the paths or the error of an earlier
    // one.
    t_commDlgError = 0;
    m_paths.clear();
    FileDialogRecord record;
    record.open = m_open != FALSE;
    record.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    record.filter = m_filter;
    record.defaultExt = m_defaultExt;
    record.fileName = m_fileName;
    record.flags = m_ofn.Flags;
    std::vector<std::string> chosen;
    int result = IDCANCEL;
    // A hook replaces the Qt dialog entirely. With neither a hook nor an application on the main
    // thread, the result stays IDCANCEL.
    if (IDialogHook* hook = GetDialogHook()) {
        result = hook->OnFileDialog(record, &chosen);
    } else if (qApp && IsMainThread()) {
        QWidget* owner = DefaultOwnerWidget(m_parent);
        QFileDialog dialog(owner);
        dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        dialog.setWindowTitle(record.title.empty() ? (m_open ? QStringLiteral("Open") : QStringLiteral("Save As"))
                                                   : QString::fromStdString(record.title));
        dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (m_open)
            dialog.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                               : (m_ofn.Flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
        if (!m_filter.empty()) dialog.setNameFilter(QtFilter(m_filter));
        if (!m_defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(m_defaultExt));
        if (m_ofn.lpstrInitialDir) dialog.setDirectory(QString::fromUtf8(m_ofn.lpstrInitialDir));
        if (!m_fileName.empty()) dialog.selectFile(QString::fromStdString(m_fileName));
        DiscardEarlierInput(&dialog);
        ModalLoopScope scope(false);
        if (dialog.exec() == QDialog::Accepted) {
            for (const QString& f : dialog.selectedFiles()) chosen.push_back(f.toStdString());
            result = IDOK;
        }
    }
    if (result != IDOK || chosen.empty()) return IDCANCEL;
    // Hook answers pass through this check too. One missing file cancels the whole selection, and
    // the error code stays 0.
    if (m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST))
        for (const auto& p : chosen)
            if (!QFileInfo(QString::fromStdString(p)).isFile()) return IDCANCEL;
    // Trimming comes before the length check, so dropped names don't count against nMaxFile.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) && chosen.size() > 1) chosen.resize(1);
    // Without a caller's buffer and a size of 0, GetPathNames holds any number of names.
    const bool unlimited = !m_ofn.lpstrFile && m_ofn.nMaxFile == 0;
    // With the default of 260 a single path may have 259 characters. On failure m_paths stays
    // empty.
    if (!unlimited && NamesLength(chosen) > m_ofn.nMaxFile) {
        t_commDlgError = FNERR_BUFFERTOOSMALL;
        return IDCANCEL;
    }
    m_paths = std::move(chosen);
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // The caller's buffer gets the names as Windows lays them out.
        std::string layout;
        if (m_paths.size() == 1) {
            layout = m_paths[0];
            layout.push_back('\0');
        } else {
            std::string folder = DirectoryOfPath(m_paths[0]);
            layout = folder;
            layout.push_back('\0');
            for (const auto& p : m_paths) {
                // The root folder already ends in its slash, so only one character is skipped
                // there; for "/a/x.txt" three are, leaving "x.txt".
                layout += p.substr(std::min(p.size(), folder.size() + (folder == "/" ? 0 : 1)));
                layout.push_back('\0');
            }
        }
        layout.push_back('\0');
        std::memcpy(m_ofn.lpstrFile, layout.data(), std::min<size_t>(layout.size(), m_ofn.nMaxFile));
    }
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : CString(m_paths[0]);
}

CString CFileDialog::GetFileName() const
{
    std::string p = GetPathName();
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? CString(p) : CString(p.substr(slash + 1));
}

CString CFileDialog::GetFileExt() const
{
    // "a.tar.gz" gives "gz", without the dot.
    std::string name = GetFileName();
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    // A position is a 1-based index and 0 means the end. With two paths, 1 returns the first and
    // moves to 2, which returns the second and moves to 0.
    if (pos == 0 || pos > m_paths.size()) {
        pos = 0;
        return {};
    }
    CString path = m_paths[pos - 1];
    pos = pos < m_paths.size() ? pos + 1 : 0;
    return path;
}

DWORD CommDlgExtendedError()
{
    return t_commDlgError;
}

PIDLIST_ABSOLUTE SHBrowseForFolder(const BROWSEINFO* info)
{
    FolderBrowserRecord record;
    if (info && info->lpszTitle) record.title = info->lpszTitle;
    if (info) record.flags = info->ulFlags;
    std::string folder;
    int result = IDCANCEL;
    if (IDialogHook* hook = GetDialogHook()) {
        result = hook->OnBrowseForFolder(record, &folder);
    } else if (qApp && IsMainThread()) {
        ModalLoopScope scope(false);
        QString chosen = QFileDialog::getExistingDirectory(DefaultOwnerWidget(info ? info->hwndOwner : nullptr),
                                                           QString::fromStdString(record.title));
        if (!chosen.isEmpty()) {
            folder = chosen.toStdString();
            result = IDOK;
        }
    }
    if (result != IDOK || folder.empty()) return nullptr;
    // Trailing slashes are stripped, so "/a//" becomes "/a", but the root stays "/".
    auto item = std::make_unique<ITEMIDLIST>();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    item->path = folder;
    return item;
}

BOOL SHGetPathFromIDList(const ITEMIDLIST* item, char* path)
{
    if (!item || !path) return FALSE;
    // The NUL counts, so the longest path that fits has 259 characters; on FALSE the buffer is
    // left untouched.
    if (item->path.size() + 1 > MAX_PATH) return FALSE;
    std::memcpy(path, item->path.c_str(), item->path.size() + 1);
    return TRUE;
}

CWaitCursor::CWaitCursor()
{
    if (qApp && IsMainThread()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (qApp && IsMainThread()) QApplication::restoreOverrideCursor();
}

void CWaitCursor::Restore()
{
    // Replaces the top cursor instead of pushing another, so the destructor's single restore still
    // balances the constructor.
    if (qApp && IsMainThread()) QApplication::changeOverrideCursor(Qt::WaitCursor);
}
