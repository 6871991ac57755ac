// The source list's commands: the queue of jobs shown in the main window's list view (1010),
// one row per SourceItem, always in the same order. Adding probes each file for its duration
// (with the please-wait window up); removing, reordering and clearing keep the selected index
// (the program's own notion of the current row) by fixed rules:
//   it is -1 exactly when the list is empty, and otherwise the index of an existing row.
// Moving the list view's highlight with the keyboard does not change it.
//
// Ownership: works on the main window's list, list view, selected index and converting state
// through IConverterWindow; the main window owns this object and outlives it.
// Threads: user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "resources/resource.h"
#include "ui/afxdefs.h"

class IConverterWindow;

class CSourceList {
public:
    explicit CSourceList(IConverterWindow& window) : m_win(window) {}
    CSourceList(const CSourceList&) = delete;
    CSourceList& operator=(const CSourceList&) = delete;

    // Commands. Those guarded during a run refuse with kMsgBusy.
    void Add();
    void Remove();
    void RemoveAll();
    // "Convert Again" (context menu, Ctrl+R in the list): the selected row, done or failed,
    // goes back to waiting, so the next run converts it again (into another format, say).
    void ResetToWaiting();
    void Up();
    void Down();
    // NM_CLICK: the list view's selected row becomes the selected index (none: it stays).
    void Click();
    // NM_RCLICK: as Click, then the list's popup menu at `screenPoint`, with the entries that
    // cannot act greyed out.
    void ContextMenu(POINT screenPoint);
    // LVN_KEYDOWN: Delete removes the highlighted entry (the one the arrow keys moved to)
    // once the user has confirmed it.
    void KeyDown(UINT virtualKey);
    // Files dropped on the list: .wmv, .asf and .asx files go the way of Add's chosen files;
    // others are named in one message and left out.
    void DropFiles(const std::vector<std::string>& paths);

    // Shows entry `index`'s status (the caller has set its status field): the row is made
    // anew at the same place with the status icon and the entry's note as its tip, and the
    // selection re-applied.
    void SetItemStatus(int index, int status);
    // Marks the row of the selected index selected and focused, scrolls it into view and
    // repaints at once; the status line shows the entry's note, if it has one.
    void ShowSelection();

    // Context-menu commands (menu 140, popup "VideoList").
    static constexpr UINT kMenuId = IDR_VIDEOLIST_MENU;
    static constexpr UINT kCmdAdd = ID_VIDEOLIST_ADD, kCmdRemove = ID_VIDEOLIST_REMOVE, kCmdUp = ID_VIDEOLIST_UP,
                          kCmdDown = ID_VIDEOLIST_DOWN, kCmdRemoveAll = ID_VIDEOLIST_REMOVEALL,
                          kCmdReset = ID_VIDEOLIST_RESET;

    static constexpr const char* kMsgBusy = "Converting, Does not allow to operate! ";
    static constexpr const char* kWaitText = "Checking the source file(s),please waiting.";
    static constexpr const char* kFileTitle = "Add video files";
    static constexpr const char* kFileFilter = "WMV/ASF file(*.wmv,*.asf,*.asx)|*.wmv;*.asf;*.asx||";
    static constexpr const char* kMsgRemoveAll = "Remove all source files?  ";
    // Delete asks first: a key is easily pressed on the wrong row. Followed by the path.
    static constexpr const char* kMsgRemoveOne = "Remove this source file from the list?\n";
    // The probe failure message: kMsgProbeFailed1 + path + kMsgProbeFailed2.
    static constexpr const char* kMsgProbeFailed1 = "Fail in initializing the file:\n";
    static constexpr const char* kMsgProbeFailed2 =
        "\n\nThere is no CODEC for this file or can't support it.\nPlease read FAQ in HELP or contact us";
    // Dropped files of other kinds, named one per line after this text.
    static constexpr const char* kMsgNotVideoFiles = "These files are not WMV/ASF files and were not added:\n";

    // Whether a file name is one the list takes (.wmv, .asf, .asx, in any letter case).
    static bool IsSourceFileName(const std::string& path);

private:
    // True (after the refusal message) while a run is in progress.
    bool RefuseWhileConverting() const;
    // Probes each path in order with the please-wait window up and appends the good ones.
    void AddProbedFiles(const std::vector<std::string>& paths);
    // The list view's first selected row, or -1.
    int FirstSelectedRow() const;
    // Moves entry `from` to the place of its neighbour `to` (from ± 1).
    void MoveEntry(int from, int to);

    IConverterWindow& m_win;
};
