// Child processes started from an argument vector, never through a shell. Internal to
// morvane_win (ShellExecute, shut-down, WinExec). Threads: any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace win_detail {

// Starts argv[0], looked up in PATH, with argv as its arguments and this process's
// environment. 0 and *pid on success, else the errno of the failed start (ENOENT: not found).
int SpawnProcess(const std::vector<std::string>& argv, pid_t* pid);

struct ChildResult {
    enum class State { Exited, Signalled, StillRunning, Unknown } state = State::Unknown;
    int exitCode = 0;  // Exited: the exit status
};

// Waits up to `timeout` for the child to end, without blocking longer. A child still running
// then is reaped later by a thread of its own, so it never stays a zombie.
ChildResult WaitForChild(pid_t pid, std::chrono::milliseconds timeout);
// Reaps the child whenever it ends, without waiting for it here.
void ReapLater(pid_t pid);

}  // namespace win_detail
