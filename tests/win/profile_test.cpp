/*
 * Checks reading and writing of INI settings at two levels. ProfileGet and ProfileSet work on text
 * in memory, so their rules are tested as tables of input and expected output; the PrivateProfile
 * calls apply them to a file on disk and follow the Windows conventions for buffers, numbers and
 * name lists. The file tests each use a temporary folder of their own. An edit that is refused
 * shows as text that comes back unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

// Holds one example for each reading rule below, among them a second [Main] whose key must stay
// invisible.
const char* const kSettings =
    "; written by hand\n"
    "[Main]\n"
    "OutputFormat=1\n"
    "  Custom Key =  some value  \n"
    "Expr=a=b\n"
    "# note\n"
    "[Avi]\n"
    "VideoCompressorIndex=3\n"
    "\n"
    "[ Spaced ]\n"
    "k = v\n"
    "[Main]\n"
    "Later=shadowed section\n";

struct GetCase {
    const char* section;
    const char* key;
    const char* expected;  // the default is "dflt"
    // Tells a default that was handed back from a stored value that happens to be the same.
    bool found;
};

TEST(ProfileGet, FindsKeysByTheRules)
{
    const std::vector<GetCase> cases = {
        {"Main", "OutputFormat", "1", true},
        {"mAIN", "outputformat", "1", true},         // names are case-insensitive
        {"Main", "custom key", "some value", true},  // blanks around key and value dropped
        {"Main", "Expr", "a=b", true},               // the value runs from the first "="
        {"Spaced", "K", "v", true},                  // blanks inside the brackets dropped
        {"Main", "Missing", "dflt", false},
        {"Nowhere", "OutputFormat", "dflt", false},
        {"Avi", "OutputFormat", "dflt", false},  // keys belong to their own section
        {"Main", "# note", "dflt", false},       // comments are no keys
        {"Main", "Later", "dflt", false},        // a repeated section: the first one counts
    };
    for (const GetCase& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if ProfileGet does not
        // write the flag in both outcomes.
        bool found = !c.found;
        EXPECT_EQ(ProfileGet(kSettings, c.section, c.key, "dflt", &found), c.expected) << c.section << "." << c.key;
        EXPECT_EQ(found, c.found) << c.section << "." << c.key;
    }
}

// One edit of a whole text. The complete result is compared, so lines the edit should not touch
// are checked too.
struct SetCase {
    const char* what;
    const char* before;
    const char* section;
    const char* key;    // "" deletes the section
    const char* value;  // null deletes the key
    const char* after;
};

TEST(ProfileSet, WritesByTheRules)
{
    // A replaced line is written anew with the caller's spelling and without blanks, so "key = 1"
    // becomes "KEY=2" while the header stays "[main]". A new key goes after the section's last
    // non-blank line, before the blank line that separates it from the next section. Deleting a
    // section takes its comments along.
    const std::vector<SetCase> cases = {
        {"replaces in place", "[Main]\nA=1\nB=2\n", "Main", "A", "9", "[Main]\nA=9\nB=2\n"},
        {"matches names in any case", "[main]\nkey = 1\n", "MAIN", "KEY", "2", "[main]\nKEY=2\n"},
        {"appends after the section's last line", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"appends to a last line without line break", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"appends a missing section at the end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
        {"creates the first section", "", "A", "x", "1", "[A]\nx=1\n"},
        {"keeps comments and unknown lines", "; c\n[A]\n# n\njunk line\nother=0\nx=1\n", "A", "x", "2",
         "; c\n[A]\n# n\njunk line\nother=0\nx=2\n"},
        {"keeps CR LF line endings", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"uses CR LF for a new section too", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"writes an empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"deletes a key", "[A]\nx=1\ny=2\n", "A", "x", nullptr, "[A]\ny=2\n"},
        {"deletes a missing key as a no-op", "[A]\nx=1\n", "B", "x", nullptr, "[A]\nx=1\n"},
        {"deletes a section", "[A]\nx=1\n; c\n[B]\ny=2\n", "a", "", nullptr, "[B]\ny=2\n"},
        {"refuses a value that would add lines", "[A]\nx=1\n", "A", "x", "2\n[B]\ny=3", "[A]\nx=1\n"},
        {"refuses a key with '='", "[A]\nx=1\n", "A", "x=y", "2", "[A]\nx=1\n"},
        // Names that would read back as something else: a section header, a comment, another name.
        {"refuses a key read as a section", "[A]\nx=1\n", "A", "[B]", "2", "[A]\nx=1\n"},
        {"refuses a key read as a comment", "[A]\nx=1\n", "A", ";x", "2", "[A]\nx=1\n"},
        {"refuses a key with blanks around it", "[A]\nx=1\n", "A", " x", "2", "[A]\nx=1\n"},
        {"refuses a section with blanks around it", "[A]\nx=1\n", "A ", "x", "2", "[A]\nx=1\n"},
    };
    for (const SetCase& c : cases) EXPECT_EQ(ProfileSet(c.before, c.section, c.key, c.value), c.after) << c.what;
}

TEST(PrivateProfile, ReadsIntegersAsWindowsDoes)
{
    TempDir dir;
    std::string ini = dir.File("numbers.ini");
    ASSERT_TRUE(WriteFileAtomically(ini,
                                    "[N]\nplain=12\nneg=-7\npos=+3\ntail=12abc\nword=abc\nempty=\n"
                                    "blanks=  42  \nhuge=99999999999\nhugeneg=-99999999999\n"));
    // The default is -1, so a key that is there but holds no number (0) can be told from a missing
    // key (-1). Digits are read up to the first other character, and values beyond the range of
    // int stop at its limits.
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"plain", 12}, {"neg", -7},    {"pos", 3},        {"tail", 12},         {"word", 0},
        {"empty", 0},  {"blanks", 42}, {"huge", INT_MAX}, {"hugeneg", INT_MIN}, {"missing", -1},
    };
    // The Windows call returns an unsigned value; the cast turns it back into the negative numbers
    // in the table.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", c.key, -1, ini.c_str())), c.expected) << c.key;
    // A missing file acts like a missing key and gives the default.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", "plain", -1, dir.File("absent.ini").c_str())), -1);
}

TEST(PrivateProfile, RoundTripsThroughTheFile)
{
    TempDir dir;
    std::string ini = dir.File("param.ini");
    ASSERT_TRUE(WritePrivateProfileString("Main", "OutputFormat", "0", ini.c_str()));  // creates the file
    ASSERT_TRUE(WritePrivateProfileString("Main", "OutputPath", "/home/u/VIDEO_OUTPUT/", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Wmv", "FrameRate", "29.97", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Main", "OutputFormat", "3", ini.c_str()));

    std::string text;
    ASSERT_TRUE(ReadWholeFile(ini, &text));
    // The second write of OutputFormat changed the line in place: it still comes first, and there
    // is only one.
    EXPECT_EQ(text, "[Main]\nOutputFormat=3\nOutputPath=/home/u/VIDEO_OUTPUT/\n[Wmv]\nFrameRate=29.97\n");

    char buffer[64];
    // The returned length leaves out the final NUL: 21 characters, with 22 bytes used in the
    // buffer.
    EXPECT_EQ(GetPrivateProfileString("main", "outputpath", "x", buffer, sizeof buffer, ini.c_str()), 21u);
    EXPECT_STREQ(buffer, "/home/u/VIDEO_OUTPUT/");
    EXPECT_EQ(GetPrivateProfileString("Main", "OutputPath", "x", buffer, 6, ini.c_str()), 5u);  // cut to size - 1
    EXPECT_STREQ(buffer, "/home");
    EXPECT_EQ(GetPrivateProfileString("Main", "Nope", "fallback", buffer, sizeof buffer, ini.c_str()), 8u);
    EXPECT_STREQ(buffer, "fallback");

    // A null key lists the section's keys, each NUL-terminated, with a final NUL.
    DWORD n = GetPrivateProfileString("Main", nullptr, "", buffer, sizeof buffer, ini.c_str());
    // 12 + 1 and 10 + 1 bytes for the two names plus the final NUL make 25. The return value
    // leaves out that last NUL, hence n + 1. The explicit length is needed because a plain literal
    // would end at the first NUL.
    EXPECT_EQ(std::string(buffer, n + 1), std::string("OutputFormat\0OutputPath\0\0", 25));

    // A null key removes the whole section, header included.
    ASSERT_TRUE(WritePrivateProfileString("Main", nullptr, nullptr, ini.c_str()));
    ASSERT_TRUE(ReadWholeFile(ini, &text));
    EXPECT_EQ(text, "[Wmv]\nFrameRate=29.97\n");
}

// The name lists (a null section, a null key) at every buffer size: the whole list when it
// fits, else cut to size - 2 with two NULs at the end; never a byte past the buffer.
TEST(PrivateProfile, ListsNamesWithinAnyBufferSize)
{
    TempDir dir;
    std::string ini = dir.File("param.ini");
    // The last section has an empty name. It adds just its own NUL to the section list: 5 + 4 + 1
    // bytes and the final NUL give the 11 below.
    ASSERT_TRUE(WriteFileAtomically(ini, "[Main]\nab=1\nc=2\n[Avi]\nx=3\n[]\n"));
    struct ListCase {
        const char* section;
        std::string list;  // the whole list, its final NUL included
    };
    const ListCase cases[] = {
        {nullptr, std::string("Main\0Avi\0\0\0", 11)},
        {"Main", std::string("ab\0c\0\0", 6)},
    };
    constexpr char kCanary = '\x5a';
    for (const ListCase& c : cases) {
        // Runs from no room at all, through every cut and the exact fit, to two bytes more than
        // needed.
        for (DWORD size = 0; size <= c.list.size() + 2; ++size) {
            // The 16 extra bytes lie past the size passed to the call, so a write beyond it
            // changes a canary and is seen without leaving the vector.
            std::vector<char> buffer(size + 16, kCanary);
            DWORD n = GetPrivateProfileString(c.section, nullptr, "dflt", buffer.data(), size, ini.c_str());
            SCOPED_TRACE(testing::Message() << (c.section ? c.section : "(sections)") << " size " << size);
            for (size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kCanary) << "written at " << i;
            // Below two bytes there is no room for the closing pair of NULs, so the length is 0.
            if (size < 2) {
                EXPECT_EQ(n, 0u);
            } else if (size >= c.list.size()) {
                EXPECT_EQ(n, c.list.size() - 1);
                EXPECT_EQ(std::string(buffer.data(), c.list.size()), c.list);
            } else {
                // For the list of [Main] and size 4, the result is "ab" with NULs at 2 and 3, and
                // the length is 2. The cut counts bytes, not names, so it can fall inside a name.
                EXPECT_EQ(n, size - 2);
                EXPECT_EQ(std::string(buffer.data(), size - 2), c.list.substr(0, size - 2));
                EXPECT_EQ(buffer[size - 2], '\0');
                EXPECT_EQ(buffer[size - 1], '\0');
            }
        }
    }
}

// A missing file is created on the first write, but a path that exists and cannot be read must not
// be taken for an empty file, or its content would be lost. A folder with the file's name stands
// for that case.
TEST(PrivateProfile, NeverReplacesAFileItCannotRead)
{
    TempDir dir;
    std::string notAFile = dir.File("folder.ini");
    ASSERT_TRUE(CreateDirectory(notAFile.c_str(), nullptr));
    EXPECT_FALSE(WritePrivateProfileString("Main", "OutputFormat", "1", notAFile.c_str()));
    EXPECT_TRUE(DirectoryExists(notAFile));
}

}  // namespace
