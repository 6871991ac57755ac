// CDialog: a window laid out from a dialog template (resources.h), modal or as a child panel;
// dialog data exchange (DDX_) and validation (DDV_).
//
// Layout: template rectangles are in dialog units, converted with the base units of the
// template's font as Windows does: base X = the average width of "A".."Z""a".."z" (rounded as
// ((width / 26) + 1) / 2), base Y = the font's height; x px = du * baseX / 4, y px =
// du * baseY / 8. "MS Sans Serif" and "Microsoft Sans Serif" (not installed here) stand for
// the application's default sans-serif font at the template's point size and the screen's dpi.
//
// Keyboard: Enter is the default button's command (IDOK when the template has none, or the
// default button's id), Escape and the close box are IDCANCEL (through OnSysCommand(SC_CLOSE)
// → OnClose for the close box); the commands reach OnOK / OnCancel unless the message map
// handles them. F1 calls WinHelp. Override OnOK / OnCancel with nothing to ignore the keys.
//
// Ownership: the CDialog object owns its window; DoModal destroys it when the dialog ends,
// the destructor destroys a modeless one. Controls belong to the window. Handlers run on the
// main thread inside the handler boundary (wnd.h). Modal dialogs run a nested Qt event loop,
// in which the main thread's platform messages (component windows, timers) keep flowing.
// Tests end modal dialogs through the dialog hook (hooks.h).
// Threads: main thread only (a thread of its own uses CThreadDialog, thread.h).
#pragma once

#include <memory>
#include <string>

#include "ui/resources.h"
#include "ui/wnd.h"

class CException;

// The state of one UpdateData pass. Thrown out of (by Fail) when a value does not validate.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;  // TRUE: controls → fields; FALSE: fields → controls
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The item `id` (made the one a later DDV_ refers to); a missing id fails the pass.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Puts the focus back on the last prepared control (selecting an edit's text) and ends the
    // pass: UpdateData returns FALSE. Call after the message has been shown.
    [[noreturn]] void Fail();
};

// Text: std::string (CString), int, long, UINT, double. Saving a number that does not parse
// shows "Please enter an integer." (int, long), "Please enter a positive integer." (UINT) or
// "Please enter a number." (double) and fails; the field keeps its value. Loading formats
// %d, %u and %.15g.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// Check box: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Radio group starting at item `id` (CTL_GROUP): index of the checked button, -1 for none;
// loading -1 clears the group.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Binds `control` to the item the first time (SubclassDlgItem); later passes do nothing.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Selected index of a combo box / list box (-1 none).
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
// Slider position.
void DDX_Slider(CDataExchange* pDX, int id, int& value);

// Range checks of the value just exchanged (only when saving): "Please enter an integer
// between 1 and 1000." / "Please enter a number between 0.5 and 2." (%g) with an exclamation
// icon, then Fail. The field has already been assigned the out-of-range value.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
// "Please enter no more than 10 characters."
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    // The template is looked up when the window is made (DoModal / Create).
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;  // not owned; null: the application's main window (modal)

    // Makes the window, runs OnInitDialog and a modal loop until EndDialog. Returns the
    // EndDialog result, -1 when the template is not registered. The window is destroyed
    // (OnDestroy first) before it returns.
    virtual INT_PTR DoModal();
    // Makes the window modeless: a child panel inside `parent` (DLG_CHILD, hidden unless
    // DLG_VISIBLE) or a top-level window; runs OnInitDialog. FALSE without a template.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal dialog with `result` (also from OnInitDialog: the loop then does not
    // run); a modeless one is hidden.
    void EndDialog(int result);
    BOOL IsModal() const;
    // The EndDialog result of the running or last modal loop.
    int GetResult() const;

    // Default: UpdateData(FALSE); TRUE gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    // Default: UpdateData(TRUE), then EndDialog(IDOK) when it validated.
    virtual void OnOK();
    // Default: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs DoDataExchange; FALSE when a value did not validate (the message has been shown and
    // the focus is on the field).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Dialog units → pixels with this dialog's base units.
    void MapDialogRect(RECT* rect) const;
    void GetBaseUnits(int* baseX, int* baseY) const;
    const DialogTemplate* GetTemplate() const;
    // The default button's id (Enter's command).
    void SetDefID(UINT id);
    UINT GetDefID() const;
    void GotoDlgCtrl(CWnd* control);

    // IDCANCEL through the message map (so OnCancel or the map's handler decides).
    void OnClose() override;
    // IDOK / IDCANCEL reach OnOK / OnCancel when the message map has no entry.
    BOOL OnCommand(UINT id, UINT code) override;
    BOOL DestroyWindow() override;

private:
    struct DialogData;
    std::unique_ptr<DialogData> m_dlg;
    bool MakeWindow(const DialogTemplate& tmpl, QWidget* parent, bool child);
    friend bool DialogKey(CWnd& wnd, UINT vk);
};
