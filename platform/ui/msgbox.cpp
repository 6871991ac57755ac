// Message boxes, beeps and the dialog hook.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>

#include "ui/detail/ui_internal.h"
#include "ui/inputguard.h"

namespace {
// Shows message boxes and beeps, or diverts them to a dialog hook held in one process-wide
// pointer. While a hook is installed it gets each request as a record and supplies the answer, so
// no window appears. Otherwise ShowMessageBox calls RunMessageBox, which maps the MB_ flags to a
// QMessageBox and the clicked button back to an ID. RecordingDialogHook is a hook that installs
// itself for its lifetime, records each request and answers from queues filled in advance. Its
// mutex guards the records and queues, since ShowMessageBox consults the hook on whatever thread
// calls it.
std::atomic<IDialogHook*> g_hook{nullptr};

// The answer RecordingDialogHook gives when none is queued. It must agree with the first button
// RunMessageBox adds for the same type; MB_OKCANCEL falls to the default and gives IDOK.
int FirstButton(UINT type)
{
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

// What Escape or the close box answers.
int EscapeButton(UINT type)
{
    // MB_YESNO has no Cancel button, so No stands in for it; a box with only OK can answer nothing
    // but IDOK.
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}
}  // namespace

// Swaps the pointer in one atomic step and returns the previous hook, so the caller can put it
// back. Null removes the hook.
IDialogHook* SetDialogHook(IDialogHook* hook)
{
    return g_hook.exchange(hook);
}
IDialogHook* GetDialogHook()
{
    return g_hook.load();
}

int RunMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    QWidget* owner = DefaultOwnerWidget(nullptr);
    QMessageBox box(owner);
    // Blocks its owner only (the help viewer stays usable); without one, the whole program.
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Stops Qt from guessing the format, so text that contains tags is shown literally.
    box.setTextFormat(Qt::PlainText);
    // A path or address in the text can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    // Pairs each button with its ID in display order. The default button, the escape button and
    // the final answer are all found through this list.
    std::vector<std::pair<QPushButton*, int>> buttons;
    auto add = [&](QMessageBox::StandardButton b, int id) { buttons.emplace_back(box.addButton(b), id); };
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            add(QMessageBox::Ok, IDOK);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNOCANCEL:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNO:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            break;
        case MB_RETRYCANCEL:
            add(QMessageBox::Retry, IDRETRY);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        default:
            add(QMessageBox::Ok, IDOK);
            break;
    }
    // MB_DEFBUTTON2 counts only if there is a second button. MB_YESNO with it gives index 1, No;
    // MB_OK with it stays at 0.
    size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[def].first);
    int escape = EscapeButton(type);
    for (auto& [button, id] : buttons)
        if (id == escape) box.setEscapeButton(button);
    // Must come before exec: a key typed while the program was busy could otherwise press the
    // default button of a box the user has not seen.
    DiscardEarlierInput(&box);
    // Passes false even when the box has no owner, since an ownerless outermost loop would count
    // as the main window's.
    ModalLoopScope scope(false);
    box.exec();
    for (auto& [button, id] : buttons)
        if (box.clickedButton() == button) return id;
    // Reached when no button of the list was clicked; the answer is then the same as for Escape.
    return escape;
}

// Tries the hook first, so a hook also answers without a QApplication or off the main thread. A
// null caption becomes the application name, while an empty one stays empty.
int ShowMessageBox(const std::string& text, const char* caption, UINT type)
{
    MessageBoxRecord record{text, caption ? std::string(caption) : AfxGetAppName(), type};
    if (IDialogHook* hook = GetDialogHook()) return hook->OnMessageBox(record);
    // Qt widgets may be used only on the main thread and with an application object. Otherwise no
    // box is shown and the caller gets the Escape answer, for example IDNO for MB_YESNO.
    if (!qApp || !IsMainThread()) return EscapeButton(type);
    return RunMessageBox(record.text, record.caption, type);
}

int AfxMessageBox(const std::string& text, UINT type, UINT)
{
    return ShowMessageBox(text, nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    return AfxMessageBox(AfxLoadString(stringId), type, helpId);
}

// Only a hook sees `type`; the real beep sounds the same for each type. Returns TRUE even when
// nothing sounded.
BOOL MessageBeep(UINT type)
{
    if (IDialogHook* hook = GetDialogHook()) {
        hook->OnBeep(type);
        return TRUE;
    }
    if (qApp && IsMainThread()) QApplication::beep();
    return TRUE;
}

// --- RecordingDialogHook ------------------------------------------------------------------

RecordingDialogHook::RecordingDialogHook()
{
    // Remembers the hook it displaces, so that recorders can be nested.
    m_previous = SetDialogHook(this);
}
RecordingDialogHook::~RecordingDialogHook()
{
    // Puts the earlier hook back whatever is installed now, so nested recorders must be destroyed
    // in reverse order of creation.
    SetDialogHook(m_previous);
}

// Answers are used in the order they were queued, one per box. The value is not checked against
// the buttons that box offers.
void RecordingDialogHook::AnswerMessageBox(int button)
{
    std::lock_guard lock(m_mutex);
    m_boxAnswers.push_back(button);
}

// An empty list of paths stands for a cancelled dialog.
void RecordingDialogHook::AnswerFileDialog(std::vector<std::string> paths)
{
    std::lock_guard lock(m_mutex);
    m_fileAnswers.push_back(std::move(paths));
}

void RecordingDialogHook::AnswerFolderBrowser(std::string folder)
{
    std::lock_guard lock(m_mutex);
    m_folderAnswers.push_back(std::move(folder));
}

// Queues the command the next popup menu returns; 0 means the menu was closed without a choice. It
// is not checked against the menu's entries.
void RecordingDialogHook::AnswerPopupMenu(UINT command)
{
    std::lock_guard lock(m_mutex);
    m_menuAnswers.push_back(command);
}

// Each queued action serves one modal dialog, in order, and goes ahead of the OnEveryModal action.
void RecordingDialogHook::OnNextModal(std::function<void(CDialog&)> action)
{
    std::lock_guard lock(m_mutex);
    m_modalActions.push_back(std::move(action));
}

// Replaces the earlier standing action. It runs for a dialog only when no OnNextModal action is
// queued.
void RecordingDialogHook::OnEveryModal(std::function<void(CDialog&)> action)
{
    std::lock_guard lock(m_mutex);
    m_everyModal = std::move(action);
}

// Like the other record getters, it returns a copy made under the lock, so the caller can read it
// while further boxes are recorded.
std::vector<MessageBoxRecord> RecordingDialogHook::MessageBoxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

std::vector<FileDialogRecord> RecordingDialogHook::FileDialogs() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

std::vector<FolderBrowserRecord> RecordingDialogHook::FolderBrowsers() const
{
    std::lock_guard lock(m_mutex);
    return m_folders;
}

std::vector<PopupMenuRecord> RecordingDialogHook::PopupMenus() const
{
    std::lock_guard lock(m_mutex);
    return m_menus;
}

std::vector<UINT> RecordingDialogHook::ModalDialogs() const
{
    std::lock_guard lock(m_mutex);
    return m_modals;
}

std::vector<UINT> RecordingDialogHook::Beeps() const
{
    std::lock_guard lock(m_mutex);
    return m_beeps;
}

// Forgets the records only. Queued answers and modal actions stay in force.
void RecordingDialogHook::Clear()
{
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
    m_files.clear();
    m_folders.clear();
    m_menus.clear();
    m_modals.clear();
    m_beeps.clear();
}

int RecordingDialogHook::OnMessageBox(const MessageBoxRecord& box)
{
    std::lock_guard lock(m_mutex);
    m_boxes.push_back(box);
    // With no answer queued the box is answered by its first button, such as IDYES for MB_YESNO.
    // File dialogs, folder browsers and menus count as cancelled instead.
    if (m_boxAnswers.empty()) return FirstButton(box.type);
    int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
}

int RecordingDialogHook::OnFileDialog(const FileDialogRecord& dialog, std::vector<std::string>* paths)
{
    std::lock_guard lock(m_mutex);
    m_files.push_back(dialog);
    if (m_fileAnswers.empty()) return IDCANCEL;
    std::vector<std::string> answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    // The empty answer has already left the queue, so the next dialog gets the next one. `paths`
    // is not written on cancel.
    if (answer.empty()) return IDCANCEL;
    if (paths) *paths = std::move(answer);
    return IDOK;
}

int RecordingDialogHook::OnBrowseForFolder(const FolderBrowserRecord& browser, std::string* folder)
{
    std::lock_guard lock(m_mutex);
    m_folders.push_back(browser);
    if (m_folderAnswers.empty()) return IDCANCEL;
    std::string answer = std::move(m_folderAnswers.front());
    m_folderAnswers.pop_front();
    if (answer.empty()) return IDCANCEL;
    if (folder) *folder = std::move(answer);
    return IDOK;
}

UINT RecordingDialogHook::OnPopupMenu(const PopupMenuRecord& menu)
{
    std::lock_guard lock(m_mutex);
    m_menus.push_back(menu);
    if (m_menuAnswers.empty()) return 0;
    UINT answer = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    return answer;
}

// Records the dialog's template id and then lets an action drive the dialog. With no action at all
// the dialog is cancelled, so it does not wait for a user.
void RecordingDialogHook::OnModalDialog(CDialog& dialog)
{
    std::function<void(CDialog&)> action;
    {
        std::lock_guard lock(m_mutex);
        m_modals.push_back(dialog.m_nIDTemplate);
        if (!m_modalActions.empty()) {
            // A queued action is moved out because it serves once; the standing one below is
            // copied so that it stays for later dialogs.
            action = std::move(m_modalActions.front());
            m_modalActions.pop_front();
        } else {
            action = m_everyModal;
        }
    }
    // The action may show further dialogs, which call back into the hook: no lock held here.
    if (action)
        action(dialog);
    else
        dialog.EndDialog(IDCANCEL);
}

void RecordingDialogHook::OnBeep(UINT type)
{
    std::lock_guard lock(m_mutex);
    m_beeps.push_back(type);
}
