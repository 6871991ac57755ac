// One worker of a batch: a thread of its own with its own message queue, its own encoder
// components (the components are apartment-threaded: this thread creates, calls and hears
// them) and one file at a time taken from the shared list. Each file is probed as the
// program's Add probes it, named by the program's rules, set up in the order the program's
// driver sets up a job, run, and reported on the board.
//
// Ownership: the shared context outlives every worker. Threads: WorkerMain runs on the
// worker's thread (started with StartThread, so its queue exists from the start).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "BatchBoard.h"
#include "BatchPlan.h"
#include "settings/ConverterSettings.h"

namespace batch {

struct BatchContext {
    BatchContext(const ConverterSettings& s, std::vector<std::string> f)
        : settings(s), files(std::move(f)), board(files.size())
    {
    }
    ConverterSettings settings;  // read only while workers run
    std::vector<std::string> files;
    NameBook names;
    BatchBoard board;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};  // Ctrl-C: stop the running jobs and discard their outputs
};

void WorkerMain(BatchContext& context);

// Why a source cannot be converted before any encoder looks at it (missing, unreadable, a
// folder); empty when it can be opened.
std::string SourceProblem(const std::string& path);

// Removes the files of `plan` that the job wrote (and any hidden temporary of theirs): those
// changed at or after `jobStart` (nanoseconds since the epoch), so a file that was there
// before is never touched.
void DiscardOutputs(const JobPlan& plan, long long jobStart);

}  // namespace batch
