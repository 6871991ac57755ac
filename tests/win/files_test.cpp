/*
 * Checks the Windows-style file calls against real files, folders, links and pipes on a POSIX
 * system. Every test that touches the disk works in a temporary folder of its own, makes its files
 * with WriteFileAtomically and then looks at both the result and what is left on disk. Failures
 * are reported as a false or invalid return plus a Windows code in GetLastError, which has to be
 * read before another call can change it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "win/files.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed read
// the test goes on with whatever text holds.
std::string Read(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, &text)) << path;
    return text;
}

TEST(Files, MoveFileNeverReplaces)
{
    TempDir dir;
    std::string from = dir.File("from.avi");
    std::string to = dir.File("to.avi");
    ASSERT_TRUE(WriteFileAtomically(from, "new"));
    ASSERT_TRUE(WriteFileAtomically(to, "old"));

    // A plain POSIX rename would replace the target, so the refusal has to be explicit and must
    // leave both files untouched.
    EXPECT_FALSE(MoveFile(from.c_str(), to.c_str()));
    EXPECT_EQ(GetLastError(), 183u);
    EXPECT_EQ(Read(to), "old");
    EXPECT_TRUE(FileExists(from));

    std::string free = dir.File("free.avi");
    EXPECT_TRUE(MoveFile(from.c_str(), free.c_str()));
    EXPECT_EQ(Read(free), "new");
    EXPECT_FALSE(FileExists(from));
}

TEST(Files, ReportsWindowsErrorCodes)
{
    TempDir dir;
    std::string file = dir.File("file");
    std::string folder = dir.File("folder");
    ASSERT_TRUE(WriteFileAtomically(file, "x"));
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteFileAtomically(folder + "/inside", "x"));
    std::string missing = dir.File("missing");
    std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // Every call must fail and change nothing, since later cases rely on the same file, folder and
    // pipe. A missing last component gives 2, a missing parent folder gives 3.
    const struct {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"attributes of a missing file", [&] { return GetFileAttributes(missing.c_str()) != INVALID_FILE_ATTRIBUTES; },
         2},
        {"attributes below a missing folder",
         [&] { return GetFileAttributes((missing + "/x").c_str()) != INVALID_FILE_ATTRIBUTES; }, 3},
        {"an existing folder", [&] { return CreateDirectory(folder.c_str(), nullptr); }, 183},
        {"a folder in a missing one", [&] { return CreateDirectory((missing + "/sub").c_str(), nullptr); }, 3},
        {"deleting a folder as a file", [&] { return DeleteFile(folder.c_str()); }, 5},
        {"deleting a missing file", [&] { return DeleteFile(missing.c_str()); }, 2},
        {"deleting a pipe as a file", [&] { return DeleteFile(pipe.c_str()); }, 5},
        {"removing a folder not empty", [&] { return RemoveDirectory(folder.c_str()); }, 145},
        {"copying onto an existing file", [&] { return CopyFile(file.c_str(), (folder + "/inside").c_str(), TRUE); },
         80},
    };
    for (const auto& c : cases) {
        // Clears the code left by the case before, so a call that fails without setting one is
        // noticed.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(GetFileAttributes(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(GetFileAttributes(pipe.c_str()), INVALID_FILE_ATTRIBUTES);  // still there
    // The same copy that failed with 80 above succeeds once the last argument no longer forbids
    // replacing.
    EXPECT_TRUE(CopyFile(file.c_str(), (folder + "/inside").c_str(), FALSE));
}

TEST(Files, SplitsPaths)
{
    // The directory keeps its trailing slash, so directory and name joined give the path back:
    // "/home/u/" + "clip.avi".
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"/home/u/clip.avi", "/home/u/", "clip.avi"},
        {"/clip.avi", "/", "clip.avi"},
        {"clip.avi", "", "clip.avi"},
        {"/home/u/", "/home/u/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

TEST(Files, WritesAtomicallyKeepingModeAndLinks)
{
    TempDir dir;
    std::string real = dir.File("real.ini");
    std::string link = dir.File("link.ini");
    ASSERT_TRUE(WriteFileAtomically(real, "one"));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

    // Writing through the link must replace the file it points to. Renaming a new file over the
    // link's own path would turn the link into a regular file and leave real.ini at "one".
    ASSERT_TRUE(WriteFileAtomically(link, "two"));
    EXPECT_EQ(Read(real), "two");
    struct stat st {};
    // lstat looks at the link itself; the stat call further down follows it to the file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    size_t entries = 0;
    // Adds 1 for each entry; only real.ini and link.ini may be there.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) entries += !entry.path().empty();
    EXPECT_EQ(entries, 2u);  // no temporary file left beside them

    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/x.ini"), "x"));
    EXPECT_EQ(GetLastError(), 3u);
    EXPECT_FALSE(ReadWholeFile(dir.File("absent"), nullptr));
    EXPECT_EQ(GetLastError(), 2u);
}

}  // namespace
