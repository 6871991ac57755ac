// CIconButton: where icon and caption go for each layout, what a toolbar button draws at rest,
// pressed, hovered and focused, and the refused layout.
#include <QPushButton>

#include "widgets/IconButtonLayout.h"
#include "widgets_test_env.h"

using namespace widgets_test;

namespace {

constexpr UINT kRedIcon = 9701;

// Thresholds instead of an exact match, so a slightly altered red still counts as part of the
// icon.
bool IsRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Adds a registered icon to the kit's dialog. The base SetUp has to run first, because it creates
// the application and registers the dialog template; the image file lives in the test's temporary
// folder.
class IconButtonTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // A plain red square, so its pixels can be found in a rendered button.
        QImage red(48, 48, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        m_iconPath = m_temp.File("red.png");
        ASSERT_TRUE(red.save(QString::fromStdString(m_iconPath)));
        AfxRegisterIcon(IconResource{kRedIcon, "", m_iconPath, 48});
    }
    // The toolbar set-up the main window makes, on a 64 x 68 pixel button.
    static void SetUpToolbarButton(CKitDlg& dlg)
    {
        dlg.m_button.MoveWindow(10, 4, 64, 68);
        dlg.m_button.SetButtonIcon(kRedIcon);
        dlg.m_button.SetTipText("Add video files", TRUE);
        dlg.m_button.SetIconLayout(1);
        dlg.m_button.UseParentBackground();
    }
    std::string m_iconPath;
};

}  // namespace

TEST(IconButtonPlacement, EachLayoutPlacesIconAndCaption)
{
    const CRect item(0, 0, 64, 68);
    const CSize icon{48, 48};
    const CPoint origin{3, 3}, offset{1, 1};
    struct Case {
        const char* name;
        int layout;
        bool caption;
        bool pressed;
        CRect icon;
        CRect captionArea;
    };
    // Rectangles exclude their right and bottom edges. Layout 1 centres across, (64 - 48) / 2 = 8,
    // and takes its top from the origin, 3, so the caption starts at 3 + 48 = 51. Without a
    // caption the top becomes (68 - 48) / 2 = 10. Layout 0 leaves the margin on both sides of the
    // icon: 3 + 48 + 3 = 54. Layout 2 ends the icon at 64 - 3 = 61, leaving 3..13 for the caption.
    // Pressing shifts only the icon rectangle; the caption area stays as it is.
    const Case cases[] = {
        {"layout 1, caption: centred, 3 below the top", 1, true, false, {8, 3, 56, 51}, {0, 51, 64, 68}},
        {"layout 1, caption, pressed: one right, one down", 1, true, true, {9, 4, 57, 52}, {0, 51, 64, 68}},
        {"layout 1, no caption: centred both ways", 1, false, false, {8, 10, 56, 58}, {0, 0, 64, 68}},
        {"layout 0, caption: left margin, caption after it", 0, true, false, {3, 10, 51, 58}, {54, 0, 64, 68}},
        {"layout 0, no caption: centred", 0, false, false, {8, 10, 56, 58}, {0, 0, 64, 68}},
        {"layout 2, caption: margin from the right", 2, true, false, {13, 10, 61, 58}, {3, 0, 13, 68}},
        {"layout 2, no caption: centred, at the top", 2, false, false, {8, 0, 56, 48}, {0, 0, 64, 68}},
        {"layout 3: top-left, caption over it", 3, true, false, {0, 0, 48, 48}, {0, 0, 64, 68}},
        {"layout 3, pressed", 3, true, true, {1, 1, 49, 49}, {0, 0, 64, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconButtonPlacement place = PlaceIconAndCaption(c.layout, item, icon, c.caption, origin, c.pressed, offset);
        EXPECT_EQ(place.icon, c.icon);
        EXPECT_EQ(place.caption, c.captionArea);
    }
    // No icon: the caption has the whole item.
    IconButtonPlacement none = PlaceIconAndCaption(1, item, CSize{0, 0}, true, origin, false, offset);
    EXPECT_TRUE(none.icon.IsRectEmpty());
    EXPECT_EQ(none.caption, item);
}

// The placement function keeps the caption area in place while pressed, so this test reads the
// pixels to show that the drawn caption moves along with the icon.
TEST_F(IconButtonTest, ToolbarButtonDrawsIconAboveCaptionAndMovesBothWhilePressed)
{
    Run([&](CKitDlg& dlg) {
        SetUpToolbarButton(dlg);
        auto* widget = qobject_cast<QPushButton*>(dlg.m_button.GetWidget());
        ASSERT_NE(widget, nullptr);
        // Sampled at rest near the bottom left corner. Whatever is neither this colour nor red is
        // then taken for caption.
        const QRgb background = Render(dlg.m_button).pixel(1, 66);
        auto isCaption = [&](QRgb p) { return !IsRed(p) && p != background; };
        // The 17 rows under the icon, from 3 + 48 = 51 to the bottom of the 68 pixel button.
        const QRect below(0, 51, 64, 17);

        QImage rest = Render(dlg.m_button);
        EXPECT_EQ(BoundsOf(rest, rest.rect(), IsRed), QRect(8, 3, 48, 48));
        QRect caption = BoundsOf(rest, below, isCaption);
        ASSERT_FALSE(caption.isNull());
        // Centred in columns 0..63, left and right add up to 63. A difference of 2 in the sum is
        // one pixel off centre.
        EXPECT_LE(std::abs((caption.left() + caption.right()) - 63), 2) << "caption centred";

        // setDown shows the pressed state without emitting pressed or clicked, so no command runs
        // while the picture is taken.
        widget->setDown(true);
        QImage pressed = Render(dlg.m_button);
        EXPECT_EQ(BoundsOf(pressed, pressed.rect(), IsRed), QRect(9, 4, 48, 48));
        // The sunken border is drawn too: look at the caption inside it.
        QRect pressedCaption = BoundsOf(pressed, QRect(1, 52, 62, 15), isCaption);
        // The search area leaves out the outermost columns and the bottom row, where the border
        // would count as caption. The shift must be exact, with no tolerance.
        EXPECT_EQ(pressedCaption, caption.translated(1, 1));
        widget->setDown(false);
    });
}

TEST_F(IconButtonTest, FlatButtonBordersFollowTheMouseAndShowNoFocusRectangle)
{
    Run([&](CKitDlg& dlg) {
        SetUpToolbarButton(dlg);
        auto* widget = qobject_cast<QPushButton*>(dlg.m_button.GetWidget());
        const QRgb highlight = ToRgb(GetSysColor(COLOR_BTNHIGHLIGHT)), shadow = ToRgb(GetSysColor(COLOR_BTNSHADOW));

        QImage rest = Render(dlg.m_button);
        const QRgb background = rest.pixel(30, 66);
        EXPECT_EQ(rest.pixel(0, 0), background) << "no border at rest";
        EXPECT_EQ(rest.pixel(63, 67), background);

        // The handler is called directly, so the result does not depend on where the real mouse
        // cursor is.
        dlg.m_button.OnMouseMove(0, CPoint(20, 20));
        EXPECT_TRUE(dlg.m_button.IsHovering());
        QImage hover = Render(dlg.m_button);
        EXPECT_EQ(hover.pixel(0, 0), highlight) << "raised: highlight top-left";
        EXPECT_EQ(hover.pixel(63, 67), shadow) << "raised: shadow bottom-right";

        widget->setDown(true);
        QImage pressed = Render(dlg.m_button);
        // The button is still hovering here, so this also shows that the pressed border takes
        // precedence over the raised one: the two edge colours simply swap corners.
        EXPECT_EQ(pressed.pixel(0, 0), shadow) << "sunken: shadow top-left";
        EXPECT_EQ(pressed.pixel(63, 67), highlight);
        widget->setDown(false);

        dlg.m_button.OnMouseLeave();
        EXPECT_FALSE(dlg.m_button.IsHovering());
        widget->setFocus();
        QApplication::processEvents();
        // Without the focus the comparison below would pass for the wrong reason, so the test
        // stops here.
        ASSERT_TRUE(widget->hasFocus());
        // The whole image is compared with the first one, so a leftover of the hover or pressed
        // border would fail as well.
        EXPECT_EQ(Render(dlg.m_button), rest) << "flat: no focus rectangle";

        // The parent's pixels were captured once and are reused.
        EXPECT_TRUE(dlg.m_button.HasCapturedBackground());
        EXPECT_EQ(dlg.m_button.GetWidget()->toolTip().toStdString(), "Add video files");
    });
}

TEST_F(IconButtonTest, DisabledButtonEmbossesIconAndCaption)
{
    Run([&](CKitDlg& dlg) {
        SetUpToolbarButton(dlg);
        const QRgb highlight = ToRgb(GetSysColor(COLOR_BTNHIGHLIGHT)), shadow = ToRgb(GetSysColor(COLOR_BTNSHADOW));
        dlg.m_button.EnableWindow(FALSE);
        QImage disabled = Render(dlg.m_button);
        // BoundsOf returns a null rectangle when no pixel matches.
        EXPECT_EQ(BoundsOf(disabled, disabled.rect(), IsRed), QRect()) << "no longer drawn in its colours";
        const QRect below(0, 51, 64, 17);
        EXPECT_GT(CountPixels(disabled, below, shadow), 0) << "caption in the shadow colour";
        EXPECT_GT(CountPixels(disabled, below, highlight), 0) << "and its highlight, one pixel right and down";
        dlg.m_button.EnableWindow(TRUE);
    });
}

TEST_F(IconButtonTest, LayoutOutsideZeroToThreeIsRefused)
{
    Run([&](CKitDlg& dlg) {
        // SetIconLayout returns 0 when it accepts a layout and 4 when it refuses one. Layout 2 is
        // set first so that the getter can show that a refused value leaves the earlier choice
        // alone.
        EXPECT_EQ(dlg.m_button.SetIconLayout(2), 0);
        // The values just outside each end of 0..3, and one far beyond it.
        for (int bad : {4, -1, 99}) {
            EXPECT_EQ(dlg.m_button.SetIconLayout(bad), 4) << bad;
            EXPECT_EQ(dlg.m_button.GetIconLayout(), 2) << bad;
        }
    });
}

TEST_F(IconButtonTest, ButtonWithoutLoadableIconDrawsItsCaptionAlone)
{
    Run([&](CKitDlg& dlg) {
        dlg.m_button.SetButtonIcon(9799);  // not registered
        EXPECT_EQ(dlg.m_button.GetButtonIcon(), nullptr);
        dlg.m_button.MoveWindow(10, 4, 64, 68);
        QImage image = Render(dlg.m_button);
        // With neither an icon nor a set layout, the corner shows the plain button face, and every
        // other colour belongs to the caption.
        const QRgb background = image.pixel(1, 1);
        QRect caption = BoundsOf(image, image.rect(), [&](QRgb p) { return p != background; });
        ASSERT_FALSE(caption.isNull());
        // Rows 0..67 are centred when top and bottom add up to 67; the tolerance of 3 allows for
        // up to one and a half pixels.
        EXPECT_LE(std::abs((caption.top() + caption.bottom()) - 67), 3) << "centred in the whole button";
    });
}
