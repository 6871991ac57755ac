/*
 * Collects the state of each file and a queue of events from the worker threads for one reporting
 * thread. Workers change both under m_lock; the reporter sleeps in Wait, drains the queue with
 * TakeEvents and copies the states with Files. File indexes must be below the count given to the
 * constructor.
 */
#include "BatchBoard.h"

namespace batch {

// The caller must already hold m_lock; locking here again would deadlock.
void BatchBoard::Post(BoardEvent event)
{
    m_events.push_back(std::move(event));
    m_changed.notify_all();
}

void BatchBoard::Started(size_t file, const std::string& output)
{
    std::lock_guard guard(m_lock);
    m_files[file] = FileStatus{FileState::Running, 0, 0, std::nullopt};
    Post({BoardEvent::Start, file, output, {}, 0});
}

void BatchBoard::Progress(size_t file, double percent, double fps, std::optional<double> eta)
{
    std::lock_guard guard(m_lock);
    FileStatus& status = m_files[file];
    // A late report must not alter a finished file, whose percentage Done has set to 100. Progress
    // wakes nobody: the reporter sees it after its next event or timeout.
    if (status.state != FileState::Running) return;
    status.percent = percent;
    status.fps = fps;
    status.eta = eta;
}

void BatchBoard::Done(size_t file, const std::string& output, double seconds)
{
    std::lock_guard guard(m_lock);
    m_files[file].state = FileState::Done;
    m_files[file].percent = 100;
    Post({BoardEvent::Done, file, output, {}, seconds});
}

void BatchBoard::Failed(size_t file, const std::string& error)
{
    std::lock_guard guard(m_lock);
    m_files[file].state = FileState::Failed;
    Post({BoardEvent::Failed, file, {}, error, 0});
}

void BatchBoard::Stopped(size_t file)
{
    std::lock_guard guard(m_lock);
    m_files[file].state = FileState::Stopped;
    Post({BoardEvent::Stopped, file, {}, {}, 0});
}

void BatchBoard::WorkerEnded()
{
    std::lock_guard guard(m_lock);
    ++m_workersEnded;
    m_changed.notify_all();
}

void BatchBoard::Wait(std::chrono::milliseconds timeout, size_t workers)
{
    std::unique_lock guard(m_lock);
    // Returns at once while events are left untaken or when all workers have ended.
    m_changed.wait_for(guard, timeout, [&] { return !m_events.empty() || m_workersEnded >= workers; });
}

std::vector<BoardEvent> BatchBoard::TakeEvents()
{
    std::lock_guard guard(m_lock);
    std::vector<BoardEvent> events;
    // The swap empties the queue under the lock, so an event is handed out once.
    events.swap(m_events);
    return events;
}

std::vector<FileStatus> BatchBoard::Files()
{
    std::lock_guard guard(m_lock);
    return m_files;
}

size_t BatchBoard::WorkersEnded()
{
    std::lock_guard guard(m_lock);
    return m_workersEnded;
}

}  // namespace batch
