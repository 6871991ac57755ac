// CDC: drawing for owner-drawn controls, over a QPainter the framework opens for one paint;
// CFont: a font description a window can be given.
//
// A CDC is handed to CWnd::OnOwnerPaint for the duration of the call and must not be kept;
// it draws in the window's client coordinates (pixels). CFont is a value owned by its holder.
// Threads: the painting thread (the main thread for widgets, a thread window's own thread).
#pragma once

#include <memory>
#include <string>

#include "ui/afxdefs.h"

class QPainter;
class QFont;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

struct LOGFONT {
    LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    std::string lfFaceName;
};

class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont& other);
    CFont& operator=(const CFont& other);

    BOOL CreateFontIndirect(const LOGFONT* lf);
    // Point size in tenths of a point (80 = 8 pt) and face.
    BOOL CreatePointFont(int pointSizeTenths, const char* faceName);
    BOOL GetLogFont(LOGFONT* lf) const;
    BOOL IsCreated() const;
    // The Qt font (platform/ui and the kit's implementation only).
    const QFont& GetQFont() const;
    void SetQFont(const QFont& font);

private:
    std::unique_ptr<QFont> m_font;
};

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

class CDC {
public:
    explicit CDC(QPainter* painter);  // not owned
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }

    void FillSolidRect(const RECT& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    // One-pixel frame.
    void FrameRect(const RECT& rect, COLORREF colour);
    // Top and left edges in topLeft, bottom and right edges in bottomRight.
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    void MoveTo(int x, int y);
    // A one-pixel line in the pen colour, not including the end point.
    void LineTo(int x, int y);
    COLORREF SetPenColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    // Selects a font for text (null: the window's font); returns nothing to restore.
    void SelectFont(const CFont* font);
    // Text in `rect` with DT_* formats; with DT_CALCRECT only measures, setting rect's right
    // and bottom. Returns the text height. '&' marks a mnemonic unless DT_NOPREFIX.
    int DrawText(const std::string& text, RECT* rect, UINT format);
    CSize GetTextExtent(const std::string& text) const;
    // The icon at its own size (or cx, cy), greyed (embossed) when disabled.
    void DrawIcon(int x, int y, HICON icon, int cx = 0, int cy = 0, BOOL disabled = FALSE);
    // Clipping: intersect with a rectangle; restore with RestoreDC.
    void IntersectClipRect(const RECT& rect);
    int SaveDC();
    void RestoreDC(int saved);

private:
    QPainter* m_painter;
    POINT m_pos;
    COLORREF m_pen = 0;
    COLORREF m_text = 0;
    COLORREF m_bk = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_saved = 0;
};
