// Leak-checker suppressions for sanitizer builds: fontconfig keeps its configuration for the
// life of the process, which Qt loads once the frames lay out their text.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
