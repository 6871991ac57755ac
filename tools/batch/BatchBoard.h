// Where the jobs of a batch tell how they stand, and where the reporting thread reads it: the
// state of every file and the events (start, done, failed, stopped) in the order they
// happened.
// Threads: any thread; one lock guards everything, and the reporting thread is woken when an
// event arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace batch {

enum class FileState { Waiting, Running, Done, Failed, Stopped };

struct FileStatus {
    FileState state = FileState::Waiting;
    double percent = 0;
    double fps = 0;
    std::optional<double> eta;
};

struct BoardEvent {
    enum Kind { Start, Done, Failed, Stopped } kind = Start;
    size_t file = 0;
    std::string output;
    std::string error;
    double seconds = 0;
};

class BatchBoard {
public:
    explicit BatchBoard(size_t files) : m_files(files) {}

    void Started(size_t file, const std::string& output);
    void Progress(size_t file, double percent, double fps, std::optional<double> eta);
    void Done(size_t file, const std::string& output, double seconds);
    void Failed(size_t file, const std::string& error);
    void Stopped(size_t file);
    // A worker has no more files to take.
    void WorkerEnded();

    // Reporting thread: waits up to `timeout` for an event or the end of every worker.
    void Wait(std::chrono::milliseconds timeout, size_t workers);
    std::vector<BoardEvent> TakeEvents();
    std::vector<FileStatus> Files();
    size_t WorkersEnded();

private:
    void Post(BoardEvent event);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<FileStatus> m_files;   // guarded by m_lock
    std::vector<BoardEvent> m_events;  // guarded by m_lock
    size_t m_workersEnded = 0;         // guarded by m_lock
};

}  // namespace batch
