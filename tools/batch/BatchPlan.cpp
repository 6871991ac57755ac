/*
 * Works out a job's encoder runs and file names, and keeps jobs running side by side from choosing
 * the same names. PlanJob asks its exists callback which names are free. NameBook::Reserve passes
 * one that also counts names held by other jobs, then holds every file the plan may write until
 * Release is given that plan.
 */
#include "BatchPlan.h"

#include "settings/PanelRules.h"
#include "workbench/DiscClips.h"

namespace batch {

namespace {

// The files one run writes and leaves, by the program's own rules.
void AddRunFiles(const std::string& output, const ConverterSettings& settings, JobPlan* plan)
{
    // Reads format and dvd from the plan, so PlanJob must set both before the first call.
    for (std::string& name : JobFileNames(output, plan->format, settings.Vcd.CDType))
        plan->written.push_back(std::move(name));
    std::vector<std::string> results = JobResultNames(output, plan->format, settings.Vcd.CDType);
    // A DVD job multiplexes nothing: it leaves the two streams, never the output itself.
    if (plan->dvd && !results.empty()) results.erase(results.begin());
    for (std::string& name : results) plan->results.push_back(std::move(name));
}

}  // namespace

JobPlan PlanJob(const ConverterSettings& settings, const std::string& source, double duration,
                const PathExistsFn& exists)
{
    JobPlan plan;
    plan.format = settings.Main.OutputFormat;
    const std::string& folder = settings.Main.OutputPath;
    if (plan.format != 2) {
        if (plan.format == 1) plan.targetType = settings.Mpeg.MPEGType == 0 ? 0 : 3;
        const std::string name = MakeOutputName(folder, source, plan.format, settings.Mpeg.MPEGType, exists);
        plan.runs.push_back({0, duration, name});
        AddRunFiles(name, settings, &plan);
        return plan;
    }

    const auto& vcd = settings.Vcd;
    plan.targetType = DiscTargetType(vcd.CDType, vcd.TVType);
    plan.dvd = IsDvdTarget(plan.targetType);
    const bool splitting = vcd.IsSplitSize == 1;
    const int splitSize = SplitSizeOf(plan.targetType, vcd.SplitSizeVCD, vcd.SplitSizeDVD);
    const double k = SecondsPerMByte(plan.targetType);
    const int clips = DiscClipCount(duration, splitting, splitSize, k);
    int counter = 0;  // all clips of one source share the first clip's number
    for (int clip = 1; clip <= clips; ++clip) {
        const ClipRange range = DiscClipRange(clip, clips, duration, splitSize, k);
        const std::string name =
            MakeDiscOutputName(folder, source, clip, clips, clip > 1, vcd.CDType, vcd.IsSplitSize, counter, exists);
        plan.runs.push_back({range.start, range.end, name});
        AddRunFiles(name, settings, &plan);
    }
    return plan;
}

JobPlan NameBook::Reserve(const ConverterSettings& settings, const std::string& source, double duration)
{
    // The lock spans both the search and the insert; otherwise two workers could find the same
    // name free. The callback runs under it and must not lock again, as std::mutex is not
    // recursive.
    std::lock_guard guard(m_lock);
    JobPlan plan = PlanJob(settings, source, duration,
                           [this](const std::string& path) { return PathExists(path) || m_taken.count(path) > 0; });
    for (const std::string& path : plan.written) m_taken.insert(path);
    return plan;
}

void NameBook::Release(const JobPlan& plan)
{
    std::lock_guard guard(m_lock);
    for (const std::string& path : plan.written) {
        // Erases one entry through its iterator; erasing by value would drop every equal entry,
        // including one held for another plan.
        auto it = m_taken.find(path);
        if (it != m_taken.end()) m_taken.erase(it);
    }
}

}  // namespace batch
