/*
 * Turns one progress tick into the numbers and texts of the display. The entries are first reduced
 * to finished and total source seconds, from which percent and the list's time left follow; the
 * current job's speed comes from its own position and clock. The texts are formatted last from
 * those numbers, and nothing is kept between calls.
 */
#include "workbench/ListProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "workbench/ProgressText.h"

namespace {

// A speed is shown once the job has run this long: the first moments measure start-up.
constexpr double kMinMeasuredSeconds = 0.5;

std::string Clock(double seconds)
{
    return FormatElapsedTime(static_cast<int>(std::lround(std::max(0.0, seconds))));
}

}  // namespace

ListProgressDisplay MakeListProgress(const ListProgressInput& in, const std::string& appTitle)
{
    ListProgressDisplay out;
    // A total of 0 forces the position to 0 as well, which leaves speed, fps and jobLeft at their
    // unknown values.
    const double position = std::clamp(in.position, 0.0, in.total > 0 ? in.total : 0.0);
    const double jobFraction = in.total > 0.0001 ? position / in.total : 0.0;

    double all = 0, done = 0;
    int finished = 0;
    bool anyCurrent = false;
    for (const ListProgressEntry& e : in.entries) {
        const double duration = std::max(0.0, e.duration);
        all += duration;
        if (e.finished) {
            done += duration;
            ++finished;
        } else if (e.current) {
            anyCurrent = true;
            // A split disc job: the clips before this one, then this clip's share.
            const int count = std::max(1, e.clipCount);
            const int clip = std::clamp(e.clip, 1, count);
            // Clip 2 of 4 at half its length counts (1 + 0.5) / 4 = 0.375 of the entry's duration.
            done += duration * ((clip - 1) + jobFraction) / count;
        }
    }
    out.fileCount = static_cast<int>(in.entries.size());
    // With two entries finished and a third current this gives 3; between jobs, with none current,
    // it stays at 2.
    out.fileNumber = std::min(out.fileCount, finished + (anyCurrent ? 1 : 0));
    out.percent = all > 0 ? std::clamp(100.0 * done / all, 0.0, 100.0) : 0.0;

    if (in.jobElapsed >= kMinMeasuredSeconds && position > 0) {
        out.speed = position / in.jobElapsed;
        if (in.frameRate > 0) out.fps = out.speed * in.frameRate;
        if (in.total > 0.0001) out.jobLeft = (in.total - position) / out.speed;
    }
    // The list's rate so far, start-up of each job included, carries the rest.
    if (in.runElapsed >= kMinMeasuredSeconds && done > 0) out.listLeft = (all - done) * in.runElapsed / done;

    CNumberLocaleScope c;
    char text[160];
    if (out.speed > 0) {
        std::string speed;
        if (out.fps > 0) {
            std::snprintf(text, sizeof text, "%.1f fps, ", out.fps);
            speed = text;
        }
        std::snprintf(text, sizeof text, "%.1fx real time", out.speed);
        speed += text;
        // Zero seconds left is still shown; only the initial -1 means unknown.
        if (out.jobLeft >= 0) speed += ", " + Clock(out.jobLeft) + " left";
        out.speedText = speed;
    }
    std::snprintf(text, sizeof text, "File %d of %d  %.1f%%  %s elapsed", out.fileNumber, out.fileCount, out.percent,
                  Clock(in.runElapsed).c_str());
    out.listCaption = text;
    if (out.listLeft >= 0) out.listCaption += ", about " + Clock(out.listLeft) + " left";
    // The cast drops the fraction, so at 99.6 the title reads 99% while the caption shows 99.6%.
    std::snprintf(text, sizeof text, "%d%% - ", static_cast<int>(out.percent));
    out.title = text + appTitle;
    return out;
}
