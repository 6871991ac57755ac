// The skin: the sheet reaches skinned dialogs; an exempted control keeps the default look.
#include <QLabel>

#include "common/modal_deadline.h"
#include "ui_test_env.h"

namespace {
class SkinTest : public UiTest {
protected:
    // The skin is global state, so it is removed after each test; otherwise the sheet would still
    // apply to dialogs of later tests.
    void TearDown() override
    {
        Skin_Exit();
        UiTest::TearDown();
    }
};

TEST_F(SkinTest, DialogsAreSkinnedAndExemptControlsAreNot)
{
    DialogTemplate t;
    t.id = 9020;
    t.cx = 100;
    t.cy = 40;
    t.controls = {Item(CtlKind::Static, 401, "skinned", 5, 5, 80, 8),
                  Item(CtlKind::Static, 402, "plain", 5, 20, 80, 8)};
    AfxRegisterDialogTemplate(t);
    // The skin is started, given a sheet and pointed at dialogs before DoModal creates the window.
    ASSERT_TRUE(Skin_Init("Morvane"));
    EXPECT_FALSE(Skin_LoadFromResource(130, "RT_SKINMAGIC"));  // the tests embed no sheet
    ASSERT_TRUE(Skin_LoadFromText("QLabel[skin=\"Dialog\"] { color: rgb(200, 10, 20); }"));
    ASSERT_TRUE(Skin_SetDialogSkin("Dialog"));
    CDialog dlg(9020);
    m_hook.OnNextModal([&](CDialog& d) {
        Skin_RemoveSkin(d.GetDlgItem(402));
        QWidget* skinned = d.GetDlgItem(401)->GetWidget();
        QWidget* plain = d.GetDlgItem(402)->GetWidget();
        // The sheet's selector matches on this property, so "none" keeps the rule away from the
        // exempted label.
        EXPECT_EQ(skinned->property("skin").toString(), "Dialog");
        EXPECT_EQ(plain->property("skin").toString(), "none");
        // Qt applies a style sheet when a widget is polished. Forcing that here makes sure the
        // palettes read below are final.
        skinned->ensurePolished();
        plain->ensurePolished();
        EXPECT_EQ(skinned->palette().color(QPalette::WindowText), QColor(200, 10, 20));
        EXPECT_NE(plain->palette().color(QPalette::WindowText), QColor(200, 10, 20));
        d.EndDialog(IDOK);
    });
    testkit::DoModalWithin(dlg);
}
}  // namespace
