// What one file's job will do: its encoder runs (one, or one per clip of a split disc job),
// the name each run is given, the files the user gets, and every file the job may write. The
// names come from the program's own naming and clip rules, so a batch names exactly as the
// program does for the same settings.
//
// NameBook adds what the program never needed: several jobs naming at once. A name handed to
// one running job counts as taken for every other until that job has ended, since the file
// itself appears only when the job commits it.
// Threads: PlanJob any thread; NameBook any thread (one lock guards its set).
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "settings/ConverterSettings.h"
#include "workbench/OutputNaming.h"

namespace batch {

struct PlannedRun {
    double start = 0;
    double end = 0;
    std::string output;  // OutputFile of this run
};

struct JobPlan {
    int format = 0;      // Main.OutputFormat: 0 AVI, 1 MPEG, 2 disc, 3 WMV
    int targetType = 0;  // the MPEG encoder's TargetType (MPEG and disc jobs)
    bool dvd = false;    // results are elementary streams renamed to .m2v / .mpa
    std::vector<PlannedRun> runs;
    std::vector<std::string> results;  // what the user gets, in order
    std::vector<std::string> written;  // every file a run may leave, results included
};

// The plan for `source` of `duration` seconds under `settings` (OutputPath is the folder).
JobPlan PlanJob(const ConverterSettings& settings, const std::string& source, double duration,
                const PathExistsFn& exists);

class NameBook {
public:
    // Plans a job with names free both on disk and among the jobs still running, and holds
    // them until Release.
    JobPlan Reserve(const ConverterSettings& settings, const std::string& source, double duration);
    void Release(const JobPlan& plan);

private:
    std::mutex m_lock;
    std::multiset<std::string> m_taken;  // guarded by m_lock
};

}  // namespace batch
