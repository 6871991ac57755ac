#include "workbench/SourceList.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "encoders/PswrightObj.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/filedialog.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "workbench/ConverterWindow.h"
#include "workbench/ProgressText.h"
#include "workbench/WaitThread.h"

namespace {

constexpr UINT kDeleteKey = 46;

std::string LowerCase(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool CSourceList::IsSourceFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.wmv/clip" has no extension and is
    // refused, while "/a/CLIP.WMV" passes.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = LowerCase(path.substr(dot));
    return extension == ".wmv" || extension == ".asf" || extension == ".asx";
}

bool CSourceList::RefuseWhileConverting() const
{
    if (!m_win.IsConverting()) return false;
    AfxMessageBox(kMsgBusy);
    return true;
}

void CSourceList::Add()
{
    if (RefuseWhileConverting()) return;
    CListCtrl& view = m_win.GetVideoList();
    if (view.GetItemCount() == 0) m_win.SetSelectedIndex(0);

    // The chosen names come from GetPathNames, with no buffer to limit how many: a fixed
    // buffer refused a pick of a few dozen files without a word.
    CFileDialog dialog(TRUE, nullptr, nullptr,
                       OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER, kFileFilter,
                       &m_win.GetMainWindow());
    dialog.m_ofn.lpstrTitle = kFileTitle;
    dialog.m_ofn.lpstrFile = nullptr;
    dialog.m_ofn.nMaxFile = 0;
    if (dialog.DoModal() != IDOK) {
        if (view.GetItemCount() == 0) m_win.SetSelectedIndex(-1);
        return;
    }
    AddProbedFiles(dialog.GetPathNames());
}

void CSourceList::DropFiles(const std::vector<std::string>& paths)
{
    if (RefuseWhileConverting()) return;
    std::vector<std::string> taken;
    std::string refused;
    for (const std::string& path : paths) {
        if (IsSourceFileName(path))
            taken.push_back(path);
        else
            refused += "\n" + path;
    }
    if (!refused.empty()) AfxMessageBox(kMsgNotVideoFiles + refused.substr(1));
    if (taken.empty()) return;
    if (m_win.GetVideoList().GetItemCount() == 0) m_win.SetSelectedIndex(0);
    AddProbedFiles(taken);
}

void CSourceList::AddProbedFiles(const std::vector<std::string>& paths)
{
    // Closes the please-wait window and restores the selection invariant however the probing
    // ends: a failed dispatch call abandons the command, and must not leave the window up.
    struct Finish {
        CSourceList& list;
        ~Finish()
        {
            if (list.m_win.GetSourceItems().empty()) list.m_win.SetSelectedIndex(-1);
            CloseWaitWindow();
        }
    } finish{*this};

    CListCtrl& view = m_win.GetVideoList();
    OpenWaitWindow(kWaitText);
    for (const std::string& path : paths) {
        PswrightProbe probe;
        m_win.GetPswright().ProbeSourceFile(path, probe);
        if (!probe.ok || probe.duration <= 0) {
            CloseWaitWindow();
            AfxMessageBox(kMsgProbeFailed1 + path + kMsgProbeFailed2);
            OpenWaitWindow(kWaitText);
            continue;
        }
        SourceItem item;
        item.nStatus = kStatusWaiting;
        item.strSourcePath = path;
        item.dDuration = probe.duration;
        item.dFrameRate = probe.frameRate;
        m_win.GetSourceItems().push_back(std::move(item));
        const int row = view.InsertItem(view.GetItemCount(), "", kStatusWaiting);
        view.SetItemText(row, 1, path);
        view.SetItemText(row, 2, FormatDuration(probe.duration));
    }
    if (m_win.GetSourceItems().empty()) m_win.SetSelectedIndex(-1);
    ShowSelection();
}

void CSourceList::Remove()
{
    if (RefuseWhileConverting()) return;
    const int i = m_win.GetSelectedIndex();
    std::vector<SourceItem>& list = m_win.GetSourceItems();
    if (i < 0 || i >= static_cast<int>(list.size())) return;

    m_win.GetVideoList().SetFocus();
    list.erase(list.begin() + i);
    m_win.GetVideoList().DeleteItem(i);
    m_win.SetSelectedIndex(i - 1);
    if (i == 0 && !list.empty()) m_win.SetSelectedIndex(0);
    ShowSelection();
}

void CSourceList::RemoveAll()
{
    if (AfxMessageBox(kMsgRemoveAll, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    CWaitCursor wait;
    m_win.GetVideoList().SetFocus();
    m_win.GetSourceItems().clear();
    m_win.GetVideoList().DeleteAllItems();
    m_win.SetSelectedIndex(-1);
    ShowSelection();
}

void CSourceList::ResetToWaiting()
{
    if (RefuseWhileConverting()) return;
    const int i = m_win.GetSelectedIndex();
    if (i < 0 || i >= static_cast<int>(m_win.GetSourceItems().size())) return;
    SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(i)];
    if (entry.nStatus != kStatusDone && entry.nStatus != kStatusFailed) return;
    entry.nStatus = kStatusWaiting;
    entry.nCurrentClip = 1;
    entry.nClipCount = 1;
    SetItemStatus(i, kStatusWaiting);
    ShowSelection();
}

void CSourceList::Down()
{
    const int i = m_win.GetSelectedIndex();
    if (i == -1 || i >= m_win.GetVideoList().GetItemCount() - 1) return;
    MoveEntry(i, i + 1);
}

void CSourceList::Up()
{
    const int i = m_win.GetSelectedIndex();
    if (i <= 0 || i >= m_win.GetVideoList().GetItemCount()) return;
    MoveEntry(i, i - 1);
}

void CSourceList::MoveEntry(int from, int to)
{
    CListCtrl& view = m_win.GetVideoList();
    view.SetFocus();
    std::swap(m_win.GetSourceItems()[static_cast<size_t>(from)], m_win.GetSourceItems()[static_cast<size_t>(to)]);

    const CString path = view.GetItemText(from, 1);
    const CString duration = view.GetItemText(from, 2);
    view.DeleteItem(from);
    m_win.SetSelectedIndex(to);
    view.InsertItem(to, "", m_win.GetSourceItems()[static_cast<size_t>(to)].nStatus);
    view.SetItemText(to, 1, path);
    view.SetItemText(to, 2, duration);
    view.SetItemToolTip(to, m_win.GetSourceItems()[static_cast<size_t>(to)].strNote);
    ShowSelection();
}

int CSourceList::FirstSelectedRow() const
{
    POSITION pos = m_win.GetVideoList().GetFirstSelectedItemPosition();
    return pos ? m_win.GetVideoList().GetNextSelectedItem(pos) : -1;
}

void CSourceList::Click()
{
    if (m_win.IsConverting()) return;
    const int row = FirstSelectedRow();
    if (row != -1) m_win.SetSelectedIndex(row);
    ShowSelection();
}

void CSourceList::ContextMenu(POINT screenPoint)
{
    if (m_win.IsConverting()) return;
    const int row = FirstSelectedRow();
    if (row != -1) m_win.SetSelectedIndex(row);
    ShowSelection();

    CMenu menu;
    if (!menu.LoadMenu(kMenuId)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    const int count = m_win.GetVideoList().GetItemCount();
    if (row == -1) {
        for (UINT id : {kCmdRemove, kCmdUp, kCmdDown}) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    } else {
        if (m_win.GetSelectedIndex() == count - 1) popup->EnableMenuItem(kCmdDown, MF_BYCOMMAND | MF_GRAYED);
        if (m_win.GetSelectedIndex() == 0) popup->EnableMenuItem(kCmdUp, MF_BYCOMMAND | MF_GRAYED);
    }
    if (count == 0) popup->EnableMenuItem(kCmdRemoveAll, MF_BYCOMMAND | MF_GRAYED);
    const bool finished = row != -1 && (m_win.GetSourceItems()[static_cast<size_t>(row)].nStatus == kStatusDone ||
                                        m_win.GetSourceItems()[static_cast<size_t>(row)].nStatus == kStatusFailed);
    if (!finished) popup->EnableMenuItem(kCmdReset, MF_BYCOMMAND | MF_GRAYED);

    const UINT command = static_cast<UINT>(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                                 screenPoint.x, screenPoint.y, &m_win.GetMainWindow()));
    switch (command) {
        case kCmdAdd:
            Add();
            break;
        case kCmdRemove:
            Remove();
            break;
        case kCmdUp:
            Up();
            break;
        case kCmdDown:
            Down();
            break;
        case kCmdRemoveAll:
            RemoveAll();
            break;
        case kCmdReset:
            ResetToWaiting();
            break;
        default:
            break;
    }
}

void CSourceList::KeyDown(UINT virtualKey)
{
    if (virtualKey == 'R' && GetKeyState(VK_CONTROL) < 0) {
        // The highlighted row, as Delete takes it.
        if (m_win.IsConverting()) {
            RefuseWhileConverting();
            return;
        }
        const int row = FirstSelectedRow();
        if (row != -1) m_win.SetSelectedIndex(row);
        ResetToWaiting();
        return;
    }
    if (virtualKey != kDeleteKey) return;
    if (RefuseWhileConverting()) return;
    // The highlighted row, which the arrow keys move, is the one the user sees and means.
    const int row = FirstSelectedRow();
    if (row < 0 || row >= static_cast<int>(m_win.GetSourceItems().size())) return;
    m_win.SetSelectedIndex(row);
    if (AfxMessageBox(kMsgRemoveOne + m_win.GetSourceItems()[static_cast<size_t>(row)].strSourcePath,
                      MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        ShowSelection();
        return;
    }
    Remove();
}

void CSourceList::SetItemStatus(int index, int status)
{
    CListCtrl& view = m_win.GetVideoList();
    if (index < 0 || index >= view.GetItemCount()) return;
    const CString path = view.GetItemText(index, 1);
    const CString duration = view.GetItemText(index, 2);
    view.DeleteItem(index);
    view.InsertItem(index, "", status);
    view.SetItemText(index, 1, path);
    view.SetItemText(index, 2, duration);
    if (index < static_cast<int>(m_win.GetSourceItems().size()))
        view.SetItemToolTip(index, m_win.GetSourceItems()[static_cast<size_t>(index)].strNote);
    const int selected = m_win.GetSelectedIndex();
    if (selected >= 0 && selected < view.GetItemCount())
        view.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CSourceList::ShowSelection()
{
    CListCtrl& view = m_win.GetVideoList();
    const int selected = m_win.GetSelectedIndex();
    m_win.ShowSelectedEntryNote();
    if (selected < 0 || selected >= view.GetItemCount()) return;
    view.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    view.EnsureVisible(selected, FALSE);
    m_win.GetMainWindow().RedrawWindow();
}
