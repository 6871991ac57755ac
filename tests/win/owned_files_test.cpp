// Same-file identity, the hidden temporary beside an output, commit by rename and discard.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/tempdir.h"
#include "win/files.h"
#include "win/owned_files.h"

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, &text)) << path;
    return text;
}

// Gives each test a fresh folder with one source under three names: a.wmv itself, hard.wmv as a
// second directory entry for the same file, and soft.wmv as a link that merely stores the path.
class OwnedFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist for names such as sub/../a.wmv to resolve, since the system
        // looks up sub before it goes back up.
        ASSERT_TRUE(CreateDirectory(m_dir.File("sub").c_str(), nullptr));
        ASSERT_TRUE(WriteFileAtomically(Source(), "source bytes"));
        ASSERT_EQ(::link(Source().c_str(), m_dir.File("hard.wmv").c_str()), 0);
        ASSERT_EQ(::symlink(Source().c_str(), m_dir.File("soft.wmv").c_str()), 0);
    }
    std::string Source() const { return m_dir.File("a.wmv"); }
    TempDir m_dir;
};

// The two arguments play different parts. The first is followed through links, the second is a
// name about to be written: soft.wmv compares false in second place and true in first place.
TEST_F(OwnedFiles, SameFileByIdentityNotBySpelling)
{
    const std::string folder = m_dir.Path().string();
    const struct {
        std::string written;
        bool same;
    } cases[] = {
        {Source(), true},
        {folder + "/sub/../a.wmv", true},
        {folder + "/./a.wmv", true},
        {folder + "//a.wmv", true},
        {m_dir.File("hard.wmv"), true},
        // A link at a written name is replaced by the job's file, the source is not reached.
        {m_dir.File("soft.wmv"), false},
        {m_dir.File("b.wmv"), false},
        {folder + "/sub/../b.wmv", false},
        {folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(IsSameFile(Source(), c.written), c.same);
    }
    // Reached through a link, the source is still the file the link names.
    EXPECT_TRUE(IsSameFile(m_dir.File("soft.wmv"), folder + "/sub/../a.wmv"));
    // Neither exists: the canonical folder and name decide.
    EXPECT_TRUE(IsSameFile(m_dir.File("none.wmv"), folder + "/sub/../none.wmv"));
    EXPECT_FALSE(IsSameFile(m_dir.File("none.wmv"), m_dir.File("sub/none.wmv")));
}

// The name is built from the last path part: /v/ stays, then come a dot, a_ToAvi.avi and the
// suffix. Staying in the same folder keeps the later rename within one file system.
TEST_F(OwnedFiles, TemporaryIsAHiddenNameOfOursBesideTheOutput)
{
    EXPECT_EQ(TemporaryOutputName("/v/a_ToAvi.avi"), "/v/.a_ToAvi.avi.morvane-part");
    EXPECT_EQ(TemporaryOutputName("a.mpg"), ".a.mpg.morvane-part");
    EXPECT_TRUE(IsTemporaryOutputName(".a_ToAvi.avi.morvane-part"));
    EXPECT_FALSE(IsTemporaryOutputName("a_ToAvi.avi"));
    // Here the leading dot is also the dot of the suffix, so no output name stands between them.
    EXPECT_FALSE(IsTemporaryOutputName(".morvane-part"));
}

// ClashWithSource returns the clashing name as the job spelled it, sub/../a.wmv and not the
// source's a.wmv; an empty string means no clash.
TEST_F(OwnedFiles, ClashCoversEveryFileTheJobWrites)
{
    const std::string folder = m_dir.Path().string();
    EXPECT_EQ(OutputCommit({folder + "/sub/../a.wmv"}).ClashWithSource(Source()), folder + "/sub/../a.wmv");
    // An elementary file beside the output that is the source.
    OutputCommit mpeg({m_dir.File("a.mpg"), m_dir.File("sub/../a_vid.mpg")});
    ASSERT_TRUE(WriteFileAtomically(m_dir.File("a_vid.mpg"), "x"));
    EXPECT_EQ(mpeg.ClashWithSource(m_dir.File("a_vid.mpg")), m_dir.File("sub/../a_vid.mpg"));
    // A source that carries a temporary's name would be removed as a leftover.
    std::string hidden = TemporaryOutputName(m_dir.File("b.wmv"));
    ASSERT_TRUE(WriteFileAtomically(hidden, "x"));
    EXPECT_EQ(OutputCommit({m_dir.File("b.wmv")}).ClashWithSource(hidden), hidden);
    // Two of the job's files on one name.
    EXPECT_EQ(OutputCommit({m_dir.File("c.mpg"), m_dir.File("sub/../c.mpg")}).ClashWithSource(Source()),
              m_dir.File("sub/../c.mpg"));
    EXPECT_EQ(OutputCommit({m_dir.File("c.mpg"), m_dir.File("soft.wmv")}).ClashWithSource(Source()), "");
}

TEST_F(OwnedFiles, CommitReplacesOnlyAtTheEndAndDiscardLeavesTheOldFile)
{
    std::string output = m_dir.File("out.avi");
    ASSERT_TRUE(WriteFileAtomically(output, "old"));
    std::string temporary = TemporaryOutputName(output);
    ASSERT_TRUE(WriteFileAtomically(temporary, "left by a crash"));
    {
        OutputCommit job({output});
        ASSERT_TRUE(job.Begin());
        EXPECT_FALSE(FileExists(temporary));
        ASSERT_TRUE(WriteFileAtomically(job.Temporary(0), "new"));
        EXPECT_EQ(Read(output), "old");
        job.Discard();
    }
    EXPECT_EQ(Read(output), "old");
    EXPECT_FALSE(FileExists(temporary));

    {
        // An output that the job never writes is no error: Commit() still returns true and creates
        // no file under that name.
        OutputCommit job({output, m_dir.File("unwritten.mpa")});
        ASSERT_TRUE(job.Begin());
        ASSERT_TRUE(WriteFileAtomically(job.Temporary(0), "new"));
        EXPECT_TRUE(job.Commit());
    }
    EXPECT_EQ(Read(output), "new");
    EXPECT_FALSE(FileExists(temporary));
    EXPECT_FALSE(FileExists(m_dir.File("unwritten.mpa")));

    // A job that ends without a word removes what it wrote.
    {
        // Neither Commit() nor Discard() is called, so the cleanup rests on the destructor at the
        // closing brace.
        OutputCommit job({m_dir.File("gone.avi")});
        ASSERT_TRUE(job.Begin());
        ASSERT_TRUE(WriteFileAtomically(job.Temporary(0), "half"));
    }
    EXPECT_FALSE(FileExists(TemporaryOutputName(m_dir.File("gone.avi"))));
    EXPECT_FALSE(FileExists(m_dir.File("gone.avi")));
}

TEST_F(OwnedFiles, CommitOverALinkReplacesTheLinkNotTheSource)
{
    // A rename replaces the directory entry soft.wmv and does not follow it. Writing through the
    // link instead would have changed a.wmv.
    OutputCommit job({m_dir.File("soft.wmv")});
    ASSERT_TRUE(job.Begin());
    ASSERT_TRUE(WriteFileAtomically(job.Temporary(0), "new"));
    ASSERT_TRUE(job.Commit());
    EXPECT_EQ(Read(Source()), "source bytes");
    EXPECT_EQ(Read(m_dir.File("soft.wmv")), "new");
}

TEST_F(OwnedFiles, BeginRefusesFoldersAndWritesDevicesInPlace)
{
    std::string output = m_dir.File("odd.avi");
    // A folder with the temporary's name cannot be a leftover file, so Begin() fails and leaves it
    // there.
    ASSERT_TRUE(CreateDirectory(TemporaryOutputName(output).c_str(), nullptr));
    EXPECT_FALSE(OutputCommit({output}).Begin());
    EXPECT_TRUE(DirectoryExists(TemporaryOutputName(output)));
    EXPECT_FALSE(OutputCommit({m_dir.File("sub")}).Begin());

    // A device is written into, never renamed over: /dev/null stays the device it is.
    std::string link = m_dir.File("null.avi");
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    // For a device the temporary is the output name itself, also when a link leads to the device.
    // A rename here would put a plain file in place of the device or the link.
    OutputCommit job({"/dev/null", link});
    ASSERT_TRUE(job.Begin());
    EXPECT_EQ(job.Temporary(0), "/dev/null");
    EXPECT_EQ(job.Temporary(1), link);
    EXPECT_TRUE(job.Commit());
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // lstat() looks at the link itself, where stat() would follow it and report the device.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
