// Under the thread sanitizer: Qt and FFmpeg are not built with it, so Qt's own locking and its
// worker threads, and the atomic reference counts of FFmpeg's buffers (a picture freed by
// whichever encoder thread drops the last reference), are invisible to it. Only reports inside
// Qt's libraries and that buffer release are suppressed.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libQt6Test.so\n"
           "race:av_buffer_unref\n";
}
