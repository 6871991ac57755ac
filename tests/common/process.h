// Child processes for tests: a program started with an argument vector (never through a
// shell, so no path or option is ever interpreted), its output captured, and a deadline of
// its own so that a hung tool fails the test with a message instead of waiting for ctest's
// time-out. Each child runs in its own process group; at the deadline the whole group is
// killed.
//
// A Child belongs to the test that started it and is used on that test's thread only; Run
// is a Child started, read to the end and waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

using Argv = std::vector<std::string>;
using Deadline = std::chrono::milliseconds;

// Long enough for a tool reading a minute of video under load, well inside ctest's 300 s.
inline constexpr Deadline kDefaultDeadline = std::chrono::seconds(240);

struct RunOptions {
    Deadline deadline = kDefaultDeadline;
    std::vector<std::string> env{};  // "NAME=value" added to (or replacing in) the test's environment
    bool mergeOutput = false;        // standard error into the same capture as standard output
    // When set, the stream goes to this file instead of being captured.
    std::string stdoutPath{}, stderrPath{};
    // Runs the child on a pseudo-terminal of this size (columns × rows) instead of pipes; its
    // output, standard error included, is captured as `out`.
    int terminalColumns = 0, terminalRows = 0;
};

struct RunResult {
    bool started = false;
    bool timedOut = false;  // the deadline passed and the child was killed
    // The exit status; 128 + the signal for a child a signal ended; -1 when it did not start.
    int exitCode = -1;
    int signal = 0;
    std::string out, err;

    bool Ok() const { return started && !timedOut && exitCode == 0; }
    // One line for a failure message: how it ended and what it said on standard error.
    std::string Describe() const;
};

// A running child. Destroying it kills what is still running of its group.
class Child {
public:
    Child(const Argv& argv, const RunOptions& options = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // What the child could not start with (errno's text), empty when it started.
    const std::string& StartError() const { return m_startError; }

    // Reads the child's output until `done(out so far)` holds; false when the output ends or
    // `deadline` passes first.
    bool ReadUntil(const std::function<bool(const std::string&)>& done, Deadline deadline);
    // Whether the child has ended (does not block); its status is kept for Wait.
    bool Exited();
    void Signal(int signal);
    // Reads the rest of the output and waits for the end; at the deadline (counted from the
    // start) the group is killed and the result says so.
    RunResult Wait();

    const std::string& Out() const { return m_result.out; }

private:
    // One round of reading: false when no stream is left open or the time is up.
    bool Pump(std::chrono::steady_clock::time_point until);
    void KillGroup();

    pid_t m_pid = -1;
    int m_outFd = -1, m_errFd = -1;
    bool m_reaped = false;
    int m_status = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_startError;
    RunResult m_result;
};

RunResult Run(const Argv& argv, const RunOptions& options = {});

// The lines of a tool's `output` that contain `marker` (every line for an empty one).
std::vector<std::string> LinesWith(const std::string& output, const std::string& marker);

}  // namespace testkit
