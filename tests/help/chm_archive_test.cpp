/*
 * Opens two compiled help archives through ChmArchive, a small fixture and the program's own help,
 * and compares what comes out with known names and with the fixture's source files. Each test
 * opens its own archive and stops if that fails, since the later lines use it. Names are checked
 * first through HasFile and ReadFile, then contents byte for byte, and last the paths that must
 * not open at all.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/tempdir.h"
#include "ui/help/ChmArchive.h"

namespace {

// Read as binary so that the bytes can be compared exactly.
std::string SourceFile(const std::string& relative)
{
    std::ifstream in(std::string(HELP_FIXTURE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ChmArchive, ReadsTheProjectRecord)
{
    auto archive = ChmArchive::Open(HELP_FIXTURE_CHM);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->DefaultTopic(), "/Overview.htm");
    EXPECT_EQ(archive->Title(), "Fixture Help");
    EXPECT_EQ(archive->Path(), HELP_FIXTURE_CHM);

    auto help = ChmArchive::Open(HELP_CHM);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->DefaultTopic(), "/Overview.htm");
    EXPECT_EQ(help->Title(), "Morvane Help");
    EXPECT_EQ(help->ContentsFile(), "/Contents.hhc");
    EXPECT_EQ(help->IndexFile(), "/Index.hhk");
}

// Every entry of the help's contents and index opens a topic of the archive.
TEST(ChmArchive, ContentsAndIndexOfTheHelpNameItsTopics)
{
    auto help = ChmArchive::Open(HELP_CHM);
    ASSERT_TRUE(help);
    // The first group is the topic up to any #, the second the anchor: Page.htm#part gives
    // Page.htm.
    const std::regex local(R"re(<param\s+name="Local"\s+value="([^"#]*)(#[^"]*)?">)re", std::regex::icase);
    for (const std::string& file : {help->ContentsFile(), help->IndexFile()}) {
        SCOPED_TRACE(file);
        std::optional<std::string> text = help->ReadFile(file);
        ASSERT_TRUE(text);
        int entries = 0;
        for (auto it = std::sregex_iterator(text->begin(), text->end(), local); it != std::sregex_iterator(); ++it) {
            ++entries;
            // Entries are written without the leading slash that archive paths need.
            EXPECT_TRUE(help->HasFile("/" + (*it)[1].str())) << (*it)[0].str();
        }
        // Keeps the test from passing when the pattern matches nothing.
        EXPECT_GE(entries, 10);
    }
}

TEST(ChmArchive, FindsFilesOnly)
{
    auto archive = ChmArchive::Open(HELP_FIXTURE_CHM);
    ASSERT_TRUE(archive);
    // Case does not matter, but the leading slash does, and folders and internal streams are not
    // files. The /etc rows show that names are looked up in the archive and not on disk.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"/Overview.htm", true},
        {"/OVERVIEW.HTM", true},
        {"/sub/page.htm", true},
        {"/etc/passwd", true},
        {"/img/dot.png", true},
        {"/sub/", false},
        {"/sub", false},
        {"/", false},
        {"Overview.htm", false},
        {"/missing.htm", false},
        {"", false},
        {"::DataSpace/NameList", false},
        {"/etc/hostname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(archive->HasFile(c.path), c.found);
        EXPECT_EQ(archive->ReadFile(c.path).has_value(), c.found);
    }
}

TEST(ChmArchive, ReadsFilesAsCompiled)
{
    auto archive = ChmArchive::Open(HELP_FIXTURE_CHM);
    ASSERT_TRUE(archive);
    for (const char* file : {"Overview.htm", "sub/page.htm", "etc/passwd", "img/dot.png", "style.css"}) {
        SCOPED_TRACE(file);
        std::optional<std::string> data = archive->ReadFile(std::string("/") + file);
        ASSERT_TRUE(data);
        EXPECT_EQ(*data, SourceFile(file));
    }
}

TEST(ChmArchive, RefusesWhatIsNoArchive)
{
    TempDir dir;
    std::ofstream(dir.File("text.chm")) << "<html>not an archive</html>";
    std::ofstream(dir.File("empty.chm"));
    // Opening a FIFO for reading normally blocks until a writer comes, so an Open that did not
    // refuse it would hang here.
    ASSERT_EQ(::mkfifo(dir.File("fifo.chm").c_str(), 0600), 0);
    for (const std::string& path : {dir.File("missing.chm"), dir.File("text.chm"), dir.File("empty.chm"),
                                    dir.File("fifo.chm"), dir.Path().string(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ChmArchive::Open(path));
    }
}

}  // namespace
