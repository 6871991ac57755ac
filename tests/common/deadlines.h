// How long a test waits for a thread to end, a window to go or an answer to come before it
// fails with a message: far longer than any of them takes, well inside ctest's time-out (and
// the per-test backstop of tests/common/main/test_deadline.cpp). Any thread.
#pragma once

#include <chrono>

namespace testkit {

inline constexpr std::chrono::milliseconds kWaitDeadline{30000};
inline constexpr unsigned kWaitDeadlineMs = 30000;

}  // namespace testkit
