// CCaptionProgress: a progress bar that draws its own bar and a caption centred across it (the
// main window's progress bar 1031). The caption is drawn twice, clipped to the filled part in
// one colour and to the rest in another, so it stays readable wherever the fill ends. A new
// position repaints only when the drawn width of the fill changes.
//
// Ownership: a member of its dialog, bound to a Progress item by DDX_Control.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/controls.h"

class CCaptionProgress : public CProgressCtrl {
    DECLARE_DYNAMIC(CCaptionProgress)
public:
    // Stores the range; no repaint.
    void SetBarRange(int lower, int upper);
    // The previous position (-1 without a window); repaints at once when the fill's drawn
    // width changes, else not at all.
    int SetBarPos(int position);
    int GetBarPos() const { return m_nPos; }
    void GetBarRange(int& lower, int& upper) const
    {
        lower = m_nLower;
        upper = m_nUpper;
    }
    void SetFillColour(COLORREF colour) { m_crFill = colour; }
    void SetEmptyColour(COLORREF colour) { m_crEmpty = colour; }
    void SetShowCaption(BOOL show) { m_bShowCaption = show; }
    // The caption's colours over the empty part and over the fill.
    void SetCaptionColours(COLORREF overEmpty, COLORREF overFill)
    {
        m_crTextOverEmpty = overEmpty;
        m_crTextOverFill = overFill;
    }
    COLORREF GetFillColour() const { return m_crFill; }
    COLORREF GetEmptyColour() const { return m_crEmpty; }
    COLORREF GetCaptionColourOverFill() const { return m_crTextOverFill; }
    COLORREF GetCaptionColourOverEmpty() const { return m_crTextOverEmpty; }
    // Pixel width of the fill at the last repaint (-1 until one, and after a size change).
    int GetDrawnWidth() const { return m_nDrawnWidth; }

    // The caption: a different text is stored and repainted.
    void SetWindowText(const std::string& text);
    CString GetWindowText() const { return CString(m_strCaption); }

    // The progress control's calls, as the conversion driver makes them, on the bar's own state.
    void SetRange(short lower, short upper) { SetBarRange(lower, upper); }
    void SetRange32(int lower, int upper) { SetBarRange(lower, upper); }
    void GetRange(int& lower, int& upper) const { GetBarRange(lower, upper); }
    int SetPos(int position) { return SetBarPos(position); }
    int GetPos() const { return m_nPos; }
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);

    // Framework calls.
    BOOL OnOwnerPaint(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // Fill width for a position: (position - lower) / (upper - lower) of the width, truncated;
    // 0 when lower >= upper.
    static int FillWidth(int position, int lower, int upper, int width);

private:
    int m_nPos = 0;
    int m_nLower = 0;
    int m_nUpper = 100;
    BOOL m_bShowCaption = TRUE;
    std::string m_strCaption;
    COLORREF m_crFill = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF m_crEmpty = GetSysColor(COLOR_WINDOW);
    COLORREF m_crTextOverEmpty = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF m_crTextOverFill = GetSysColor(COLOR_WINDOW);
    int m_nDrawnWidth = -1;
};
