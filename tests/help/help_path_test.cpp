/*
 * Checks the string handling behind help addresses: one function cuts a location into archive,
 * topic and anchor, the other resolves a link against the topic that holds it. Both tests walk a
 * table and trace every row by its input, so a failure names its row. The rule both tables pin
 * down is that surplus .. steps stop at the archive's root.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/help/HelpTopicPath.h"

namespace {

struct LocationCase {
    const char* file;
    const char* archive;
    const char* topic;
    const char* fragment;
};

TEST(SplitHelpLocation, SeparatesArchiveTopicAndAnchor)
{
    // The first :: ends the archive name, so a later one stays in the topic. Backslashes turn into
    // slashes, and a missing topic stays empty instead of becoming /.
    const LocationCase cases[] = {
        {"/opt/morvane/Help.CHM::./Overview.htm", "/opt/morvane/Help.CHM", "/Overview.htm", ""},
        {"/opt/morvane/Help.CHM::/Overview.htm", "/opt/morvane/Help.CHM", "/Overview.htm", ""},
        {"/opt/morvane/Help.CHM::Overview.htm#keys", "/opt/morvane/Help.CHM", "/Overview.htm", "keys"},
        {"/opt/morvane/Help.CHM", "/opt/morvane/Help.CHM", "", ""},
        {"/opt/morvane/Help.CHM::", "/opt/morvane/Help.CHM", "", ""},
        {"Help.CHM::./sub\\page.htm", "Help.CHM", "/sub/page.htm", ""},
        // A topic can never leave the archive, however it is written.
        {"Help.CHM::../../etc/passwd", "Help.CHM", "/etc/passwd", ""},
        {"Help.CHM::/../../../etc/shadow", "Help.CHM", "/etc/shadow", ""},
        {"Help.CHM::a::b.htm", "Help.CHM", "/a::b.htm", ""},
        {"", "", "", ""},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.file);
        HelpLocation location = SplitHelpLocation(c.file);
        EXPECT_EQ(location.archive, c.archive);
        EXPECT_EQ(location.topic, c.topic);
        EXPECT_EQ(location.fragment, c.fragment);
    }
}

struct ResolveCase {
    const char* base;
    const char* link;
    const char* expected;
};

TEST(ResolveArchivePath, StaysInsideTheArchive)
{
    // The base's last segment is dropped before the link is added: /sub/page.htm with deeper/x.htm
    // gives /sub/deeper/x.htm. An empty link therefore leaves just the folder.
    const ResolveCase cases[] = {
        {"/", "./Overview.htm", "/Overview.htm"},
        {"/Overview.htm", "AddingFiles.htm", "/AddingFiles.htm"},
        {"/sub/page.htm", "../Overview.htm", "/Overview.htm"},
        {"/sub/page.htm", "deeper/x.htm", "/sub/deeper/x.htm"},
        {"/sub/page.htm", "x/./y/../z.htm", "/sub/x/z.htm"},
        {"/sub/page.htm", "/img/dot.png", "/img/dot.png"},
        {"/sub/page.htm", "..\\img\\dot.png", "/img/dot.png"},
        {"/a//b.htm", "c.htm", "/a/c.htm"},
        {"/", "../../etc/passwd", "/etc/passwd"},
        {"/sub/page.htm", "../../../../etc/passwd", "/etc/passwd"},
        {"/", "..", "/"},
        {"/", "sub/", "/sub/"},
        {"/", "sub/..", "/"},
        {"/Overview.htm", "", "/"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.link);
        EXPECT_EQ(ResolveArchivePath(c.base, c.link), c.expected);
    }
}

}  // namespace
