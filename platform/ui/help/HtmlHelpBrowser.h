// The page area of the help viewer: a QTextBrowser that reads every page, style sheet and
// image from one help archive, never from the file system or the network.
//
// Pages are named by URLs of the scheme "chm" whose path is the archive path
// ("chm:/sub/page.htm"), so Qt resolves relative links against the current page and history
// entries stay inside the archive. A link that leaves the archive is handed on: http:,
// https: and mailto: to the desktop's opener through ShellExecute "open" (never fetched
// here); any other scheme is ignored.
//
// Ownership: a Qt widget owned by its parent; it shares the archive it reads from.
// Threads: the main (Qt) thread only.
#pragma once

#include <QTextBrowser>

#include <functional>
#include <memory>
#include <string>

class ChmArchive;

class HtmlHelpBrowser : public QTextBrowser {
public:
    explicit HtmlHelpBrowser(QWidget* parent = nullptr);
    ~HtmlHelpBrowser() override;

    // Pages are read from `archive` from now on. The page shown stays until the next
    // navigation; a caller switching archives loads a page of the new one next.
    void SetArchive(std::shared_ptr<ChmArchive> archive);
    const std::shared_ptr<ChmArchive>& Archive() const { return m_archive; }

    // The URL of an archive path ("/Overview.htm") and anchor.
    static QUrl TopicUrl(const std::string& objectPath, const std::string& fragment = {});
    // The archive path a URL of the "chm" scheme names; empty for any other URL.
    static std::string ObjectPathOf(const QUrl& url);

    // What a click on a link does. `link` may be relative to the current page. A page of
    // the archive is shown (true). A page missing from the archive changes nothing; external
    // links go to the shell. Either failure is told through the notice callback.
    bool FollowLink(const QUrl& link);
    // `callback` receives a one-line text for the user (the viewer shows it in its status bar).
    void SetNoticeCallback(std::function<void(const QString& text)> callback);

    // Reads pages, style sheets and images from the archive only; relative names are taken
    // against the current page. Anything outside the archive gives an empty QVariant.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::shared_ptr<ChmArchive> m_archive;
    std::function<void(const QString&)> m_onNotice;
};
