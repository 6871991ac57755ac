// Shows a batch as it runs, on the reporting (main) thread: JSON lines (--json), a block of
// progress lines redrawn in place on a terminal, plain event lines otherwise, or nothing but
// the failures (--quiet). Failures always go to standard error, with their reason.
// Threads: the main thread only (it alone writes standard output and standard error).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "BatchBoard.h"

namespace batch {

class BatchReporter {
public:
    enum class Mode { Json, Terminal, Plain, Quiet };
    BatchReporter(Mode mode, const std::vector<std::string>& files) : m_mode(mode), m_files(files) {}

    // Prints the events taken from the board, then (at the mode's pace) the progress.
    void Show(const std::vector<BoardEvent>& events, const std::vector<FileStatus>& files);
    // Clears the terminal block for good.
    void Finish(const std::vector<FileStatus>& files);

    int Done() const { return m_done; }
    int Failed() const { return m_failed; }

private:
    void EraseBlock();
    void DrawBlock(const std::vector<FileStatus>& files);
    void PrintFailure(const std::string& file, const std::string& error);

    Mode m_mode;
    const std::vector<std::string>& m_files;
    int m_done = 0;
    int m_failed = 0;
    int m_blockLines = 0;
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

}  // namespace batch
