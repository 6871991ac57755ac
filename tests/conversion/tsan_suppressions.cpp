// Thread sanitizer runs: FFmpeg's libraries are not built with the sanitizer, so the atomic
// reference counts of their buffers are invisible to it. A buffer whose last reference a
// codec's own thread drops is then reported as freed while another thread read it, although
// the count orders the two. Only that free is excused; our own code is checked in full.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:av_buffer_unref\n";
}
#endif
