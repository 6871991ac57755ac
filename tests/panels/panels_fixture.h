// The main window with its real encoder controls, run modally inside a test, so the panels
// are the ones the program makes; plus small helpers that act on controls as the user does.
#pragma once

#include <QComboBox>
#include <QSlider>

#include <memory>
#include <string>
#include <vector>

#include "program/program_fixture.h"
#include "settings/ConverterSettings.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "workbench/ConverterDlg.h"

namespace panels_test {

// Picks entry `index` of a drop-down list as a click in its list would.
inline void Choose(CWnd& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline std::vector<std::string> Entries(const CComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
        std::string text;
        combo.GetLBText(i, text);
        texts.push_back(text);
    }
    return texts;
}

inline void Click(CWnd& dialog, int id)
{
    static_cast<CButton*>(dialog.GetDlgItem(id))->Click();
}

inline void Drag(CWnd& slider, int position)
{
    auto* s = qobject_cast<QSlider*>(slider.GetWidget());
    ASSERT_NE(s, nullptr);
    s->setValue(position);
}

class PanelsTest : public program_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        RegisterBuiltComponents();
        theSettings = ConverterSettings();
        m_app = std::make_unique<CWinApp>("Morvane");
    }
    void TearDown() override
    {
        m_app.reset();
        ProgramTest::TearDown();
    }

    // A first start again: no param.ini, the record as the program starts.
    void ResetSettings()
    {
        std::filesystem::remove(m_programDir + "param.ini");
        theSettings = ConverterSettings();
    }
    void WriteSettings(const std::string& text) { program_test::WriteFile(m_programDir + "param.ini", text); }

    // Runs the main window (the application's main window meanwhile) with `inside` in its loop.
    void RunMainWindow(const std::function<void(CConverterDlg&)>& inside)
    {
        CConverterDlg dlg;
        m_app->m_pMainWnd = &dlg;
        RunModal(dlg, [&](CDialog&) { inside(dlg); });
        m_app->m_pMainWnd = nullptr;
    }

    std::unique_ptr<CWinApp> m_app;
};

}  // namespace panels_test
