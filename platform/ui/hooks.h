// The dialog hook: tests answer message boxes, file dialogs, folder browsers and popup menus,
// and end modal dialogs, through one process-wide object that also records what was shown,
// so no test blocks on a modal loop that nothing ends.
//
// Ownership: the hook is owned by the caller (a test's RAII object); SetDialogHook only keeps
// the pointer. Threads: installed on the main thread while no dialog runs; called on the thread
// that shows the dialog (message boxes may come from any thread); RecordingDialogHook locks.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/afxdefs.h"

class CDialog;
class CWnd;

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;  // MB_ type and icon bits as passed
};

struct FileDialogRecord {
    bool open = true;
    std::string title;
    std::string filter;  // "Name|patterns||" as passed
    std::string defaultExt;
    std::string fileName;
    DWORD flags = 0;
};

struct FolderBrowserRecord {
    std::string title;
    UINT flags = 0;
};

struct PopupMenuRecord {
    struct Entry {
        std::string text;
        UINT id = 0;
        bool enabled = true;
        bool separator = false;
    };
    std::vector<Entry> entries;
};

class IDialogHook {
public:
    virtual ~IDialogHook() = default;
    // The button to answer with (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int OnMessageBox(const MessageBoxRecord& box) = 0;
    // IDOK with the chosen paths in *paths (full paths, in order), or IDCANCEL.
    virtual int OnFileDialog(const FileDialogRecord& dialog, std::vector<std::string>* paths) = 0;
    // IDOK with the folder in *folder, or IDCANCEL.
    virtual int OnBrowseForFolder(const FolderBrowserRecord& browser, std::string* folder) = 0;
    // The command chosen from a popup menu, 0 for none.
    virtual UINT OnPopupMenu(const PopupMenuRecord& menu) = 0;
    // A modal dialog has been initialised and its loop is running (called from inside the
    // loop). The hook may click controls, pump messages and must end the dialog (EndDialog,
    // or a button that ends it), now or later from a timer or another hook call.
    virtual void OnModalDialog(CDialog& dialog) = 0;
    virtual void OnBeep(UINT type) {}
};

// Installs `hook` (null removes it); returns the previous one.
IDialogHook* SetDialogHook(IDialogHook* hook);
IDialogHook* GetDialogHook();

// A hook that records everything and answers from scripts; installs itself for its lifetime.
// Unscripted answers: message boxes the first button (IDOK / IDYES ... as the type's first
// button), file dialogs and folder browsers IDCANCEL, popup menus 0, modal dialogs
// EndDialog(IDCANCEL).
class RecordingDialogHook : public IDialogHook {
public:
    RecordingDialogHook();
    ~RecordingDialogHook() override;

    // Scripts, consumed in order.
    void AnswerMessageBox(int button);
    void AnswerFileDialog(std::vector<std::string> paths);  // empty: cancel
    void AnswerFolderBrowser(std::string folder);           // empty: cancel
    void AnswerPopupMenu(UINT command);
    // Runs for the next modal dialogs in order (then the default applies). The function
    // receives the dialog inside its loop and should end it.
    void OnNextModal(std::function<void(CDialog&)> action);
    // Runs for every modal dialog that has no scripted action (instead of EndDialog(IDCANCEL)).
    void OnEveryModal(std::function<void(CDialog&)> action);

    // Records.
    std::vector<MessageBoxRecord> MessageBoxes() const;
    std::vector<FileDialogRecord> FileDialogs() const;
    std::vector<FolderBrowserRecord> FolderBrowsers() const;
    std::vector<PopupMenuRecord> PopupMenus() const;
    std::vector<UINT> ModalDialogs() const;  // template ids, in order
    std::vector<UINT> Beeps() const;
    void Clear();

    int OnMessageBox(const MessageBoxRecord& box) override;
    int OnFileDialog(const FileDialogRecord& dialog, std::vector<std::string>* paths) override;
    int OnBrowseForFolder(const FolderBrowserRecord& browser, std::string* folder) override;
    UINT OnPopupMenu(const PopupMenuRecord& menu) override;
    void OnModalDialog(CDialog& dialog) override;
    void OnBeep(UINT type) override;

private:
    mutable std::mutex m_mutex;
    IDialogHook* m_previous = nullptr;
    std::deque<int> m_boxAnswers;
    std::deque<std::vector<std::string>> m_fileAnswers;
    std::deque<std::string> m_folderAnswers;
    std::deque<UINT> m_menuAnswers;
    std::deque<std::function<void(CDialog&)>> m_modalActions;
    std::function<void(CDialog&)> m_everyModal;
    std::vector<MessageBoxRecord> m_boxes;
    std::vector<FileDialogRecord> m_files;
    std::vector<FolderBrowserRecord> m_folders;
    std::vector<PopupMenuRecord> m_menus;
    std::vector<UINT> m_modals;
    std::vector<UINT> m_beeps;
};
