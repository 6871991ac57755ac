/*
 * Serves the pages of one archive to Qt's text browser. A click goes through FollowLink, which
 * resolves it and either hands it to the desktop, reports a missing topic or sets a new source; Qt
 * then asks loadResource for the bytes of the page and its images. Both resolve relative names
 * against the current source and turn the URL into an archive path with ObjectPathOf.
 */
#include "ui/help/HtmlHelpBrowser.h"

#include <QByteArray>
#include <QTextDocument>
#include <QUrl>

#include "ui/help/ChmArchive.h"
#include "ui/help/HelpTopicPath.h"
#include "win/shell.h"

namespace {

const QString kScheme = QStringLiteral("chm");

// Links the desktop opens for the user; everything else outside the archive is dropped, so
// a page can never make the viewer start a program or open a local file.
bool IsExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

}  // namespace

HtmlHelpBrowser::HtmlHelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Qt must not navigate by itself: with this off a click only emits anchorClicked, and
    // FollowLink decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
}

HtmlHelpBrowser::~HtmlHelpBrowser() = default;

void HtmlHelpBrowser::SetArchive(std::shared_ptr<ChmArchive> archive)
{
    m_archive = std::move(archive);
}

QUrl HtmlHelpBrowser::TopicUrl(const std::string& objectPath, const std::string& fragment)
{
    QUrl url;
    url.setScheme(kScheme);
    // Decoded mode takes the path literally, so a "#" or "%" in a file name is not read as URL
    // syntax.
    url.setPath(QString::fromStdString(objectPath), QUrl::DecodedMode);
    if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment), QUrl::DecodedMode);
    return url;
}

std::string HtmlHelpBrowser::ObjectPathOf(const QUrl& url)
{
    if (url.scheme() != kScheme) return {};
    // Decoding comes first, so an escaped ".." is also resolved and stopped at the root.
    return ResolveArchivePath("/", url.path(QUrl::FullyDecoded).toStdString());
}

bool HtmlHelpBrowser::FollowLink(const QUrl& link)
{
    // Before the first page there is no source, so relative links start at the archive root.
    const QUrl current = source().isValid() ? source() : TopicUrl("/");
    const QUrl target = link.isRelative() ? current.resolved(link) : link;

    if (IsExternalLink(target)) {
        const QString address = target.toString(QUrl::FullyEncoded);
        const QByteArray text = address.toUtf8();
        // ShellExecute reports success with a value above 32.
        if (ShellExecute(nullptr, "open", text.constData(), nullptr, nullptr, SW_SHOWNORMAL) <= 32 && m_onNotice)
            m_onNotice(tr("%1 could not be opened.").arg(address));
        return false;
    }
    const std::string objectPath = ObjectPathOf(target);
    if (objectPath.empty()) return false;
    // Checked before setSource, so a missing topic leaves page and history alone.
    if (!m_archive || !m_archive->HasFile(objectPath)) {
        if (m_onNotice)
            m_onNotice(tr("The topic %1 is not in this help file.").arg(QString::fromStdString(objectPath)));
        return false;
    }
    // The URL is rebuilt from the resolved path, so different spellings of a link give one form in
    // the history.
    setSource(TopicUrl(objectPath, target.fragment(QUrl::FullyDecoded).toStdString()), QTextDocument::HtmlResource);
    return true;
}

void HtmlHelpBrowser::SetNoticeCallback(std::function<void(const QString& text)> callback)
{
    m_onNotice = std::move(callback);
}

QVariant HtmlHelpBrowser::loadResource(int type, const QUrl& name)
{
    if (!m_archive) return {};
    const QUrl current = source().isValid() ? source() : TopicUrl("/");
    const QUrl url = name.isRelative() ? current.resolved(name) : name;
    const std::string objectPath = ObjectPathOf(url);
    if (objectPath.empty()) return {};
    std::optional<std::string> data = m_archive->ReadFile(objectPath);
    if (!data) return {};
    return QByteArray(data->data(), static_cast<qsizetype>(data->size()));
}
