// A program directory of the test's own: a temporary directory that GetProgramDirectory names
// (param.ini, app.ini and component files go there), a temporary user registry and machine
// hive, the program's resources registered, and a dialog hook that answers and records every
// message box and modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "com/registry.h"
#include "common/files.h"
#include "common/modal_deadline.h"
#include "common/tempdir.h"
#include "resources/Resources.h"
#include "ui/app.h"
#include "ui/dialog.h"
#include "ui/hooks.h"
#include "workbench/ComponentRegistration.h"
#include "workbench/ProgramDirectory.h"

namespace program_test {

// Where each component file is built.
inline const std::map<std::string, std::string>& BuiltComponents()
{
    static const std::map<std::string, std::string> files = {
        {"Tessel.ax", TESSEL_PATH},
        {"Pswright.dll", PSWRIGHT_PATH},
        {"Riffwright.dll", RIFFWRIGHT_PATH},
        {"Asfwright.dll", ASFWRIGHT_PATH},
    };
    return files;
}

// The registry key each component's registration writes, to tell which ones were registered.
inline const std::map<std::string, std::string>& RegistrationKeys()
{
    static const std::map<std::string, std::string> keys = {
        {"Tessel.ax", "Media Type\\Extensions\\.asx"},
        {"Pswright.dll", "CLSID\\{D81ADC49-B724-468C-89FC-D39AEB8A9956}"},
        {"Riffwright.dll", "CLSID\\{308D7795-5F17-4452-83C3-8E10492ABE22}"},
        {"Asfwright.dll", "CLSID\\{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}"},
    };
    return keys;
}

using testkit::ReadFile;

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxEnsureApplication());
        AfxEnableControlContainer();  // as the program's start-up: component pages get a frame
        RegisterProgramResources();
        m_programDir = m_dir.Path().string() + "/";
        SetProgramDirectoryForTesting(m_programDir);
        setenv("MORVANE_SYSTEM_REGISTRY", m_dir.File("system.reg").c_str(), 1);
    }
    void TearDown() override
    {
        SetProgramDirectoryForTesting("");
        unsetenv("MORVANE_SYSTEM_REGISTRY");
    }

    // The machine hive as the media runtime's set-up tool writes it.
    void WriteRuntimeVersion(const std::string& version, const std::string& valueName = "Version")
    {
        ASSERT_TRUE(WriteMachineHive(m_dir.File("system.reg"), {{"SOFTWARE\\Microsoft\\DirectX", valueName, version}}));
    }

    // Copies of the component files into the program directory; `replace` puts another file
    // (or, with "", none) in place of one of them.
    void InstallComponents(const std::map<std::string, std::string>& replace = {})
    {
        // The platform layers the components find beside themselves ($ORIGIN).
        std::filesystem::path bin = std::filesystem::path(BuiltComponents().at("Riffwright.dll")).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(bin)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("libmorvane_", 0) == 0 && !std::filesystem::exists(m_programDir + name))
                std::filesystem::create_symlink(entry.path(), m_programDir + name);
        }
        for (const auto& [name, built] : BuiltComponents()) {
            auto it = replace.find(name);
            std::string source = it == replace.end() ? built : it->second;
            if (source.empty()) continue;
            std::filesystem::copy_file(source, m_programDir + name);
        }
    }

    // The component files of the build registered into this test's registry.
    void RegisterBuiltComponents()
    {
        for (const char* file : kComponentFiles) ASSERT_EQ(RegisterComponent(BuiltComponents().at(file)), 1) << file;
        m_hook.Clear();
    }

    static bool IsRegistered(const std::string& file)
    {
        return RegistryKeyExists(HKEY_CLASSES_ROOT, RegistrationKeys().at(file));
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : m_hook.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Runs `dialog` modally; `inside` runs in its loop, after which the dialog is ended (with
    // IDABORT) unless `inside` ended it, so a failed assertion never leaves the loop running.
    INT_PTR RunModal(CDialog& dialog, const std::function<void(CDialog&)>& inside)
    {
        m_hook.OnNextModal([inside](CDialog& d) {
            struct Ender {
                CDialog& d;
                ~Ender()
                {
                    if (d.IsWindowVisible()) d.EndDialog(IDABORT);
                }
            } ender{d};
            inside(d);
        });
        return testkit::DoModalWithin(dialog, testkit::kLongWaitDeadline);
    }

    TempDir m_dir;
    RecordingDialogHook m_hook;
    std::string m_programDir;
};

}  // namespace program_test
