/*
 * Prints batch events and progress in the form the mode asks for, and counts finished and failed
 * files on the way. On a terminal, Show erases the old progress block, prints the events where it
 * stood and draws a new block below them, with m_blockLines carrying the height from one call to
 * the next. Event indexes and positions in the status list both refer to the file list given at
 * construction, which is kept by reference and must outlive the reporter.
 */
#include "BatchReporter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "BatchOutput.h"

namespace batch {

namespace {

using Clock = std::chrono::steady_clock;

void Line(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
}

size_t TerminalColumns()
{
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

}  // namespace

void BatchReporter::PrintFailure(const std::string& file, const std::string& error)
{
    // Flushed first so earlier output, including a pending erase of the block, goes out before the
    // message.
    std::fflush(stdout);
    std::fprintf(stderr, "morvane-batch: %s: %s\n", file.c_str(), error.c_str());
    std::fflush(stderr);
}

void BatchReporter::EraseBlock()
{
    if (m_blockLines == 0) return;
    std::printf("\x1b[%dA\x1b[J", m_blockLines);
    m_blockLines = 0;
}

void BatchReporter::DrawBlock(const std::vector<FileStatus>& files)
{
    const size_t columns = TerminalColumns();
    // 80 columns give the name 40, 100 give the cap of 48, and 60 or fewer give 16.
    const size_t nameWidth = columns > 60 ? std::min<size_t>(columns - 40, 48) : 16;
    double percentSum = 0;
    bool anyRunning = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileStatus& f = files[i];
        // A failed file counts as 100 too, since no work is left on it.
        if (f.state == FileState::Done || f.state == FileState::Failed) percentSum += 100;
        if (f.state != FileState::Running) continue;
        anyRunning = true;
        percentSum += f.percent;
        std::string line = TerminalFileLine(m_files[i], f.percent, f.fps, f.eta, nameWidth);
        // A wrapped line would fill two rows but count as one, and the next erase would stop
        // short. At 80 columns the cut is at 79.
        if (line.size() >= columns) line.resize(columns - 1);
        Line(line);
        ++m_blockLines;
    }
    const double total = files.empty() ? 100 : percentSum / files.size();
    std::optional<double> eta;
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_started).count();
    // Assumes the average pace so far holds: 25% after 60 s leaves 60 * 75 / 25 = 180 s. Below
    // 0.5% the eta stays unknown.
    if (total >= 0.5 && anyRunning) eta = elapsed * (100 - total) / total;
    Line(TerminalTotalLine(m_done, m_failed, static_cast<int>(files.size()), total, eta));
    ++m_blockLines;
}

void BatchReporter::Show(const std::vector<BoardEvent>& events, const std::vector<FileStatus>& files)
{
    if (m_mode == Mode::Terminal) EraseBlock();
    for (const BoardEvent& e : events) {
        const std::string& file = m_files[e.file];
        switch (e.kind) {
            case BoardEvent::Start:
                if (m_mode == Mode::Json) Line(JsonStart(file, e.output));
                if (m_mode == Mode::Plain) Line("started " + file + " -> " + e.output);
                break;
            case BoardEvent::Done:
                ++m_done;
                if (m_mode == Mode::Json) Line(JsonDone(file, e.output, e.seconds));
                if (m_mode == Mode::Plain || m_mode == Mode::Terminal)
                    Line("done    " + file + " -> " + e.output + " (" + ClockText(e.seconds) + ")");
                break;
            case BoardEvent::Failed:
                ++m_failed;
                if (m_mode == Mode::Json) Line(JsonFailed(file, e.error));
                PrintFailure(file, e.error);
                break;
            // A stopped file raises neither count, so it shows up in the totals only as not done.
            case BoardEvent::Stopped:
                if (m_mode == Mode::Json) Line(JsonFailed(file, "Stopped"));
                if (m_mode == Mode::Plain || m_mode == Mode::Terminal)
                    Line("stopped " + file + " (its output was removed)");
                break;
        }
    }
    const Clock::time_point now = Clock::now();
    // One timestamp serves the whole batch, so when a second has passed each running file gets its
    // line in the same call.
    if (m_mode == Mode::Json && now - m_lastProgress >= std::chrono::seconds(1)) {
        m_lastProgress = now;
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].state == FileState::Running)
                Line(JsonProgress(m_files[i], files[i].percent, files[i].fps, files[i].eta));
    }
    if (m_mode == Mode::Terminal) DrawBlock(files);
    // Output to a pipe is normally held in a buffer, so without this a reader would get the lines
    // late.
    std::fflush(stdout);
}

void BatchReporter::Finish(const std::vector<FileStatus>& files)
{
    if (m_mode != Mode::Terminal) return;
    EraseBlock();
    std::string line = "Total: " + std::to_string(m_done) + " of " + std::to_string(files.size()) + " done";
    if (m_failed > 0) line += ", " + std::to_string(m_failed) + " failed";
    Line(line);
    std::fflush(stdout);
}

}  // namespace batch
