#include "BatchPlan.h"

#include "settings/PanelRules.h"
#include "workbench/DiscClips.h"

namespace batch {

namespace {

std::string StemOf(const std::string& output)
{
    const size_t dot = output.rfind('.');
    const size_t slash = output.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output;
    return output.substr(0, dot);
}

// The MPEG encoder's elementary streams beside an output, and their DVD names.
void AddSideFiles(const std::string& output, bool dvd, JobPlan* plan)
{
    const std::string stem = StemOf(output);
    plan->written.push_back(stem + "_vid.mpg");
    plan->written.push_back(stem + "_aud.mpg");
    if (dvd) {
        plan->results.push_back(stem + ".m2v");
        plan->results.push_back(stem + ".mpa");
        plan->written.push_back(stem + ".m2v");
        plan->written.push_back(stem + ".mpa");
    } else {
        plan->results.push_back(output);
    }
    plan->written.push_back(output);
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
        if (plan.format == 1) {
            AddSideFiles(name, false, &plan);
        } else {
            plan.results.push_back(name);
            plan.written.push_back(name);
        }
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
        const std::string name = MakeDiscOutputName(folder, source, clip, clips, clip > 1, vcd.CDType,
                                                    vcd.IsSplitSize, counter, exists);
        plan.runs.push_back({range.start, range.end, name});
        AddSideFiles(name, plan.dvd, &plan);
    }
    return plan;
}

JobPlan NameBook::Reserve(const ConverterSettings& settings, const std::string& source, double duration)
{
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
        auto it = m_taken.find(path);
        if (it != m_taken.end()) m_taken.erase(it);
    }
}

}  // namespace batch
