/*
 * Checks a help request step by step and touches the viewer only once the archive is open and the
 * topic is known to be in it, so a failed call leaves the window as it was.
 */
#include "ui/help/HtmlHelp.h"

#include <QApplication>
#include <QThread>

#include <string>

#include "ui/help/ChmArchive.h"
#include "ui/help/HelpTopicPath.h"
#include "ui/help/HtmlHelpViewer.h"

HWND HtmlHelp(HWND /*owner*/, const char* file, UINT command, DWORD_PTR data)
{
    if (command != HH_DISPLAY_TOPIC || !file) return nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;

    HelpLocation location = SplitHelpLocation(file);
    if (location.topic.empty() && data != 0) {
        // The "::" prefix gives an empty archive part, so the text in data gets the same anchor
        // and path rules as file.
        HelpLocation dataTopic = SplitHelpLocation(std::string("::") + reinterpret_cast<const char*>(data));
        location.topic = dataTopic.topic;
        location.fragment = dataTopic.fragment;
    }

    std::shared_ptr<ChmArchive> archive = ChmArchive::Open(location.archive);
    if (!archive) return nullptr;
    // A copy, since the archive is moved away below.
    const std::string topic = location.topic.empty() ? archive->DefaultTopic() : location.topic;
    if (topic.empty() || !archive->HasFile(topic)) return nullptr;

    HtmlHelpViewer* viewer = GetOrCreateHtmlHelpViewer();
    viewer->ShowTopic(std::move(archive), topic, location.fragment);
    return viewer->Handle();
}
