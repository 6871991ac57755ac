// The help viewer window: one top-level window with Back, Forward and Home and the page
// area, reused by every HtmlHelp call of the process.
//
// Ownership: the viewer is created by the first successful HtmlHelp call and owned by this
// module: closing the window only hides it, and it is deleted when the QApplication goes
// (a post routine). Its handle (a platform message window) lives exactly as long; posting
// WM_CLOSE to it closes the window.
// Threads: the main (Qt) thread only.
#pragma once

#include <QMainWindow>
#include <QUrl>

#include <memory>
#include <string>

#include "win/messages.h"

class QAction;
class ChmArchive;
class HtmlHelpBrowser;

class HtmlHelpViewer : public QMainWindow {
public:
    HtmlHelpViewer();
    ~HtmlHelpViewer() override;

    // Shows `topic` (an archive path that exists in `archive`) at `fragment`, and raises the
    // window. A topic of another archive than the current one starts a new history.
    void ShowTopic(std::shared_ptr<ChmArchive> archive, const std::string& topic, const std::string& fragment);

    // Shows the archive's default topic, or without one the topic the archive was opened with.
    void GoHome();

    HtmlHelpBrowser* Browser() const { return m_browser; }
    HWND Handle() const { return m_handle; }

private:
    static LRESULT HandleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);
    void UpdateTitle();

    HtmlHelpBrowser* m_browser;  // owned by the window (Qt parent)
    QAction* m_back;
    QAction* m_forward;
    QAction* m_home;
    QUrl m_homeUrl;
    std::string m_archiveKey;  // canonical path of the archive shown
    HWND m_handle = nullptr;   // owned: destroyed with the viewer
    bool m_placed = false;     // placed on the screen at its first showing
};

// The viewer, created on first use (needs a QApplication on the calling thread).
HtmlHelpViewer* GetOrCreateHtmlHelpViewer();
// The viewer if it exists; null before the first successful HtmlHelp call.
HtmlHelpViewer* FindHtmlHelpViewer();
// The viewer whose handle `hwnd` is, else null.
HtmlHelpViewer* HtmlHelpViewerFromHandle(HWND hwnd);
