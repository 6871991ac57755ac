// CItemTipCombo and CItemTipList: a profile name wider than its place shows in full in a tip
// laid over it; a name that fits shows none.
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QStyle>

#include "widgets_test_env.h"

using namespace widgets_test;

namespace {
const char* const kLongName = "Windows Media Video 8 for Local Area Network (768 Kbps), stereo 64 Kbps audio";
const char* const kShortName = "Modem";
}  // namespace

TEST_F(KitTest, ComboShowsTheSelectedTextInATipOnlyWhenItDoesNotFit)
{
    Run([&](CKitDlg& dlg) {
        dlg.m_combo.AddString(kLongName);
        dlg.m_combo.AddString(kShortName);
        auto* combo = qobject_cast<QComboBox*>(dlg.m_combo.GetWidget());
        ASSERT_NE(combo, nullptr);
        combo->repaint();  // the combo box attaches its tips at its first paint

        dlg.m_combo.SetCurSel(0);
        dlg.m_combo.OnMouseMove(0, CPoint(10, 5));
        ASSERT_TRUE(dlg.m_combo.IsTipShown());
        EXPECT_EQ(dlg.m_combo.GetTipText(), kLongName);
        QPoint corner = combo->mapToGlobal(QPoint(1, 3));
        EXPECT_EQ(dlg.m_combo.GetTipRect().left, corner.x());
        EXPECT_EQ(dlg.m_combo.GetTipRect().top, corner.y());

        dlg.m_combo.SetCurSel(1);
        dlg.m_combo.OnMouseMove(0, CPoint(10, 5));
        EXPECT_FALSE(dlg.m_combo.IsTipShown());

        // Over the drop-down button: no tip either.
        dlg.m_combo.SetCurSel(0);
        dlg.m_combo.OnMouseMove(0, CPoint(combo->width() - 2, 5));
        EXPECT_FALSE(dlg.m_combo.IsTipShown());
    });
}

// Qt widens a drop-down list to its longest entry as far as the screen allows, so an entry
// needs its tip only when it is wider than the screen.
TEST_F(KitTest, DropDownListLaysATipOverAnEntryOnlyWhenItDoesNotFit)
{
    Run([&](CKitDlg& dlg) {
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        std::string veryLong = kLongName;
        while (QFontMetrics(dlg.m_combo.GetWidget()->font()).horizontalAdvance(QString::fromStdString(veryLong)) <
               screen.width() + 100)
            veryLong += std::string(", ") + kLongName;
        dlg.m_combo.AddString(veryLong);
        dlg.m_combo.AddString(kShortName);
        auto* combo = qobject_cast<QComboBox*>(dlg.m_combo.GetWidget());
        combo->repaint();
        combo->showPopup();
        QApplication::processEvents();
        CItemTipList& list = dlg.m_combo.GetTipList();
        QAbstractItemView* view = list.GetView();
        ASSERT_EQ(view, combo->view());
        ASSERT_TRUE(view->isVisible());

        QRect longEntry = view->visualRect(view->model()->index(0, 0));
        QRect shortEntry = view->visualRect(view->model()->index(1, 0));
        QTest::mouseMove(view->viewport(), longEntry.center());
        QApplication::processEvents();
        ASSERT_TRUE(list.IsTipShown());
        EXPECT_EQ(list.GetTipText(), veryLong);
        QPoint corner = view->viewport()->mapToGlobal(longEntry.topLeft());
        EXPECT_EQ(list.GetTipRect().left, corner.x());
        EXPECT_EQ(list.GetTipRect().top, corner.y());

        QTest::mouseMove(view->viewport(), shortEntry.center());
        QApplication::processEvents();
        EXPECT_FALSE(list.IsTipShown());

        list.OnMouseMove(0, CPoint(longEntry.center().x(), longEntry.center().y()));
        EXPECT_TRUE(list.IsTipShown());
        combo->hidePopup();
        QApplication::processEvents();
        EXPECT_FALSE(list.IsTipShown()) << "the list closed: its tip goes";
    });
}
