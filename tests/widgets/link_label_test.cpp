// CLinkLabel: the reasons a failed open shows, the click that fails, hovering and fitting.
#include <QFontMetrics>

#include "widgets_test_env.h"

using namespace widgets_test;

TEST(HyperlinkError, EachCodeHasItsReason)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {26, "Unable to open hyperlink:\nA sharing violation occurred. "},
        {99, "Unable to open hyperlink:\nUnknown Error (99) occurred."},
        {2, "Unable to open hyperlink:\nThe specified file was not found."},
        {0, "Unable to open hyperlink:\nThe operating system is out\nof memory or resources."},
        {31, "Unable to open hyperlink:\nThere is no application associated\nwith the given filename extension."},
        {32, "Unable to open hyperlink:\nThe specified dynamic-link library was not found."},
        {1, "Unable to open hyperlink:\nUnknown Error (1) occurred."},
        {-5, "Unable to open hyperlink:\nUnknown Error (-5) occurred."},
    };
    for (const Case& c : cases) EXPECT_EQ(HyperlinkErrorText(c.code), c.text) << c.code;
}

TEST_F(KitTest, LinkThatCannotBeOpenedSaysWhyAndStaysUnvisited)
{
    Run([&](CKitDlg& dlg) {
        // A local file that is not there: the shell answers 2 without starting anything, and
        // the test's registry has no browser for ".htm".
        dlg.m_link.SetTarget(m_temp.File("missing.htm"));
        dlg.m_link.SetUnderlineMode(1);
        dlg.m_link.OnLButtonUp(0, CPoint(1, 1));
        EXPECT_FALSE(dlg.m_link.IsVisited());
        auto boxes = m_hook.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The target follows, to be copied and opened by hand.
        EXPECT_EQ(boxes[0].text,
                  "Unable to open hyperlink:\nThe specified file was not found.\n\n" + m_temp.File("missing.htm"));
        EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONEXCLAMATION);
        EXPECT_EQ(m_hook.Beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
    });
}

TEST_F(KitTest, LinkFitsItsTextAndTurnsToTheHoverColourWhileTheMouseIsOver)
{
    Run([&](CKitDlg& dlg) {
        dlg.m_link.SetTarget("https://morvane.example.org/");
        dlg.m_link.SetUnderlineMode(1);
        QWidget* w = dlg.m_link.GetWidget();
        QFont underlined = w->font();
        underlined.setUnderline(true);
        QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, "Visit Morvane homepage");
        EXPECT_EQ(w->size(), text) << "fitted to its text";
        EXPECT_EQ(w->toolTip().toStdString(), "https://morvane.example.org/");
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);

        EXPECT_EQ(dlg.m_link.GetTextColour(), CLinkLabel::kLinkColour);
        dlg.m_link.OnMouseMove(0, CPoint(2, 2));
        EXPECT_TRUE(dlg.m_link.IsOver());
        EXPECT_EQ(dlg.m_link.GetTextColour(), CLinkLabel::kHoverColour);
        // The hover timer ends the hover state once the cursor is elsewhere.
        QCursor::setPos(w->mapToGlobal(QPoint(-200, -200)));
        dlg.m_link.OnTimer(CLinkLabel::kHoverTimer);
        EXPECT_FALSE(dlg.m_link.IsOver());
        EXPECT_EQ(dlg.m_link.GetTextColour(), CLinkLabel::kLinkColour);
    });
}
