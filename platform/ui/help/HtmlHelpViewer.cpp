/*
 * Keeps one help window for the process and moves it between topics and archives. ShowTopic
 * compares canonical archive paths to decide whether history and home page start anew, gives the
 * archive to the browser, and only then loads the page, because the browser reads from whichever
 * archive it holds. The toolbar follows the browser's signals, and a message window handle stands
 * for the viewer towards callers.
 */
#include "ui/help/HtmlHelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>

#include <filesystem>

#include "ui/help/ChmArchive.h"
#include "ui/help/HtmlHelpBrowser.h"

namespace {

// A QPointer turns null by itself when the window is destroyed, so the functions below never
// return a dangling viewer.
QPointer<HtmlHelpViewer> s_viewer;
bool s_cleanupRegistered = false;

void DeleteViewer()
{
    delete s_viewer.data();
    s_viewer = nullptr;
    // The post routine has now run, so a viewer made under a later QApplication has to register it
    // again.
    s_cleanupRegistered = false;
}

// Two names of one archive (relative, through a link) keep one history.
std::string ArchiveKey(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    // When the path cannot be resolved, the name as given serves as the key.
    return ec ? path : canonical.string();
}

}  // namespace

HtmlHelpViewer::HtmlHelpViewer()
{
    setWindowTitle(tr("Help"));
    resize(760, 560);

    m_browser = new HtmlHelpBrowser(this);
    setCentralWidget(m_browser);
    m_browser->SetNoticeCallback([this](const QString& text) { statusBar()->showMessage(text, 5000); });

    QToolBar* toolbar = addToolBar(tr("Navigation"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back =
        toolbar->addAction(QIcon::fromTheme("go-previous", style()->standardIcon(QStyle::SP_ArrowBack)), tr("Back"));
    m_forward =
        toolbar->addAction(QIcon::fromTheme("go-next", style()->standardIcon(QStyle::SP_ArrowForward)), tr("Forward"));
    m_home = toolbar->addAction(QIcon::fromTheme("go-home", style()->standardIcon(QStyle::SP_DirHomeIcon)), tr("Home"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // Both start disabled as there is no history yet; the browser's signals connected below switch
    // them.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    // Escape closes the viewer as its close box does.
    auto* closeAction = new QAction(tr("Close"), this);
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    closeAction->setShortcutContext(Qt::WindowShortcut);
    addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, [this] { GoHome(); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });

    // Passes this as the context that HandleProc casts back, so the handle must not outlive the
    // viewer; the destructor destroys it.
    m_handle = CreateMessageWindow(&HtmlHelpViewer::HandleProc, this);
}

HtmlHelpViewer::~HtmlHelpViewer()
{
    if (m_handle) DestroyWindow(m_handle);
}

LRESULT HtmlHelpViewer::HandleProc(HWND, UINT msg, WPARAM, LPARAM, void* context)
{
    // Goes through the same close() as the Escape action.
    if (msg == WM_CLOSE) static_cast<HtmlHelpViewer*>(context)->close();
    return 0;
}

void HtmlHelpViewer::ShowTopic(std::shared_ptr<ChmArchive> archive, const std::string& topic,
                               const std::string& fragment)
{
    // Key and home topic are taken from the archive before it is moved into the browser.
    const std::string key = ArchiveKey(archive->Path());
    const bool newArchive = key != m_archiveKey;
    // Without a usable default topic, Home leads to the topic asked for now.
    const std::string home = archive->HasFile(archive->DefaultTopic()) ? archive->DefaultTopic() : topic;
    m_browser->SetArchive(std::move(archive));

    const QUrl url = HtmlHelpBrowser::TopicUrl(topic, fragment);
    if (newArchive) {
        // The page on screen and the history belong to the old archive: start afresh. A page
        // of the same name would be taken for the one shown, so that one is read anew.
        m_archiveKey = key;
        m_homeUrl = HtmlHelpBrowser::TopicUrl(home);
        // Anchors are left out of the comparison: "chm:/a.htm#x" and "chm:/a.htm#y" are the same
        // page. The reload already reads from the new archive, set above.
        if (m_browser->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment))
            m_browser->reload();
    }
    m_browser->setSource(url, QTextDocument::HtmlResource);
    // Must follow setSource, which itself puts the page being left into the history.
    if (newArchive) m_browser->clearHistory();

    UpdateTitle();
    if (!m_placed) {
        // The first time, the whole window on the screen it opens on, at its centre.
        m_placed = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect free = screen->availableGeometry();
            // Limits each side to nine tenths of the free area: 760x560 becomes 720x540 on a free
            // area of 800x600 and stays as it is on 1920x1080.
            resize(size().boundedTo(free.size() * 9 / 10));
            move(free.center() - rect().center());
        }
    }
    show();
    // show() alone leaves a minimised window minimised.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void HtmlHelpViewer::GoHome()
{
    // Uses FollowLink rather than setSource, so a missing home page gives a notice instead of an
    // empty page.
    if (m_homeUrl.isValid()) m_browser->FollowLink(m_homeUrl);
}

void HtmlHelpViewer::UpdateTitle()
{
    const std::shared_ptr<ChmArchive>& archive = m_browser->Archive();
    QString title = archive ? QString::fromStdString(archive->Title()) : QString();
    // The archive's title wins; the page's own title is the next choice and "Help" the last.
    if (title.isEmpty()) title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Help") : title);
}

HtmlHelpViewer* GetOrCreateHtmlHelpViewer()
{
    if (!s_viewer) {
        s_viewer = new HtmlHelpViewer;
        // Guards against registering the routine twice when a viewer is created again under the
        // same QApplication.
        if (!s_cleanupRegistered) {
            // Widgets must go before the QApplication does; post routines run in its destructor.
            qAddPostRoutine(DeleteViewer);
            s_cleanupRegistered = true;
        }
    }
    return s_viewer.data();
}

HtmlHelpViewer* FindHtmlHelpViewer()
{
    return s_viewer.data();
}

HtmlHelpViewer* HtmlHelpViewerFromHandle(HWND hwnd)
{
    // The check for a null handle comes first, so null never matches a viewer whose own handle is
    // null.
    return hwnd && s_viewer && s_viewer->Handle() == hwnd ? s_viewer.data() : nullptr;
}
