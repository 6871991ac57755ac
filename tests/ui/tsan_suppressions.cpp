// Under the thread sanitizer: Qt is not built with it, so its own locking is invisible and its
// internal worker threads look racy. Only reports inside Qt's libraries are suppressed.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libQt6Test.so\n";
}
