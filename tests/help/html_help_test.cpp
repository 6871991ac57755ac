/*
 * Opens help topics through HtmlHelp, as the program does, and checks what the help window then
 * shows, for the program's own archive and for a small fixture archive. A test passes an archive
 * path with a topic, gets a window handle back, and goes from that to the viewer and its browser,
 * toolbar and status bar. One viewer serves the whole process, so the test fixture hides it before
 * each test, while its page and history can carry over. Links are followed by simulated mouse
 * clicks or by FollowLink, and the link tests put a recording script in place of the desktop's
 * opener. All of this needs the QApplication, which a global test environment creates before the
 * first test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "ui/help/ChmArchive.h"
#include "ui/help/HtmlHelp.h"
#include "ui/help/HtmlHelpBrowser.h"
#include "ui/help/HtmlHelpViewer.h"
#include "win/shell.h"

namespace {

// One QApplication for the whole run; it takes the viewer with it when it goes.
class QtEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. The environment is registered during static initialisation,
    // below, and GoogleTest deletes it, so nothing here may do so.
    void SetUp() override
    {
        // QApplication keeps references to argc and argv as long as it lives, so they are static
        // and not locals of SetUp.
        static int argc = 1;
        static char name[] = "help_tests";
        static char* argv[] = {name, nullptr};
        // CTest sets this; a run by hand must not open windows on the desktop either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // Ends the application after the last test, while main is still running, and not during static
    // destruction.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const std::string kHelp = HELP_CHM;
const std::string kFixture = HELP_FIXTURE_CHM;
// Text that the fixture archive's own /etc/passwd contains. Seeing it proves that the page came
// from the archive and not from the disk.
const char kMarker[] = "ARCHIVE-ONLY PASSWD MARKER";

// `file` is the archive, optionally followed by "::" and a topic. `data` is 0 or a pointer to a
// topic name. The result is null when nothing could be shown.
HWND ShowTopic(const std::string& file, DWORD_PTR data = 0)
{
    return HtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TOPIC, data);
}

// A file that does not exist gives an empty string. The link tests rely on this: no record file
// means that nothing was opened.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A link as it lies in the laid-out document. `position` is the middle of its text, so that a
// click there falls inside the link and not on its edge.
struct Anchor {
    QString text;
    QString href;
    int position;
};

// Qt keeps links as character formats on text fragments, so the document is walked block by block.
// A link with mixed formatting gives one entry for each fragment. The entries are copies and stay
// valid when the browser loads another page.
std::vector<Anchor> AnchorsOf(QTextDocument* document)
{
    std::vector<Anchor> anchors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            // Targets such as a named anchor are anchors too but have no address, so they are left
            // out.
            if (fragment.isValid() && fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
                anchors.push_back(
                    {fragment.text(), fragment.charFormat().anchorHref(), fragment.position() + fragment.length() / 2});
        }
    return anchors;
}

// Looks for the target of a "#name" link, which Qt stores as a name on the fragment at that place.
bool HasAnchorName(QTextDocument* document, const QString& name)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name)) return true;
    return false;
}

// A real mouse click on the first link with this text.
bool ClickLink(QTextBrowser* browser, const QString& text)
{
    for (const Anchor& anchor : AnchorsOf(browser->document())) {
        // The whole text must match, so a link split into several fragments is not found by its
        // full text.
        if (anchor.text != text) continue;
        QTextCursor cursor(browser->document());
        cursor.setPosition(anchor.position);
        // Moving the browser's own cursor to the link lets ensureCursorVisible scroll it into
        // view. The rectangle is taken after that, since its coordinates depend on the scroll
        // position.
        browser->setTextCursor(cursor);
        browser->ensureCursorVisible();
        const QPoint point = browser->cursorRect(cursor).center();
        // Sent to the viewport, which is the widget that gets the mouse events of a scroll area.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // True means that the link was found and clicked, not that a page opened. The caller
        // checks that.
        return true;
    }
    return false;
}

// Finds a button by its visible text, or gives null, so callers assert the result before use.
QAction* ToolbarAction(HtmlHelpViewer* viewer, const QString& text)
{
    for (QAction* action : viewer->findChildren<QAction*>())
        if (action->text() == text) return action;
    return nullptr;
}

class HtmlHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from a closed window (the viewer lives for the whole process).
        if (HtmlHelpViewer* viewer = FindHtmlHelpViewer()) viewer->hide();
    }

    static bool ViewerShown()
    {
        HtmlHelpViewer* viewer = FindHtmlHelpViewer();
        // Before the first successful call there may be no viewer at all, which counts as not
        // shown.
        return viewer && viewer->isVisible();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Callers
    // therefore still have to assert the pointer they get.
    HtmlHelpViewer* ShowOrFail(const std::string& file)
    {
        HWND handle = ShowTopic(file);
        EXPECT_NE(handle, nullptr) << file;
        HtmlHelpViewer* viewer = HtmlHelpViewerFromHandle(handle);
        EXPECT_NE(viewer, nullptr) << file;
        return viewer;
    }
};

TEST_F(HtmlHelpTest, ShowsTheOverviewOfTheProgramsHelp)
{
    HtmlHelpViewer* viewer = ShowOrFail(kHelp + "::./Overview.htm");
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Morvane Overview");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Morvane Overview"));
    EXPECT_EQ(viewer->windowTitle(), "Morvane Help");
    // The "./" of the request is gone: topic addresses are kept as a path from the archive's root.
    EXPECT_EQ(viewer->Browser()->source(), HtmlHelpBrowser::TopicUrl("/Overview.htm"));

    // The style sheet came out of the archive too: headings take its colour.
    QTextCursor heading = viewer->Browser()->document()->find("Morvane Overview");
    // A search without a hit gives a null cursor, whose format would say nothing about the
    // heading.
    ASSERT_FALSE(heading.isNull());
    EXPECT_EQ(heading.charFormat().foreground().color(), QColor("#7a3f22"));
}

TEST_F(HtmlHelpTest, FollowsLinksWithBackForwardAndHome)
{
    HtmlHelpViewer* viewer = ShowOrFail(kHelp + "::./Overview.htm");
    ASSERT_TRUE(viewer);
    HtmlHelpBrowser* browser = viewer->Browser();
    QAction* back = ToolbarAction(viewer, "Back");
    QAction* forward = ToolbarAction(viewer, "Forward");
    QAction* home = ToolbarAction(viewer, "Home");
    ASSERT_TRUE(back && forward && home);

    ASSERT_TRUE(ClickLink(browser, "Adding files"));
    EXPECT_EQ(browser->documentTitle(), "Adding files");
    EXPECT_EQ(browser->source(), HtmlHelpBrowser::TopicUrl("/AddingFiles.htm"));
    EXPECT_TRUE(back->isEnabled());
    // Following a link from the newest page leaves nothing to go forward to. Going back, below, is
    // what enables the button.
    EXPECT_FALSE(forward->isEnabled());

    back->trigger();
    EXPECT_EQ(browser->documentTitle(), "Morvane Overview");
    EXPECT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(browser->documentTitle(), "Adding files");

    // This link is on the page "Adding files", so the forward step before it has to have worked.
    ASSERT_TRUE(ClickLink(browser, "Troubleshooting"));
    EXPECT_EQ(browser->documentTitle(), "Troubleshooting");
    home->trigger();
    EXPECT_EQ(browser->documentTitle(), "Morvane Overview");
}

// The help is walked from its overview: every link inside it reaches a topic (and anchor)
// of the archive, and every topic of the project is reached.
TEST_F(HtmlHelpTest, EveryLinkOfTheHelpReachesATopic)
{
    HtmlHelpViewer* viewer = ShowOrFail(kHelp);
    ASSERT_TRUE(viewer);
    HtmlHelpBrowser* browser = viewer->Browser();

    // `reached` holds the pages seen so far and `pending` those still to be read. The overview is
    // in both from the start, as no link has to lead to it.
    std::set<std::string> reached = {"/Overview.htm"};
    std::vector<std::string> pending = {"/Overview.htm"};
    while (!pending.empty()) {
        const std::string page = pending.back();
        pending.pop_back();
        ASSERT_TRUE(browser->FollowLink(HtmlHelpBrowser::TopicUrl(page))) << page;
        for (const Anchor& anchor : AnchorsOf(browser->document())) {
            SCOPED_TRACE(page + " -> " + anchor.href.toStdString());
            // Resolved against the page and not the browser's current address, which changes while
            // anchors are checked.
            const QUrl target = HtmlHelpBrowser::TopicUrl(page).resolved(QUrl(anchor.href));
            // Empty for an address outside the archive, so a web link in the program's help would
            // fail here.
            const std::string objectPath = HtmlHelpBrowser::ObjectPathOf(target);
            ASSERT_FALSE(objectPath.empty()) << "link leaves the help";
            ASSERT_TRUE(browser->Archive()->HasFile(objectPath));
            if (target.hasFragment()) {
                // Anchor names can only be read from a loaded document, so the target is opened,
                // checked, and the page loaded again. The loop goes on over its own list of links.
                ASSERT_TRUE(browser->FollowLink(target));
                EXPECT_TRUE(HasAnchorName(browser->document(), target.fragment()));
                ASSERT_TRUE(browser->FollowLink(HtmlHelpBrowser::TopicUrl(page)));
            }
            // A page is queued only when it is new, so pages that link to each other do not keep
            // the walk going forever.
            if (reached.insert(objectPath).second) pending.push_back(objectPath);
        }
    }
    const std::set<std::string> topics = {"/Overview.htm",        "/AddingFiles.htm", "/OutputFormats.htm",
                                          "/FormatAvi.htm",       "/FormatMpeg.htm",  "/FormatDisc.htm",
                                          "/FormatWmv.htm",       "/Converting.htm",  "/SettingsFile.htm",
                                          "/Troubleshooting.htm", "/FAQ.htm"};
    // Compared as whole sets: a topic that no link reaches fails the test, and so does a linked
    // page missing from the list.
    EXPECT_EQ(reached, topics);
}

TEST_F(HtmlHelpTest, MissingArchiveOrTopicShowsNothing)
{
    TempDir dir;
    // A file with the right name but the wrong content. The stream is a temporary, so it is closed
    // and written out at the end of this line.
    std::ofstream(dir.File("Help.CHM")) << "<html>not an archive</html>";
    // In order: no such file, not an archive, a folder, no such topic, an empty topic, two paths
    // of the host's disk, and an empty string.
    const std::string cases[] = {
        dir.File("none/Help.CHM") + "::./Overview.htm",
        dir.File("Help.CHM") + "::./Overview.htm",
        dir.Path().string() + "::./Overview.htm",
        kHelp + "::./Missing.htm",
        kHelp + "::./",
        kHelp + "::/etc/hostname",     // on disk, not in the archive
        kHelp + "::../../etc/passwd",  // idem
        "",
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ShowTopic(file), nullptr);
        // SetUp has hidden the window, so a failed call that brings it up would be seen here.
        EXPECT_FALSE(ViewerShown());
    }
    EXPECT_EQ(HtmlHelp(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
    // The topic is a good one, so it is the command, which is not HH_DISPLAY_TOPIC, that is
    // refused.
    EXPECT_EQ(HtmlHelp(nullptr, (kHelp + "::./Overview.htm").c_str(), 0x0001, 0), nullptr);
    EXPECT_FALSE(ViewerShown());

    // A failed call leaves an open viewer on its page.
    HtmlHelpViewer* viewer = ShowOrFail(kHelp + "::./Converting.htm");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(ShowTopic(kHelp + "::./Missing.htm"), nullptr);
    EXPECT_EQ(ShowTopic(dir.File("Help.CHM") + "::./Overview.htm"), nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Converting and progress");
}

TEST_F(HtmlHelpTest, HostileTopicPathsResolveInsideTheArchive)
{
    const std::string hostTopics = FileText("/etc/passwd");
    // The spellings all end at the archive's own /etc/passwd: steps above the root are dropped,
    // backslashes count as slashes, and repeated slashes as one.
    for (const char* topic : {"::../../etc/passwd", "::/../../etc/passwd", "::..\\..\\etc\\passwd",
                              "::./sub/../../../etc/passwd", "::////etc/passwd"}) {
        SCOPED_TRACE(topic);
        HtmlHelpViewer* viewer = ShowOrFail(kFixture + topic);
        ASSERT_TRUE(viewer);
        const QString shown = viewer->Browser()->toPlainText();
        EXPECT_TRUE(shown.contains(kMarker));
        // The start of the host's file must not appear. If that file could not be read there is
        // nothing to compare, and an empty text would be found in any page.
        if (!hostTopics.empty()) {
            EXPECT_FALSE(shown.contains(QString::fromStdString(hostTopics.substr(0, 8))));
        }
    }
    EXPECT_EQ(ShowTopic(kFixture + "::/etc/hostname"), nullptr);
}

TEST_F(HtmlHelpTest, DefaultTopicAndTopicArgument)
{
    // Without a topic the archive's default page opens.
    HtmlHelpViewer* viewer = ShowOrFail(kFixture);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Fixture Overview");

    const char topic[] = "sub/page.htm";
    // The topic name travels as a pointer inside the integer argument and has no "./" or leading
    // slash, yet it is found from the archive's root.
    HWND handle = ShowTopic(kFixture, reinterpret_cast<DWORD_PTR>(topic));
    ASSERT_EQ(HtmlHelpViewerFromHandle(handle), viewer);
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Fixture Sub Page");

    // A topic in `file` wins over the argument.
    ShowTopic(kFixture + "::/Overview.htm", reinterpret_cast<DWORD_PTR>(topic));
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Fixture Overview");
}

// Clicks on the fixture's links: the archive's own pages open, the web and mail go to the
// desktop's opener, anything else changes nothing.
class HtmlHelpLinkTest : public HtmlHelpTest {
protected:
    void SetUp() override
    {
        HtmlHelpTest::SetUp();
        m_recorder = m_dir.File("opener");
        m_record = m_dir.File("opened.txt");
        std::ofstream script(m_recorder);
        // Writes each argument on a line of its own and appends, so one opened address is recorded
        // as that address and a newline, and a second call would show as a second line.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << m_record << "'\n";
        // Closed before use: the text must be on disk, and Linux refuses to run a file that is
        // still open for writing.
        script.close();
        ASSERT_EQ(::chmod(m_recorder.c_str(), 0755), 0);
        SetShellOpener(m_recorder);
    }
    // The opener is shared by the whole process, so it is reset before the script's folder goes
    // with the fixture.
    void TearDown() override { SetShellOpener(""); }

    std::string Opened() { return FileText(m_record); }

    TempDir m_dir;
    std::string m_recorder;
    std::string m_record;
};

TEST_F(HtmlHelpLinkTest, LinksLeavingTheArchive)
{
    // `opened` is the exact content of the record and `notice` the status bar text. A link to a
    // local file does nothing and says nothing, while a missing page is named to the user.
    const struct {
        const char* link;
        const char* opened;
        const char* notice;
    } cases[] = {
        {"Web page", "http://example.invalid/help\n", ""},
        {"Mail", "mailto:support@example.invalid\n", ""},
        {"Local file", "", ""},
        {"Missing page", "", "The topic /missing.htm is not in this help file."},
    };
    HtmlHelpViewer* viewer = ShowOrFail(kFixture + "::/Overview.htm");
    ASSERT_TRUE(viewer);
    HtmlHelpBrowser* browser = viewer->Browser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // The script appends, so the record of the case before has to go first. The message is
        // cleared for the same reason.
        std::remove(m_record.c_str());
        viewer->statusBar()->clearMessage();
        ASSERT_TRUE(ClickLink(browser, c.link));
        // Read straight after the click, so the opener must have finished by the time the click
        // returns.
        EXPECT_EQ(Opened(), c.opened);
        EXPECT_EQ(viewer->statusBar()->currentMessage(), c.notice);
        EXPECT_EQ(browser->source(), HtmlHelpBrowser::TopicUrl("/Overview.htm"));
        EXPECT_EQ(browser->documentTitle(), "Fixture Overview");
    }

    // No opener on the desktop: the user hears of it, the page stays.
    SetShellOpener(m_dir.File("no-such-opener"));
    ASSERT_TRUE(ClickLink(browser, "Web page"));
    EXPECT_EQ(viewer->statusBar()->currentMessage(), "http://example.invalid/help could not be opened.");
    EXPECT_EQ(browser->documentTitle(), "Fixture Overview");
    // Back in place for the steps below, so that an address wrongly handed to the desktop would be
    // recorded.
    SetShellOpener(m_recorder);

    // A link that climbs out of the archive lands on the archive's own file of that name.
    ASSERT_TRUE(ClickLink(browser, "Climbing link"));
    EXPECT_TRUE(browser->toPlainText().contains(kMarker));
    EXPECT_EQ(browser->source(), HtmlHelpBrowser::TopicUrl("/etc/passwd"));

    // Relative links of a page in a subfolder, with an anchor.
    ASSERT_TRUE(browser->FollowLink(QUrl("../sub/page.htm")));
    EXPECT_EQ(browser->documentTitle(), "Fixture Sub Page");
    ASSERT_TRUE(ClickLink(browser, "Up to the overview"));
    EXPECT_EQ(browser->source(), HtmlHelpBrowser::TopicUrl("/Overview.htm", "top"));
    EXPECT_EQ(browser->documentTitle(), "Fixture Overview");
    // The record was removed for the last case of the loop, so nothing since then has reached the
    // opener.
    EXPECT_EQ(Opened(), "");
}

TEST_F(HtmlHelpTest, ResourcesComeFromTheArchiveOnly)
{
    // The page in the subfolder is the base for the relative names below: "../img/dot.png" is
    // /img/dot.png, while plain "dot.png" would be /sub/dot.png and is not there.
    HtmlHelpViewer* viewer = ShowOrFail(kFixture + "::/sub/page.htm");
    ASSERT_TRUE(viewer);
    HtmlHelpBrowser* browser = viewer->Browser();
    // A folder with the same files as the fixture archive, used for the expected bytes. They must
    // be readable, as an empty text stands for nothing loaded.
    const std::string dir = HELP_FIXTURE_DIR;
    const struct {
        int type;
        const char* name;
        std::string expected;  // empty: nothing loaded
    } cases[] = {
        {QTextDocument::ImageResource, "../img/dot.png", FileText(dir + "/img/dot.png")},
        {QTextDocument::ImageResource, "chm:/img/dot.png", FileText(dir + "/img/dot.png")},
        {QTextDocument::StyleSheetResource, "../style.css", FileText(dir + "/style.css")},
        {QTextDocument::HtmlResource, "../../../etc/passwd", FileText(dir + "/etc/passwd")},
        {QTextDocument::HtmlResource, "/etc/passwd", FileText(dir + "/etc/passwd")},
        {QTextDocument::HtmlResource, "file:///etc/passwd", ""},
        {QTextDocument::ImageResource, "file:///etc/hostname", ""},
        {QTextDocument::ImageResource, "http://example.invalid/dot.png", ""},
        {QTextDocument::ImageResource, "dot.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asks directly for what a page would request while it is laid out. An invalid QVariant is
        // the answer for anything outside the archive.
        QVariant loaded = browser->loadResource(c.type, QUrl(c.name));
        if (c.expected.empty()) {
            EXPECT_FALSE(loaded.isValid());
        } else {
            EXPECT_EQ(loaded.toByteArray().toStdString(), c.expected);
        }
    }
}

TEST_F(HtmlHelpTest, OneWindowForEveryCall)
{
    HWND first = ShowTopic(kHelp + "::./Overview.htm");
    ASSERT_NE(first, nullptr);
    HtmlHelpViewer* viewer = HtmlHelpViewerFromHandle(first);
    ASSERT_TRUE(viewer);
    QAction* back = ToolbarAction(viewer, "Back");
    ASSERT_TRUE(back);

    EXPECT_EQ(ShowTopic(kHelp + "::/Converting.htm"), first);
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Converting and progress");
    // Both topics are from the same archive, so the first call's page is in the history.
    EXPECT_TRUE(back->isEnabled());

    // Another archive with a topic of the same name: its page, and a history of its own.
    EXPECT_EQ(ShowTopic(kFixture + "::/Overview.htm"), first);
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Fixture Overview");
    EXPECT_EQ(viewer->windowTitle(), "Fixture Help");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(ShowTopic(kHelp + "::/Overview.htm"), first);
    EXPECT_EQ(viewer->Browser()->documentTitle(), "Morvane Overview");
    EXPECT_FALSE(back->isEnabled());

    // Closed through its handle, shown again by the next call.
    SendMessage(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(ShowTopic(kHelp + "::./Overview.htm"), first);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(HtmlHelpViewerFromHandle(nullptr), nullptr);
}

}  // namespace
