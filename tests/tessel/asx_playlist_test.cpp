// The ASX rules as values: parsing, where an href points, which entry wins.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "asx_playlist.h"
#include "common/tempdir.h"

namespace {

// Relative hrefs are joined to this path's folder, "/media/lists/", so the expected entries below
// and the set in FakeFile have to change along with it. No such file is needed: the playlist text
// is passed separately, and this path serves only as the base.
constexpr char kPlaylist[] = "/media/lists/show.asx";

// The body goes in as it is, without escaping, so a case can place broken markup inside a sound
// root element. The wrapper adds 25 bytes, 19 for the start tag and 6 for the end tag, which the
// size sums in HostileTextsEnd have to allow for.
std::string Wrap(const std::string& body)
{
    return "<ASX version=\"3.0\">" + body + "</ASX>";
}

// Files that exist for the table cases; nothing touches the disk.
bool FakeFile(const std::string& path)
{
    // Paths are compared as exact strings, so "/media/lists/../other/clip.wmv" matches only if the
    // resolver leaves the ".." in place. A path not listed here, such as that of missing.wmv,
    // counts as absent. The literal holding "and" is split because a hex escape takes in as many
    // hex digits as follow, and the "a" would become part of \xB1.
    static const std::set<std::string> files = {
        "/media/lists/clip.wmv",
        "/media/lists/other.wmv",
        "/media/lists/sub/clip.wmv",
        "/media/lists/../other/clip.wmv",
        "/srv/clips/a b.wmv",
        "/srv/clips/x.wmv",
        "/media/lists/a&b <1> \"q\" 's'.wmv",
        "/media/lists/say \"hi\".wmv",
        "/media/lists/caf\xC3\xA9 A.wmv",
        "/media/lists/a&b&unknown;.wmv",
        "/media/lists/\xC3\xB1"
        "and\xC3\xBA.wmv",
    };
    return files.count(path) != 0;
}

// One row of the tables below. GoogleTest builds the test's name from the name field, so it must
// be unique within its group and made of letters, digits and underscores. The entry field is
// ignored unless hr is S_OK, so the failing rows leave it empty.
struct PlaylistCase {
    const char* name;
    // This is a std::string and not a char pointer, so that rows with zero bytes inside can carry
    // them through an explicit length.
    std::string text;
    HRESULT hr;
    std::string entry;  // when hr is S_OK
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it reports a
// parameter; otherwise it would dump the raw bytes of the struct.
void PrintTo(const PlaylistCase& c, std::ostream* os)
{
    *os << c.name;
}

// Three groups instantiate this fixture, so sound, unusable and malformed texts all run through
// the same test body and differ only in their rows.
class AsxPlaylistTable : public testing::TestWithParam<PlaylistCase> {};

std::string CaseName(const testing::TestParamInfo<PlaylistCase>& info)
{
    return info.param.name;
}

// Checks the result code and the output string together. FakeFile stands in for the disk, so the
// outcome depends only on the row.
TEST_P(AsxPlaylistTable, ResolvesFirstLocalEntry)
{
    const PlaylistCase& c = GetParam();
    // The marker differs from the empty entry of the failing rows, so a resolver that cleared the
    // string before failing would be caught.
    std::string entry = "untouched";
    EXPECT_EQ(ResolveAsxPlaylist(c.text, kPlaylist, &entry, FakeFile), c.hr);
    // Success must replace the marker with the row's path, and any failure must leave it alone.
    EXPECT_EQ(entry, c.hr == S_OK ? c.entry : "untouched");
}

// Rows that must yield a path. The first ref in document order whose file exists wins: in
// FirstMissingSecondTaken, missing.wmv is not in FakeFile's set, so other.wmv is taken, ahead of
// clip.wmv in the next entry. Entities are decoded before the lookup: "caf&#233;&#x20;&#X41;.wmv"
// becomes "caf", the bytes C3 A9, a blank, "A" and ".wmv". An unknown entity or a lone ampersand
// stays as written.
INSTANTIATE_TEST_SUITE_P(
    Good, AsxPlaylistTable,
    testing::Values(
        PlaylistCase{"Plain", Wrap("<Entry><Ref href=\"clip.wmv\"/></Entry>"), S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"UpperCase", "<ASX VERSION=\"3.0\"><ENTRY><REF HREF=\"clip.wmv\"/></ENTRY></ASX>", S_OK,
                     "/media/lists/clip.wmv"},
        PlaylistCase{"MixedCaseWithEndTag", "<aSx><eNtRy><rEf hReF=\"clip.wmv\"></ReF></EnTrY></AsX>", S_OK,
                     "/media/lists/clip.wmv"},
        PlaylistCase{"RefNotClosed", Wrap("<Entry><Ref href=\"clip.wmv\"></Entry>"), S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"SingleQuotes", Wrap("<Entry><Ref href='clip.wmv'/></Entry>"), S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"DoubleQuoteInsideSingle", Wrap("<Entry><Ref href='say \"hi\".wmv'/></Entry>"), S_OK,
                     "/media/lists/say \"hi\".wmv"},
        PlaylistCase{"NamedEntities",
                     Wrap("<Entry><Ref href=\"a&amp;b &lt;1&gt; &quot;q&quot; &apos;s&apos;.wmv\"/></Entry>"), S_OK,
                     "/media/lists/a&b <1> \"q\" 's'.wmv"},
        PlaylistCase{"NumericEntities", Wrap("<Entry><Ref href=\"caf&#233;&#x20;&#X41;.wmv\"/></Entry>"), S_OK,
                     "/media/lists/caf\xC3\xA9 A.wmv"},
        PlaylistCase{"BareAmpersandKept", Wrap("<Entry><Ref href=\"a&b&unknown;.wmv\"/></Entry>"), S_OK,
                     "/media/lists/a&b&unknown;.wmv"},
        PlaylistCase{"Utf8Name",
                     Wrap("<Entry><Ref href=\"\xC3\xB1"
                          "and\xC3\xBA.wmv\"/></Entry>"),
                     S_OK,
                     "/media/lists/\xC3\xB1"
                     "and\xC3\xBA.wmv"},
        PlaylistCase{"FileUrl", Wrap("<Entry><Ref href=\"file:///srv/clips/a%20b.wmv\"/></Entry>"), S_OK,
                     "/srv/clips/a b.wmv"},
        PlaylistCase{"FileUrlLocalhost", Wrap("<Entry><Ref href=\"FILE://LocalHost/srv/clips/x.wmv\"/></Entry>"), S_OK,
                     "/srv/clips/x.wmv"},
        PlaylistCase{"AbsolutePath", Wrap("<Entry><Ref href=\"/srv/clips/x.wmv\"/></Entry>"), S_OK, "/srv/clips/x.wmv"},
        PlaylistCase{"RelativeBackslashes", Wrap("<Entry><Ref href=\"sub\\clip.wmv\"/></Entry>"), S_OK,
                     "/media/lists/sub/clip.wmv"},
        PlaylistCase{"ParentFolder", Wrap("<Entry><Ref href=\"..\\other\\clip.wmv\"/></Entry>"), S_OK,
                     "/media/lists/../other/clip.wmv"},
        PlaylistCase{"RefDirectlyUnderAsx", Wrap("<Ref href=\"clip.wmv\"/>"), S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"EntryInsideRepeat",
                     Wrap("<Title>Show &amp; tell</Title><Repeat count=\"2\"><Entry><Title>a > b</Title>"
                          "<Param name=\"x\" value=\"y\"/><Ref href=\"clip.wmv\"/></Entry></Repeat>"),
                     S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"FirstMissingSecondTaken",
                     Wrap("<Entry><Ref href=\"missing.wmv\"/><Ref href=\"other.wmv\"/></Entry>"
                          "<Entry><Ref href=\"clip.wmv\"/></Entry>"),
                     S_OK, "/media/lists/other.wmv"},
        PlaylistCase{
            "NetworkFirstLocalLater",
            Wrap("<Entry><Ref href=\"mms://example.com/live\"/><Ref href=\"http://example.com/a.wmv\"/></Entry>"
                 "<Entry><Ref href=\"clip.wmv\"/></Entry>"),
            S_OK, "/media/lists/clip.wmv"},
        PlaylistCase{"CommentedRefSkipped",
                     Wrap("<!-- <Entry><Ref href=\"clip.wmv\"/></Entry> --><Entry><Ref href=\"other.wmv\"/></Entry>"),
                     S_OK, "/media/lists/other.wmv"},
        PlaylistCase{"EntryRefNotFollowed",
                     Wrap("<EntryRef href=\"clip.wmv\"/><Entry><Ref href=\"other.wmv\"/></Entry>"), S_OK,
                     "/media/lists/other.wmv"},
        PlaylistCase{"BlanksAroundHref", Wrap("<Entry><Ref   href = \" clip.wmv \"  /></Entry>"), S_OK,
                     "/media/lists/clip.wmv"},
        PlaylistCase{"PrologBomAndTrailer",
                     "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE asx>\n<!-- list -->\n"
                     "<ASX version=\"3.0\">\n  <Entry>\n    <Ref href=\"clip.wmv\" />\n  </Entry>\n</ASX>\n"
                     "<anything after the root is ignored",
                     S_OK, "/media/lists/clip.wmv"}),
    CaseName);

// These texts are well formed, so the answer must be PLAYLIST_E_NO_LOCAL_ENTRY and not the
// malformed code. Several name clip.wmv, which FakeFile knows, to show that the ref is passed over
// for another reason: it sits under Banner, uses src instead of href, or belongs to an EntryRef. A
// character reference to zero or to a surrogate spoils only its own ref, not the whole text.
INSTANTIATE_TEST_SUITE_P(
    NothingUsable, AsxPlaylistTable,
    testing::Values(
        PlaylistCase{"NoRef", Wrap("<Title>nothing</Title><Entry></Entry>"), PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"EmptyRoot", "<ASX/>", PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"OnlyMissing", Wrap("<Entry><Ref href=\"missing.wmv\"/></Entry>"), PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{
            "OnlyNetwork",
            Wrap("<Entry><Ref href=\"http://example.com/clip.wmv\"/><Ref href=\"https://example.com/clip.wmv\"/>"
                 "<Ref href=\"mms://example.com/clip.wmv\"/></Entry>"),
            PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"OnlyEntryRef", Wrap("<EntryRef href=\"clip.wmv\"/>"), PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"RefOutsideEntry", Wrap("<Banner href=\"b.gif\"><Ref href=\"clip.wmv\"/></Banner>"),
                     PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"RefWithoutHref", Wrap("<Entry><Ref src=\"clip.wmv\"/></Entry>"), PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"NulCharacterReference", Wrap("<Entry><Ref href=\"clip.wmv&#0;.x\"/></Entry>"),
                     PLAYLIST_E_NO_LOCAL_ENTRY, ""},
        PlaylistCase{"SurrogateReference", Wrap("<Entry><Ref href=\"&#xD800;clip.wmv\"/></Entry>"),
                     PLAYLIST_E_NO_LOCAL_ENTRY, ""}),
    CaseName);

// Most rows hold a ref to the existing clip.wmv, so they show that a good ref does not rescue a
// bad text. TruncatedUtf8 puts its bad bytes after the root, where other trailing text is ignored,
// so the encoding check must cover the whole input. Strings with zero bytes need explicit lengths:
// NulByte is 27 bytes of markup, the zero and 6 bytes of end tag, 34 in all; Utf16 is a 2-byte
// mark and five 2-byte units, 12 in all.
INSTANTIATE_TEST_SUITE_P(
    Malformed, AsxPlaylistTable,
    testing::Values(
        PlaylistCase{"Empty", "", PLAYLIST_E_MALFORMED, ""}, PlaylistCase{"Blanks", " \n\t ", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"NotXml", "clip.wmv\nother.wmv\n", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"OtherRoot", "<html><Ref href=\"clip.wmv\"/></html>", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"TextBeforeRoot", "junk" + Wrap("<Ref href=\"clip.wmv\"/>"), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"RootNeverClosed", "<ASX><Entry><Ref href=\"clip.wmv\"/></Entry>", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"UnterminatedValue", "<ASX><Entry><Ref href=\"clip.wmv", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"UnterminatedTag", "<ASX><Entry><Ref href=\"clip.wmv\"", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"UnterminatedComment", Wrap("<!-- <Ref href=\"clip.wmv\"/>"), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"MismatchedEnd", "<ASX><Entry><Ref href=\"clip.wmv\"/></Title></ASX>", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"UnquotedValue", Wrap("<Ref href=clip.wmv />"), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"AttributeWithoutValue", Wrap("<Ref href/>"), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"LessThanInValue", Wrap("<Ref href=\"<clip.wmv\"/>"), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"BlankAfterLessThan", "< ASX><Ref href=\"clip.wmv\"/></ASX>", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"NulByte", std::string("<ASX><Ref href=\"clip.wmv\"/>\0</ASX>", 34), PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"InvalidUtf8", Wrap("<Ref href=\"clip\xFF.wmv\"/><Ref href=\"clip.wmv\"/>"), PLAYLIST_E_MALFORMED,
                     ""},
        PlaylistCase{"OverlongUtf8",
                     Wrap("<Ref href=\"\xC0\xAF"
                          "clip.wmv\"/>"),
                     PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"TruncatedUtf8", Wrap("<Ref href=\"clip.wmv\"/>") + "\xE2\x82", PLAYLIST_E_MALFORMED, ""},
        PlaylistCase{"Utf16", std::string("\xFF\xFE<\0A\0S\0X\0>\0", 12), PLAYLIST_E_MALFORMED, ""}),
    CaseName);

// Tests the parser alone, without any file check, so the list shows which refs are handed on and
// in which order.
TEST(AsxPlaylist, ParseListsRefsInDocumentOrder)
{
    // The element already present tells appending from replacing, and later shows that a failed
    // parse adds nothing.
    std::vector<std::string> hrefs = {"kept"};
    ASSERT_EQ(ParseAsxRefs(
                  Wrap("<Ref href=\"a\"/><Entry><Ref HREF='b' href='ignored'/><EntryRef href=\"c\"/>"
                       "<Ref href=\"http://d\"/><Ref href=\"nul&#0;\"/></Entry><Entry><Ref href=\"e&amp;f\"/></Entry>"),
                  &hrefs),
              S_OK);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"kept", "a", "b", "http://d", "e&f"}));

    hrefs = {"kept"};
    // The ref "a" is complete, but the root never closes. The parser may therefore hand over refs
    // only once the whole text has proved sound.
    EXPECT_EQ(ParseAsxRefs("<ASX><Ref href=\"a\"/>", &hrefs), PLAYLIST_E_MALFORMED);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"kept"}));
}

// One href, the playlist it stands in and the path it must give. An empty optional means that the
// href names no local file. The resolver gets no file check here, so none of these paths needs to
// exist.
struct HrefCase {
    const char* href;
    const char* playlist;
    std::optional<std::string> path;
};

// The rows have no name, so a failure is identified by the href and the playlist path.
void PrintTo(const HrefCase& c, std::ostream* os)
{
    *os << '"' << c.href << "\" in " << c.playlist;
}

// Its groups pass no name generator, so GoogleTest numbers the cases by position, and inserting a
// row renumbers those after it.
class AsxHrefTable : public testing::TestWithParam<HrefCase> {};

TEST_P(AsxHrefTable, Resolves)
{
    // The comparison is between optionals: an empty path string is not equal to std::nullopt and
    // would fail the NotLocal rows.
    EXPECT_EQ(ResolveAsxHref(GetParam().href, GetParam().playlist), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Local, AsxHrefTable,
    testing::Values(HrefCase{"clip.wmv", "/a/b/list.asx", "/a/b/clip.wmv"},
                    HrefCase{"clip.wmv", "list.asx", "clip.wmv"}, HrefCase{"clip.wmv", "/list.asx", "/clip.wmv"},
                    HrefCase{"sub\\dir\\clip.wmv", "/a/list.asx", "/a/sub/dir/clip.wmv"},
                    HrefCase{"../../etc/clip.wmv", "/a/b/list.asx", "/a/b/../../etc/clip.wmv"},
                    HrefCase{"my%20clip.wmv", "/a/list.asx", "/a/my%20clip.wmv"},
                    HrefCase{"./c:lip.wmv", "/a/list.asx", "/a/./c:lip.wmv"},
                    HrefCase{"/abs/clip.wmv", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"/abs/odd\\name.wmv", "/a/list.asx", "/abs/odd\\name.wmv"},
                    HrefCase{"\\abs\\clip.wmv", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"file:///abs/my%20clip.wmv", "/a/list.asx", "/abs/my clip.wmv"},
                    HrefCase{"file:///abs/%C3%A9t%C3%A9.wmv", "/a/list.asx", "/abs/\xC3\xA9t\xC3\xA9.wmv"},
                    HrefCase{"file://localhost/abs/clip.wmv", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"File://LOCALHOST/abs/clip.wmv", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"file:/abs/clip.wmv", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"file:///abs/clip.wmv?x=1#t=3", "/a/list.asx", "/abs/clip.wmv"},
                    HrefCase{"file:///abs/a%23b.wmv", "/a/list.asx", "/abs/a#b.wmv"}));

INSTANTIATE_TEST_SUITE_P(
    NotLocal, AsxHrefTable,
    testing::Values(HrefCase{"", "/a/list.asx", std::nullopt}, HrefCase{"   ", "/a/list.asx", std::nullopt},
                    HrefCase{"http://example.com/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"HTTPS://example.com/clip.wmv", "/a/list.asx", std::nullopt},
                    // A web address of this machine, or one without a host, still names no file.
                    HrefCase{"http://localhost/x.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"http:///home/u/x.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"HTTP://LOCALHOST/home/u/x.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"mms://example.com/clip", "/a/list.asx", std::nullopt},
                    HrefCase{"rtsp://example.com/clip", "/a/list.asx", std::nullopt},
                    HrefCase{"ftp://example.com/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"smb://server/share/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"x-custom+1.0:clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"clip:1.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"C:\\clips\\clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"//server/share/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"\\\\server\\share\\clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file://otherhost/abs/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file://localhost.example.com/abs/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file:////server/share/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file://%2Fabs/clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file://localhost", "/a/list.asx", std::nullopt},
                    HrefCase{"file:clip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file:///abs/%zzclip.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file:///abs/clip.wmv%2", "/a/list.asx", std::nullopt},
                    HrefCase{"file:///abs/a%00b.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file:///abs/%FF.wmv", "/a/list.asx", std::nullopt},
                    HrefCase{"file:///%2Fserver/share.wmv", "/a/list.asx", std::nullopt}));

// Garbage of the largest accepted size must end quickly and without faults (run under the
// sanitizers); the answers matter less than that they come.
TEST(AsxPlaylist, HostileTextsEnd)
{
    // The 64 bytes leave room for the markup: 25 from Wrap and 14 from the ref around its value,
    // 39 in all. The texts built on this size therefore stay below the limit, and their results
    // come from parsing and not from the size check.
    const size_t big = kMaxAsxPlaylistBytes - 64;
    std::string entry;
    // FakeFile knows none of the generated names, so this check accepts each path and the long
    // hrefs can end in S_OK.
    auto accept = [](const std::string&) { return true; };

    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Ref href=\"" + std::string(big, 'a') + "\"/>"), kPlaylist, &entry, accept),
              S_OK);
    // The folder plus the full length shows that the long name was not cut anywhere.
    EXPECT_EQ(entry.size(), std::string("/media/lists/").size() + big);
    // Each ampersand could begin an entity. A decoder that searched the rest of the value for a
    // semicolon at every one of them would need quadratic time here.
    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Ref href=\"" + std::string(big, '&') + "\"/>"), kPlaylist, &entry, accept),
              S_OK);
    // In a relative href a percent sign is an ordinary character, so even a run of broken escapes
    // resolves.
    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Ref href=\"" + std::string(big, '%') + "\"/>"), kPlaylist, &entry, accept),
              S_OK);

    std::string open, close;
    // Each level costs 7 bytes to open and 8 to close, so big / 20 levels fill about three
    // quarters of big. A parser that recursed per element would need a stack frame for each level.
    // The comma operator keeps both appends in the loop's single statement.
    for (size_t i = 0; i < big / 20; ++i) open += "<Entry>", close += "</Entry>";
    EXPECT_EQ(ResolveAsxPlaylist(Wrap(open + "<Ref href=\"clip.wmv\"/>" + close), kPlaylist, &entry, FakeFile), S_OK);
    EXPECT_EQ(entry, "/media/lists/clip.wmv");
    // The same depth without end tags: the parser reaches the end of the text with every element
    // still open.
    EXPECT_EQ(ResolveAsxPlaylist("<ASX>" + open, kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);

    // The first "<!--" opens a comment and no "-->" ever follows, so the rest is comment text. The
    // loop overshoots big by at most 3 bytes, which the reserved 64 still cover. Searching for an
    // end again at each "<!--" would be quadratic.
    std::string comments;
    while (comments.size() < big) comments += "<!--";
    EXPECT_EQ(ResolveAsxPlaylist(Wrap(comments), kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);
    // No "<" is followed by a name, so the text must be refused without a long search at each one.
    std::string lessThans(big, '<');
    EXPECT_EQ(ResolveAsxPlaylist(lessThans, kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);
    // Quotes stand where an attribute name is due, which must end the parse instead of pairing
    // them up as values.
    std::string quotes = "<ASX " + std::string(big, '"');
    EXPECT_EQ(ResolveAsxPlaylist(quotes, kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);

    // The text is well formed and its ref exists, so only its size can cause the refusal. The
    // blanks alone use up the limit, and the markup around them goes beyond it.
    std::string tooBig = Wrap("<!--" + std::string(kMaxAsxPlaylistBytes, ' ') + "--><Ref href=\"clip.wmv\"/>");
    EXPECT_EQ(ResolveAsxPlaylist(tooBig, kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);

    // Every byte value once, after a valid start.
    std::string bytes = "<ASX><Ref href=\"";
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. It starts at 1; the zero byte has its own row, NulByte, in the Malformed group.
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(ResolveAsxPlaylist(bytes, kPlaylist, &entry, FakeFile), PLAYLIST_E_MALFORMED);
}

// For the tests that need the real disk instead of FakeFile. GoogleTest builds a new fixture
// object for each test, so each has its own m_dir.
class AsxLocalFiles : public testing::Test {
protected:
    void Touch(const std::string& name)
    {
        // An ofstream does not create missing folders, so the parents come first. Folders that
        // already exist are no error, and Touch can be called repeatedly for the same one.
        std::filesystem::create_directories(std::filesystem::path(m_dir.File(name)).parent_path());
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the test goes on.
        std::ofstream(m_dir.File(name)) << "x";
    }
    TempDir m_dir;
};

// Sets up one object of each kind, all with a .wmv name, so that only the kind of file can decide
// the answer.
TEST_F(AsxLocalFiles, OnlyExistingRegularFilesCount)
{
    Touch("clip.wmv");
    std::filesystem::create_directory(m_dir.File("folder.wmv"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a check that opened
    // the file to test it would hang here. The result is asserted because the later expectation
    // would also hold if no pipe had been created.
    ASSERT_EQ(::mkfifo(m_dir.File("pipe.wmv").c_str(), 0600), 0);
    std::filesystem::create_symlink(m_dir.File("clip.wmv"), m_dir.File("link.wmv"));
    // A symlink can be created without its target, and gone.wmv is never made, so this one leads
    // nowhere.
    std::filesystem::create_symlink(m_dir.File("gone.wmv"), m_dir.File("dangling.wmv"));

    EXPECT_TRUE(IsLocalMediaFile(m_dir.File("clip.wmv")));
    // Links are followed: the regular file at the end counts, not the link itself.
    EXPECT_TRUE(IsLocalMediaFile(m_dir.File("link.wmv")));
    EXPECT_FALSE(IsLocalMediaFile(m_dir.File("folder.wmv")));
    EXPECT_FALSE(IsLocalMediaFile(m_dir.File("pipe.wmv")));
    EXPECT_FALSE(IsLocalMediaFile(m_dir.File("dangling.wmv")));
    EXPECT_FALSE(IsLocalMediaFile(m_dir.File("missing.wmv")));
    EXPECT_FALSE(IsLocalMediaFile(""));
}

// Leaves out the last argument of ResolveAsxPlaylist, so its default check runs against the disk
// and FakeFile plays no part.
TEST_F(AsxLocalFiles, FolderAndMissingRefsAreSkipped)
{
    Touch("clips/clip.wmv");
    // The folder must really exist: the system walks through "lists" before it applies the "..",
    // so "lists/../clips/clip.wmv" could not be found without it.
    std::filesystem::create_directory(m_dir.File("lists"));
    // A folder with a media name, which a plain test for existence would accept.
    std::filesystem::create_directory(m_dir.File("lists/folder.wmv"));
    // The playlist file is never written. Its text is passed in directly, and only the folder part
    // of this path matters.
    const std::string playlist = m_dir.File("lists/show.asx");
    std::string entry;

    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Entry><Ref href=\"folder.wmv\"/></Entry>"), playlist, &entry),
              PLAYLIST_E_NO_LOCAL_ENTRY);
    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Entry><Ref href=\"folder.wmv\"/><Ref href=\"missing.wmv\"/>"
                                      "<Ref href=\"..\\clips\\clip.wmv\"/></Entry>"),
                                 playlist, &entry),
              S_OK);
    // The path comes back joined but not normalised, with the ".." still inside and the
    // backslashes turned into slashes.
    EXPECT_EQ(entry, m_dir.File("lists/../clips/clip.wmv"));
    EXPECT_EQ(ResolveAsxPlaylist(Wrap("<Ref href=\"file://" + m_dir.File("clips/clip.wmv") + "\"/>"), playlist, &entry),
              S_OK);
    EXPECT_EQ(entry, m_dir.File("clips/clip.wmv"));
}

}  // namespace
