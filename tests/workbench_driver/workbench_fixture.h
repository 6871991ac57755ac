// The main window with the real encoder components, in a program directory of the test's own
// (param.ini, registry, output folder), the dialogs answered through the ui hook.
#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/media.h"
#include "program/program_fixture.h"
#include "settings/ConverterSettings.h"
#include "workbench/ConverterDlg.h"
#include "workbench/OutputNaming.h"

namespace workbench_test {

// A hang guard for waits on the encoders, not a measured time.
constexpr int kPatienceMs = 120000;

using testkit::FixturePath;

class WorkbenchTest : public program_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        RegisterBuiltComponents();
        m_outputDir = m_programDir + "out/";
        theSettings = ConverterSettings();
        DiscNameCounterReset();
    }

    // param.ini with the output folder of this test and `extra` lines for the sections.
    void WriteSettings(const std::string& mainExtra, const std::string& otherSections = "")
    {
        program_test::WriteFile(m_programDir + "param.ini",
                                "[Main]\nOutputPath=" + m_outputDir + "\n" + mainExtra + otherSections);
    }

    // Runs the main window; `inside` runs in its loop with the window initialised.
    void RunWindow(const std::function<void(CConverterDlg&)>& inside)
    {
        CConverterDlg dlg;
        RunModal(dlg, [&](CDialog&) { inside(dlg); });
    }

    static void Click(CConverterDlg& dlg, int id) { static_cast<CButton*>(dlg.GetDlgItem(id))->Click(); }

    // Answers the next open-file dialog with `paths` and presses Add.
    void AddFiles(CConverterDlg& dlg, const std::vector<std::string>& paths)
    {
        m_hook.AnswerFileDialog(paths);
        Click(dlg, IDC_ADD);
    }

    // A mouse click with `button` on row `row` of the list (-1: the empty space below the rows).
    static void ClickRow(CConverterDlg& dlg, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        auto* view = qobject_cast<QAbstractItemView*>(dlg.m_VideoList.GetWidget());
        ASSERT_NE(view, nullptr);
        QPoint at(40, view->viewport()->height() - 3);
        if (row >= 0) {
            CRect rect;
            ASSERT_TRUE(dlg.m_VideoList.GetItemRect(row, &rect));
            at = QPoint(rect.left + 40, (rect.top + rect.bottom) / 2) - view->viewport()->pos();
        }
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, at);
    }

    static std::vector<int> Statuses(const CConverterDlg& dlg)
    {
        std::vector<int> s;
        for (const SourceItem& item : dlg.m_SourceList) s.push_back(item.nStatus);
        return s;
    }
    static std::vector<int> RowIcons(CConverterDlg& dlg)
    {
        std::vector<int> icons;
        for (int i = 0; i < dlg.m_VideoList.GetItemCount(); ++i) icons.push_back(dlg.m_VideoList.GetItemImage(i));
        return icons;
    }
    static std::vector<std::string> RowPaths(CConverterDlg& dlg)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < dlg.m_VideoList.GetItemCount(); ++i) paths.push_back(dlg.m_VideoList.GetItemText(i, 1));
        return paths;
    }

    // Pumps events until `done` holds; false when the guard ran out first.
    static bool WaitUntil(const std::function<bool()>& done, int patienceMs = kPatienceMs)
    {
        return QTest::qWaitFor(done, patienceMs);
    }

    static std::vector<std::string> FilesIn(const std::string& dir)
    {
        std::vector<std::string> names;
        if (!std::filesystem::exists(dir)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The disc name counter lives for the process; each test starts as the program does.
    static void DiscNameCounterReset() { DiscNameCounter() = 0; }

    std::string m_outputDir;
};

}  // namespace workbench_test
