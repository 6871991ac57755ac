/*
 * Checks that ShellExecute hands its target to the opener program as a single argument and turns
 * failures into the Windows error codes. The fixture installs a small shell script as the opener;
 * the script writes its argument vector to a file, and the tests read that file back after a call.
 * The opener setting and the RECORDER_EXIT variable belong to the process, so SetUp and TearDown
 * reset both around a test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "win/files.h"
#include "win/shell.h"

namespace {

// Points ShellExecute at a script that records its arguments, one "[...]" line each, and
// exits with $RECORDER_EXIT.
class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_recorder = m_dir.File("recorder");
        m_record = m_dir.File("argv.txt");
        std::ofstream script(m_recorder);
        // The first line recorded is $0, the script's own path, then one line per argument. The
        // brackets keep an empty argument visible as "[]". A single ">" truncates, so the file
        // holds the latest run.
        script << "#!/bin/sh\n"
                  "{ printf '[%s]\\n' \"$0\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '"
               << m_record << "'\nexit ${RECORDER_EXIT:-0}\n";
        // Closed before use: buffered text must reach the disk, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        ASSERT_EQ(::chmod(m_recorder.c_str(), 0755), 0);
        SetShellOpener(m_recorder);
        unsetenv("RECORDER_EXIT");
    }
    void TearDown() override
    {
        // The setting outlives the fixture, so without this a later test would still point at this
        // test's script.
        SetShellOpener("");
        unsetenv("RECORDER_EXIT");
    }

    // The recorded argument vector; empty when the opener did not run.
    std::vector<std::string> Recorded()
    {
        // Strips the brackets, so "[a b]" becomes "a b" and "[]" an empty string. The file is
        // removed after reading, so a later call cannot mistake this run's arguments for its own.
        std::vector<std::string> args;
        std::ifstream in(m_record);
        std::string line;
        while (std::getline(in, line)) args.push_back(line.substr(1, line.size() - 2));
        std::remove(m_record.c_str());
        return args;
    }
    std::string MakeFile(const std::string& name)
    {
        std::string path = m_dir.File(name);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(WriteFileAtomically(path, "x"));
        return path;
    }

    TempDir m_dir;
    std::string m_recorder;
    std::string m_record;
};

TEST_F(ShellExecuteTest, HandsTheTargetOverAsOneArgument)
{
    // Were this name given to a shell, it would delete x.avi and create y and z. The sentinel
    // x.avi and the checks for y and z at the end detect that.
    std::string tricky = MakeFile("clip; rm -rf x.avi $(touch y) `touch z`.avi");
    std::string plain = MakeFile("plain.avi");
    MakeFile("-n.avi");
    std::string folder = m_dir.File("out folder");
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    std::string sentinel = MakeFile("x.avi");

    // `expected` is the one argument that should follow the script's path. The rows also show that
    // the verb's case does not matter and that a relative name is joined to `directory` when one
    // is given.
    const struct {
        const char* verb;
        std::string file;
        const char* parameters;
        const char* directory;
        std::string expected;
    } cases[] = {
        {"open", "https://example.org/a?b=1&c=2;d", nullptr, nullptr, "https://example.org/a?b=1&c=2;d"},
        {"open", "mailto:someone@example.org", nullptr, nullptr, "mailto:someone@example.org"},
        {"open", tricky, nullptr, nullptr, tricky},
        {"OPEN", plain, "--extra -x", nullptr, plain},  // parameters are not passed on
        {"open", "plain.avi", nullptr, m_dir.Path().c_str(), plain},
        {nullptr, plain, nullptr, nullptr, plain},         // no verb: "open"
        {"open", "-n.avi", nullptr, nullptr, "./-n.avi"},  // never read as an option
        {"explore", folder, nullptr, nullptr, folder},
    };
    // Relative names without a directory are the current directory's: the test's own folder,
    // where a shell would also have run the commands hidden in `tricky`.
    char* previous = ::getcwd(nullptr, 0);
    // If this fails the test stops here, since the relative names below would be looked up in the
    // wrong folder.
    ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
    for (const auto& c : cases) {
        // By the Windows convention a result above 32 means success; values up to 32 are error
        // codes.
        EXPECT_GT(ShellExecute(nullptr, c.verb, c.file.c_str(), c.parameters, c.directory, SW_SHOWNORMAL), 32)
            << c.file;
        // The record is read straight after the call, so this relies on the opener having finished
        // when ShellExecute returns.
        EXPECT_EQ(Recorded(), (std::vector<std::string>{m_recorder, c.expected})) << c.file;
    }
    // The working directory is shared by the whole process, so it goes back before other tests
    // run.
    EXPECT_EQ(::chdir(previous), 0);
    // getcwd with a null buffer allocates the result with malloc, hence free.
    std::free(previous);
    EXPECT_TRUE(FileExists(sentinel));
    EXPECT_FALSE(FileExists(m_dir.File("y")));
    EXPECT_FALSE(FileExists(m_dir.File("z")));
}

TEST_F(ShellExecuteTest, ReportsFailuresInWindowsCodes)
{
    std::string plain = MakeFile("plain.avi");
    // Targets that must be turned down before the opener starts. A null or empty name counts as a
    // missing file, while a missing parent folder counts as a missing path.
    const struct {
        const char* verb;
        const char* file;
        intptr_t expected;
    } refused[] = {
        {"open", nullptr, SE_ERR_FNF},
        {"open", "", SE_ERR_FNF},
        {"open", "/nonexistent-morvane/clip.avi", SE_ERR_PNF},
        {"explore", "/nonexistent-morvane", SE_ERR_PNF},
        {"explore", plain.c_str(), SE_ERR_PNF},  // not a folder
        {"print", plain.c_str(), SE_ERR_NOASSOC},
    };
    std::string missing = m_dir.File("missing.avi");
    // The folder exists here and just the file is absent, which gives SE_ERR_FNF instead of the
    // SE_ERR_PNF of the rows above.
    EXPECT_EQ(ShellExecute(nullptr, "open", missing.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_FNF);
    for (const auto& c : refused)
        EXPECT_EQ(ShellExecute(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOW), c.expected)
            << (c.file ? c.file : "(null)");
    EXPECT_TRUE(Recorded().empty());  // the opener never ran

    const struct {
        const char* exitCode;
        intptr_t expected;
    } exits[] = {{"2", SE_ERR_FNF}, {"3", SE_ERR_NOASSOC}, {"4", SE_ERR_NOASSOC}};
    for (const auto& c : exits) {
        // The script inherits this variable and exits with its value, so exit code 2 must come
        // back as SE_ERR_FNF, and 3 and 4 as SE_ERR_NOASSOC.
        setenv("RECORDER_EXIT", c.exitCode, 1);
        EXPECT_EQ(ShellExecute(nullptr, "open", plain.c_str(), nullptr, nullptr, SW_SHOW), c.expected) << c.exitCode;
    }

    // The target exists, so the missing opener program is the sole reason for the failure.
    SetShellOpener(m_dir.File("no-such-opener"));
    EXPECT_EQ(ShellExecute(nullptr, "open", plain.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
}

}  // namespace
