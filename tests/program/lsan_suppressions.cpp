// Leak-checker suppressions for sanitizer builds: fontconfig keeps its configuration for the
// life of the process, which the checker reports at exit. Only that library is suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
