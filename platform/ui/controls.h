// Wrappers of the standard controls a dialog template makes (resources.h CtlKind): bind one
// with DDX_Control or SubclassDlgItem, or take the one GetDlgItem returns.
// Ownership: a wrapper is owned by whoever declared it (usually a dialog member); the control
// belongs to its dialog. An image list is owned by its holder; a list view keeps a copy of the
// images it was given. Threads: main thread (CStatic and CProgressCtrl also on a thread
// window's thread, bound to its painted controls).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/wnd.h"

// --- buttons ------------------------------------------------------------------------------
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    void SetCheck(int check);
    int GetCheck() const;
    // The icon drawn on the button (its caption stays beside it); returns the previous one.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    // BS_PUSHBUTTON or BS_DEFPUSHBUTTON (what the template made, or the last SetButtonStyle).
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // Clicks as the user would (checks toggle; the dialog receives BN_CLICKED).
    void Click();
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int maxChars);
    // Selects characters start..end (end -1: to the end).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(const std::string& text);
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // Shows an icon instead of text; returns the previous one.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

// --- lists ----------------------------------------------------------------------------------
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // Index of the new entry (at the end: the program's lists are unsorted).
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);  // index -1: at the end
    int DeleteString(int index);                           // entries left, CB_ERR for a bad index
    void ResetContent();
    // CB_ERR when index is out of range (-1 clears the selection and also returns CB_ERR).
    int SetCurSel(int index);
    int GetCurSel() const;
    int GetCount() const;
    // CB_ERR for a bad index (text unchanged).
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // Pixel width of the drop-down list.
    int SetDroppedWidth(int width);
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL show = TRUE);
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int SetCurSel(int index);
    int GetCurSel() const;
    int GetCount() const;
    int GetText(int index, std::string& text) const;
    int GetTextLen(int index) const;
    // The entry's rectangle in the list's client coordinates; LB_ERR for a bad index.
    int GetItemRect(int index, RECT* rect) const;
    // The entry at a client point; *outside TRUE when the point is below the last entry.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    int GetTopIndex() const;
};

// --- image list and list view -------------------------------------------------------------
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

struct ImageListData;

class CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Images of cx by cy pixels; `initial` and `grow` are capacity hints.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Index of the new image, -1 on failure (null icon or no Create).
    int Add(HICON icon);
    int GetImageCount() const;
    COLORREF SetBkColor(COLORREF colour);
    BOOL DeleteImageList();
    BOOL GetImageSize(int* cx, int* cy) const;
    // Framework's private part.
    const ImageListData* Data() const { return m_data.get(); }

private:
    std::unique_ptr<ImageListData> m_data;
};

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr int LVNI_ALL = 0x0000;
constexpr int LVNI_FOCUSED = 0x0001;
constexpr int LVNI_SELECTED = 0x0002;
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_INFOTIP = 0x00000400;

using POSITION = uintptr_t;  // 0: no (more) entries

// A report-mode list view: rows of column texts, an image per row in column 0.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    // Index of the new column, -1 on failure. width -1: fit the heading.
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    int GetColumnCount() const;
    // Row `item` (clamped to 0..count) with column-0 text and image index (-1: none); the new
    // row's index, -1 on failure.
    int InsertItem(int item, const std::string& text, int image = -1);
    BOOL SetItemText(int item, int subItem, const std::string& text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemImage(int item, int image);
    int GetItemImage(int item) const;
    // The tip shown over every column of row `item` ("" for none); it goes with the row.
    BOOL SetItemToolTip(int item, const std::string& text);
    CString GetItemToolTip(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // LVIS_SELECTED / LVIS_FOCUSED under `mask`; item -1: every row.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The next row after `start` (-1: from the top) with the LVNI_ flags, -1 for none.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL EnsureVisible(int item, BOOL partialOK);
    BOOL GetItemRect(int item, RECT* rect, UINT code = 0) const;
    // The row at a client point, -1 for none.
    int HitTest(CPoint point) const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    // The list keeps its own copy of the images; returns null (no previous list object).
    CImageList* SetImageList(CImageList* list, int type);
    void RedrawItems(int first, int last);
    BOOL SetBkColor(COLORREF colour);
};

// --- progress and slider --------------------------------------------------------------------
class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Returns the previous position; positions are clamped to the range.
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    void SetRange(int minVal, int maxVal, BOOL redraw = FALSE);
    void SetRangeMin(int minVal, BOOL redraw = FALSE);
    void SetRangeMax(int maxVal, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    // Clamped to the range; does not notify the parent (only the user's moves do).
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int freq);
    int SetLineSize(int size);
    int SetPageSize(int size);
    int GetLineSize() const;
    int GetPageSize() const;
};

// --- tool tips --------------------------------------------------------------------------------
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;

// Tips over windows. Over a Qt control the tip is the control's own tool tip; tracking tips
// (the kit's item tips) are shown at a screen point with TrackPosition / TrackActivate.
struct ToolTipData;
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;
    BOOL Create(CWnd* owner, DWORD style = 0);
    BOOL AddTool(CWnd* window, const std::string& text, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    void UpdateTipText(const std::string& text, CWnd* window, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    void Activate(BOOL activate);
    int SetMaxTipWidth(int width);
    // Kept for call sites that pass mouse messages; the tip follows the mouse by itself.
    void RelayEvent(const MSG* msg) {}
    void SetTipColors(COLORREF text, COLORREF background);
    // Tracking tips: position in screen coordinates; shown while active.
    void TrackPosition(int x, int y);
    void TrackActivate(BOOL activate, CWnd* window, UINT_PTR toolId = 0);
    BOOL IsTipShown() const;
    CString GetTipText() const;

private:
    std::unique_ptr<ToolTipData> m_tip;
};
