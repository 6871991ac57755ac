// The application object, the process entry and the main thread's platform message pump.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "com/module.h"
#include "ui/detail/ui_internal.h"
#include "ui/propframe/PropertyFrame.h"
#include "win/system.h"

namespace {
CWinApp* g_app = nullptr;
// Made by AfxEnsureApplication and ended by AfxWinMain. Without AfxWinMain (tests, tools) the
// application lives until the process ends: destroying it among the libraries' statics would
// meet Qt objects already gone.
QApplication* g_qapp = nullptr;
QSocketNotifier* g_pump = nullptr;
std::atomic<std::thread::id> g_mainThread{};
std::atomic<bool> g_onX{false};

// Qt's loop serves the main thread's platform queue: component windows, timers.
void PumpMainQueue()
{
    PumpPendingMessages();
    MSG msg;
    // WM_QUIT passes every filter, so this takes exactly a waiting quit request.
    if (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT)
        QCoreApplication::exit(static_cast<int>(msg.wParam));
}

// Thread windows show themselves through their own X connection; the widgets must be on the
// same display, so Qt is asked for xcb when a display offers it.
void ChoosePlatform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if ((!platform || !*platform) && display && *display) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void TellDisplayMetrics()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    SetDisplayMetrics(static_cast<int>(screen->logicalDotsPerInchX() + 0.5),
                      static_cast<int>(screen->logicalDotsPerInchY() + 0.5), screen->depth());
}

void StartPump()
{
    if (g_pump) return;
    g_pump = new QSocketNotifier(GetMessageQueueEventFd(), QSocketNotifier::Read);
    QObject::connect(g_pump, &QSocketNotifier::activated, [] { PumpMainQueue(); });
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CObject)

CWinApp::CWinApp(const char* appName)
{
    if (appName) m_pszAppName = appName;
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    if (m_pMainWnd && m_pMainWnd->GetWidget() && m_pMainWnd->IsWindowVisible()) QApplication::exec();
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return AfxLoadIcon(id);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

std::string AfxGetAppName()
{
    if (g_app && !g_app->m_pszAppName.empty()) return g_app->m_pszAppName;
    std::string path = ExecutablePath();
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void AfxEnableControlContainer()
{
    InstallPropertyFrameHandler();
}

BOOL AfxEnsureApplication(int argc, char** argv)
{
    if (!QApplication::instance()) {
        ChoosePlatform();
        static int s_argc = 1;
        static char s_name[] = "morvane";
        static char* s_argv[] = {s_name, nullptr};
        if (argc > 0 && argv) {
            s_argc = argc;
            g_qapp = new QApplication(s_argc, argv);
        } else {
            g_qapp = new QApplication(s_argc, s_argv);
        }
        g_mainThread = std::this_thread::get_id();
        TellDisplayMetrics();
        g_onX = QGuiApplication::platformName() == QLatin1String("xcb");
    } else if (g_mainThread.load() == std::thread::id()) {
        g_mainThread = std::this_thread::get_id();
    }
    StartPump();
    return TRUE;
}

bool ThreadWindowsOnX()
{
    return g_onX.load();
}

BOOL AfxIsMainThread()
{
    return IsMainThread() ? TRUE : FALSE;
}

bool IsMainThread()
{
    std::thread::id main = g_mainThread.load();
    return main == std::thread::id() || main == std::this_thread::get_id();
}

int AfxWinMain(int argc, char** argv)
{
    AfxEnsureApplication(argc, argv);
    CWinApp* app = AfxGetApp();
    int code = 0;
    if (!app) {
        code = 1;
    } else {
        if (app->m_pszAppName.empty()) app->m_pszAppName = AfxGetAppName();
        BOOL started = FALSE;
        Guard([&] { started = app->InitInstance(); });
        if (!started) {
            Guard([&] { code = app->ExitInstance(); });
        } else {
            Guard([&] { code = app->Run(); });
        }
    }
    delete std::exchange(g_pump, nullptr);
    delete std::exchange(g_qapp, nullptr);
    return code;
}
