// CCaptionProgress: the fill's width, when a new position repaints, and the caption drawn in
// two colours split where the fill ends.
#include <QEvent>
#include <QFont>

#include "widgets_test_env.h"

using namespace widgets_test;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on to the widget, so counting does not stop the bar from
    // painting.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

constexpr COLORREF kFill = RGB(198, 113, 74);
constexpr COLORREF kEmpty = RGB(214, 215, 206);

// Pending paints are flushed at the end, so a counter installed afterwards starts without any left
// over from the move or the colour changes.
void SetUpBar(CKitDlg& dlg, int width)
{
    dlg.m_progress.MoveWindow(10, 10, width, 20);
    dlg.m_progress.SetFillColour(kFill);
    dlg.m_progress.SetEmptyColour(kEmpty);
    QApplication::processEvents();
}

}  // namespace

TEST(CaptionProgressFill, WidthIsTheTruncatedShareOfTheClientWidth)
{
    struct Case {
        int pos, lower, upper, width, fill;
    };
    // 251 * 400 / 1000 is 100.4 and gives 100, while 253 gives 101.2 and so 101. The lower bound
    // is subtracted first: 150 in 100..200 is half way, hence 150 of 300 pixels. An empty range
    // (0..0) and a reversed one (10..3) both give 0 rather than dividing by a useless span.
    const Case cases[] = {
        {250, 0, 1000, 400, 100},  {251, 0, 1000, 400, 100}, {253, 0, 1000, 400, 101}, {0, 0, 1000, 400, 0},
        {1000, 0, 1000, 400, 400}, {5, 0, 0, 400, 0},        {5, 10, 3, 400, 0},       {150, 100, 200, 300, 150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCaptionProgress::FillWidth(c.pos, c.lower, c.upper, c.width), c.fill)
            << c.pos << " of " << c.lower << ".." << c.upper << " on " << c.width;
}

TEST_F(KitTest, ProgressFillsAQuarterAndRepaintsOnlyWhenTheDrawnWidthChanges)
{
    Run([&](CKitDlg& dlg) {
        SetUpBar(dlg, 400);
        PaintCounter counter;
        dlg.m_progress.GetWidget()->installEventFilter(&counter);

        dlg.m_progress.SetBarRange(0, 1000);
        EXPECT_EQ(counter.paints, 0) << "a new range does not repaint";
        EXPECT_EQ(dlg.m_progress.SetBarPos(250), 0);
        // No events are processed between the call and this check, so the paint has to happen
        // inside SetBarPos itself.
        EXPECT_EQ(counter.paints, 1) << "repainted at once";
        EXPECT_EQ(dlg.m_progress.GetDrawnWidth(), 100);
        QImage image = Render(dlg.m_progress);
        // With no caption set, the row holds nothing but the two bar colours: 100 filled and 300
        // empty pixels make up all 400. The last filled column is therefore 99.
        EXPECT_EQ(CountPixels(image, QRect(0, 10, 400, 1), ToRgb(kFill)), 100);
        EXPECT_EQ(CountPixels(image, QRect(0, 10, 400, 1), ToRgb(kEmpty)), 300);
        EXPECT_EQ(image.pixel(99, 10) & 0xFFFFFF, ToRgb(kFill) & 0xFFFFFF);

        // Render grabs the widget, which paints it as well, so the count is taken afresh here
        // instead of being assumed to be still 1.
        const int before = counter.paints;
        EXPECT_EQ(dlg.m_progress.SetBarPos(251), 250);
        EXPECT_EQ(counter.paints, before) << "still 100 pixels: no repaint";
        dlg.m_progress.SetBarPos(253);
        EXPECT_EQ(counter.paints, before + 1);
        dlg.m_progress.GetWidget()->removeEventFilter(&counter);
    });
}

TEST_F(KitTest, ProgressWithAnEmptyRangeDrawsNothing)
{
    Run([&](CKitDlg& dlg) {
        SetUpBar(dlg, 400);
        dlg.m_progress.SetBarRange(0, 0);
        dlg.m_progress.SetBarPos(5);
        dlg.m_progress.SetWindowText("50%");
        QImage image = Render(dlg.m_progress);
        EXPECT_EQ(CountPixels(image, image.rect(), ToRgb(kFill)), 0);
        EXPECT_EQ(CountPixels(image, image.rect(), ToRgb(kEmpty)), 0);
    });
}

TEST_F(KitTest, CaptionOverTheFillAndOverTheRestHaveTheirOwnColours)
{
    Run([&](CKitDlg& dlg) {
        SetUpBar(dlg, 400);
        QFont big = dlg.m_progress.GetWidget()->font();
        // Large bold letters have strokes with a solid core. Smoothed edge pixels are blends and
        // would not match a caption colour exactly, which is also why the counts below are only
        // lower bounds.
        big.setPixelSize(18);
        big.setBold(true);
        dlg.m_progress.GetWidget()->setFont(big);
        dlg.m_progress.SetBarRange(0, 100);
        dlg.m_progress.SetBarPos(50);
        dlg.m_progress.SetWindowText("MMMMMMMMMMMMMMMMMMMM");
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "MMMMMMMMMMMMMMMMMMMM");

        const QRgb overFill = ToRgb(dlg.m_progress.GetCaptionColourOverFill());
        const QRgb overEmpty = ToRgb(dlg.m_progress.GetCaptionColourOverEmpty());
        ASSERT_NE(overFill, overEmpty);
        QImage image = Render(dlg.m_progress);
        // Position 50 of 0..100 on 400 pixels ends the fill at 200, so the two rectangles meet
        // exactly at the split.
        const QRect fill(0, 0, 200, 20), rest(200, 0, 200, 20);
        EXPECT_GT(CountPixels(image, fill, overFill), 20) << "covered letters";
        EXPECT_EQ(CountPixels(image, fill, overEmpty), 0);
        EXPECT_GT(CountPixels(image, rest, overEmpty), 20) << "uncovered letters";
        EXPECT_EQ(CountPixels(image, rest, overFill), 0);
    });
}
