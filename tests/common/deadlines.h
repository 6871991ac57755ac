// How long a test waits for a thread to end, a dialog to close or an answer to come before it
// fails with a message: far longer than any of them takes, well inside ctest's time-out (and
// the per-test backstop of tests/common/main/test_deadline.cpp). Sanitizer builds run several
// times slower, so their deadlines are longer. Any thread.
#pragma once

#include <chrono>

namespace testkit {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kDeadlineScale = 4;
#else
inline constexpr int kDeadlineScale = 1;
#endif

// A wait for one thing: a thread's end, a window, a dialog that ends itself.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000 * kDeadlineScale};
inline constexpr unsigned kWaitDeadlineMs = 30000 * kDeadlineScale;
// A dialog whose loop runs whole conversions (the main window in the program's tests).
inline constexpr std::chrono::milliseconds kLongWaitDeadline{200000 * kDeadlineScale};

}  // namespace testkit
