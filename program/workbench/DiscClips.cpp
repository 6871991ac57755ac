#include "workbench/DiscClips.h"

bool IsDvdTarget(int targetType)
{
    return targetType == 6 || targetType == 7;
}

bool IsMultiplexedTarget(int targetType)
{
    return targetType == 1 || targetType == 2 || targetType == 4 || targetType == 5;
}

double SecondsPerMByte(int targetType)
{
    if (targetType == 4 || targetType == 5) return 3.079;
    if (IsDvdTarget(targetType)) return 1.25;
    return 6.006;
}

int SplitSizeOf(int targetType, int splitSizeVCD, int splitSizeDVD)
{
    return IsDvdTarget(targetType) ? splitSizeDVD : splitSizeVCD;
}

int DiscClipCount(double duration, bool splitting, int splitSize, double secondsPerMByte)
{
    if (!splitting || splitSize < 1) return 1;
    int count = static_cast<int>(duration / secondsPerMByte / splitSize + 1);
    // A clip that would start at the duration holds nothing: an exact multiple of the clip
    // length needs no extra clip. Compared on the products the ranges use, less rounding.
    constexpr double kRounding = 1e-6;
    while (count > 1 && ((count - 1) * splitSize) * secondsPerMByte >= duration - kRounding) --count;
    return count;
}

ClipRange DiscClipRange(int clip, int clipCount, double duration, int splitSize, double secondsPerMByte)
{
    if (clipCount == 1) return {0, duration};
    ClipRange range;
    range.start = ((clip - 1) * splitSize) * secondsPerMByte;
    range.end = (clip * splitSize) * secondsPerMByte;
    if (range.end > duration) range.end = duration;
    return range;
}
