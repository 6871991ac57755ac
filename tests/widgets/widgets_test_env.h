// What the kit's tests share: a dialog template with one control of each kit class, run
// modally under the recording hook, and helpers that read rendered pixels back.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "common/modal_deadline.h"
#include "ui/ui_test_env.h"
#include "widgets/CaptionProgress.h"
#include "widgets/IconButton.h"
#include "widgets/ItemTipCombo.h"
#include "widgets/LinkLabel.h"

namespace widgets_test {

constexpr UINT kDialog = 9601;
constexpr int kToolButton = 401;
constexpr int kProgress = 402;
constexpr int kLink = 403;
constexpr int kCombo = 404;
constexpr int kPlainButton = 405;

inline void RegisterKitDialog()
{
    DialogTemplate t;
    t.id = kDialog;
    t.cx = 320;
    t.cy = 200;
    t.controls = {
        Item(CtlKind::Button, kToolButton, "&Add", 7, 2, 42, 42, CTL_TABSTOP),
        Item(CtlKind::Progress, kProgress, "", 7, 60, 280, 14),
        Item(CtlKind::Custom, kLink, "Visit Morvane homepage", 7, 80, 120, 8, CTL_TABSTOP),
        Item(CtlKind::ComboBox, kCombo, "", 7, 100, 80, 60, CTL_TABSTOP | CTL_VSCROLL),
        Item(CtlKind::Button, kPlainButton, "OK", 200, 2, 50, 14, CTL_TABSTOP),
    };
    AfxRegisterDialogTemplate(t);
}

class CKitDlg : public CDialog {
public:
    CKitDlg() : CDialog(kDialog) {}
    CIconButton m_button;
    CCaptionProgress m_progress;
    CLinkLabel m_link;
    CItemTipCombo m_combo;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kToolButton, m_button);
        DDX_Control(pDX, kProgress, m_progress);
        DDX_Control(pDX, kLink, m_link);
        DDX_Control(pDX, kCombo, m_combo);
    }
};

class KitTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterKitDialog();
    }
    // Runs `body` inside the dialog's modal loop, the dialog shown and painted.
    void Run(const std::function<void(CKitDlg&)>& body)
    {
        CKitDlg dlg;
        m_hook.OnNextModal([&](CDialog&) {
            QApplication::processEvents();
            body(dlg);
            dlg.EndDialog(IDOK);
        });
        testkit::DoModalWithin(dlg);
    }
};

inline QImage Render(const CWnd& wnd)
{
    return wnd.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The smallest rectangle holding every pixel for which `match` holds (null when none does).
inline QRect BoundsOf(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

inline int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace widgets_test
