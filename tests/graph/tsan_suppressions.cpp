// Under the thread sanitizer: FFmpeg is not built with it, so the atomic reference counts of its
// buffers are invisible. A picture shared between the graph's threads (and the codecs' own) is
// freed by whichever thread drops the last reference, after another one read it; that ordering
// is made by the count, which the sanitizer cannot see. Only that release is suppressed.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:av_buffer_unref\n";
}
