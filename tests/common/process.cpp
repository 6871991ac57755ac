/*
 * Starts a program on pipes, files or a pseudo-terminal and gathers what it writes until it ends
 * or its deadline passes. The Child constructor leaves either a pid with the reading ends in
 * m_outFd and m_errFd, or a text in m_startError. ReadUntil and Wait both read through Pump, which
 * appends to m_result, so output read early is still part of the final result. m_reaped records
 * that waitpid has collected the child; from then on the system may reuse the pid, so signals are
 * sent only while it is false.
 */
#include "common/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;

// The test's environment with `extra` laid over it.
std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The "=" is part of the comparison so that only the whole name matches: for the entry
        // "PATH=/bin", "PATH=/tmp" replaces it, while "PATHS=/x" leaves it alone.
        for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged. The null at the
// end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Setting the descriptor to -1 makes a second call harmless and tells Pump that the stream is
// finished.
void CloseFd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

std::string RunResult::Describe() const
{
    std::string text;
    // The order matters: a child killed at its deadline has `signal` set as well, and the deadline
    // is the more useful thing to report.
    if (!started)
        text = "did not start";
    else if (timedOut)
        text = "passed its deadline and was killed";
    else if (signal)
        text = "ended by signal " + std::to_string(signal);
    else
        text = "exited with " + std::to_string(exitCode);
    if (!err.empty()) text += ": " + err;
    return text;
}

Child::Child(const Argv& argv, const RunOptions& options)
{
    // Counted from before the spawn, so the time taken to start is included.
    m_deadline = Clock::now() + options.deadline;
    if (argv.empty()) {
        m_startError = "no program";
        return;
    }
    // Copies, because exec wants writable char pointers. They are built before any fork, which
    // leaves the forked child nothing to do but execve.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = Environment(options.env);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    if (options.terminalColumns > 0) {
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(options.terminalColumns);
        size.ws_row = static_cast<unsigned short>(options.terminalRows > 0 ? options.terminalRows : 24);
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
        if (pid < 0) {
            m_startError = strerror(errno);
            return;
        }
        if (pid == 0) {
            // The child of forkpty leads its own session, so its own process group too.
            execve(argp[0], argp.data(), envp.data());
            // Reached only when execve fails, so a program that cannot be run on a terminal shows
            // as exit code 127, not as a start error. _exit skips the exit handlers and the stdio
            // buffers inherited from the test.
            _exit(127);
        }
        m_pid = pid;
        // A terminal has one descriptor for both streams; m_errFd stays -1.
        m_outFd = terminal;
        return;
    }

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    const bool captureOut = options.stdoutPath.empty();
    const bool captureErr = options.stderrPath.empty() && !options.mergeOutput;
    // Close-on-exec keeps these ends out of other children, where an inherited writing end would
    // hold back the end of file. The copies dup2 makes for the child do not carry the flag.
    if ((captureOut && pipe2(outPipe, O_CLOEXEC) != 0) || (captureErr && pipe2(errPipe, O_CLOEXEC) != 0)) {
        m_startError = strerror(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0) close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOut)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they are added, so descriptor 1 must already be in place when
    // it is copied to 2.
    if (options.mergeOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (captureErr)
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's pid, which is what KillGroup relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // A bare name is looked up on PATH; a path is used as it is.
    const int rc = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While the test itself held a writing end, read would never report the end of the output and
    // Pump would go on until the deadline.
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (rc != 0) {
        // posix_spawnp returns the error number; it does not report it through errno.
        m_startError = strerror(rc);
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return;
    }
    m_pid = pid;
    m_outFd = outPipe[0];
    m_errFd = errPipe[0];
}

Child::~Child()
{
    if (m_pid > 0 && !m_reaped) {
        KillGroup();
        waitpid(m_pid, nullptr, 0);
    }
    CloseFd(m_outFd);
    CloseFd(m_errFd);
}

void Child::KillGroup()
{
    if (m_pid > 0 && !m_reaped) {
        // A negative pid addresses the whole group; the second call reaches the child itself
        // should the first one fail.
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
    }
}

bool Child::Pump(Clock::time_point until)
{
    pollfd fds[2];
    int count = 0;
    if (m_outFd >= 0) fds[count++] = {m_outFd, POLLIN, 0};
    if (m_errFd >= 0) fds[count++] = {m_errFd, POLLIN, 0};
    if (count == 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    // Waits 100 ms at most. A round that times out or is interrupted reads nothing and still
    // returns true, so the caller simply asks again.
    const int ready = poll(fds, nfds_t(count), int(std::min<long long>(left, 100)));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < count && ready > 0; ++i) {
        // A hang-up has to be read too: data may still be waiting, and only read's answer closes
        // the stream.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        std::string& target = fds[i].fd == m_outFd ? m_result.out : m_result.err;
        if (n > 0)
            target.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)  // end of file; a terminal says EIO when its child has gone
            CloseFd(fds[i].fd == m_outFd ? m_outFd : m_errFd);
    }
    return true;
}

bool Child::ReadUntil(const std::function<bool(const std::string&)>& done, Deadline deadline)
{
    const auto until = std::min(m_deadline, Clock::now() + deadline);
    while (!done(m_result.out))
        if (!Pump(until)) return done(m_result.out);
    return true;
}

bool Child::Exited()
{
    if (m_pid <= 0) return true;
    if (m_reaped) return true;
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_reaped = true;
    return m_reaped;
}

void Child::Signal(int signal)
{
    if (m_pid > 0 && !m_reaped) kill(m_pid, signal);
}

RunResult Child::Wait()
{
    if (m_pid <= 0) {
        m_result.err = m_startError;
        return m_result;
    }
    m_result.started = true;
    // Reading comes before waiting, since a child that has filled a pipe blocks in its write and
    // would not end. With both streams sent to files Pump returns false at once and the loop below
    // does the waiting.
    while (Pump(m_deadline)) {
    }
    while (!Exited() && Clock::now() < m_deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!m_reaped) {
        m_result.timedOut = true;
        KillGroup();
        waitpid(m_pid, &m_status, 0);
        m_reaped = true;
    }
    CloseFd(m_outFd);
    CloseFd(m_errFd);
    if (WIFEXITED(m_status)) {
        m_result.exitCode = WEXITSTATUS(m_status);
    } else if (WIFSIGNALED(m_status)) {
        m_result.signal = WTERMSIG(m_status);
        // The shell's convention: SIGKILL, signal 9, gives 137.
        m_result.exitCode = 128 + m_result.signal;
    }
    return m_result;
}

RunResult Run(const Argv& argv, const RunOptions& options)
{
    Child child(argv, options);
    return child.Wait();
}

std::vector<std::string> LinesWith(const std::string& output, const std::string& marker)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        // A last line without a newline counts as well: "a\nb" gives two lines, "a\n" only one.
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.find(marker) != std::string::npos) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace testkit
