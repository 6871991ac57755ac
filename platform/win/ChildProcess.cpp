/*
 * Starts a child process through posix_spawnp and collects its exit status by polling.
 * SpawnProcess hands back a pid; the caller passes it to WaitForChild, or to ReapLater when the
 * result does not matter. WaitForChild itself falls back on ReapLater once its time is up, so a
 * pid it reported as StillRunning already has a thread waiting on it and must not be waited for
 * again.
 */
#include "win/detail/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace win_detail {

namespace {

// Frees a spawn attribute set on every way out.
class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = ::posix_spawnattr_init(&m_attributes) == 0; }
    ~SpawnAttributes()
    {
        if (m_ok) ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool Ok() const { return m_ok; }
    posix_spawnattr_t* Get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
    bool m_ok = false;
};

}  // namespace

int SpawnProcess(const std::vector<std::string>& argv, pid_t* pid)
{
    // argv[0] is read below, so an empty vector has to be turned away first; it is reported like a
    // program that was not found.
    if (argv.empty() || argv[0].empty()) return ENOENT;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The child starts with no signal blocked and every signal at its default, whatever the
    // calling thread or the program (Qt) has set up.
    SpawnAttributes attributes;
    if (!attributes.Ok()) return ENOMEM;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(attributes.Get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.Get(), &all);
    ::posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    int error = ::posix_spawnp(&child, args[0], nullptr, attributes.Get(), args.data(), environ);
    if (error != 0) return error;
    if (pid) *pid = child;
    return 0;
}

ChildResult WaitForChild(pid_t pid, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + timeout;
    // The pause doubles up to a ceiling: 2, 4, 8, 16, 32, then 50 ms, so a short-lived child is
    // noticed quickly and a long one costs few wake-ups.
    auto pause = std::chrono::milliseconds(2);
    ChildResult result;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                result.state = ChildResult::State::Exited;
                result.exitCode = WEXITSTATUS(status);
            } else {
                result.state = ChildResult::State::Signalled;
            }
            return result;
        }
        if (done < 0 && errno != EINTR) {
            result.state = ChildResult::State::Unknown;  // reaped elsewhere (SIGCHLD ignored)
            return result;
        }
        // The check follows waitpid, so even a zero timeout looks at the child once.
        if (Clock::now() >= deadline) {
            ReapLater(pid);
            result.state = ChildResult::State::StillRunning;
            return result;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void ReapLater(pid_t pid)
{
    // The pid is captured by value because the detached thread outlives this call.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace win_detail
