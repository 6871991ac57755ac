// A temporary directory for one test, removed with everything in it when the test ends.
// Also points MORVANE_REGISTRY at a registry file inside it, so a test never sees another's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
        m_oldRegistry = std::getenv("MORVANE_REGISTRY") ? std::getenv("MORVANE_REGISTRY") : "";
        setenv("MORVANE_REGISTRY", (m_path / "registry.reg").c_str(), 1);
    }
    ~TempDir()
    {
        if (m_oldRegistry.empty())
            unsetenv("MORVANE_REGISTRY");
        else
            setenv("MORVANE_REGISTRY", m_oldRegistry.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
    std::string m_oldRegistry;
};
