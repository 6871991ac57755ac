// Disc jobs (output format 2): MPEG jobs on the MPEG encoder with a disc target type, split
// into clips when the user chose to split the output every so many MBytes. A split entry
// stays converting from its first clip to its last; between clips the encoder is stopped, the
// intermediate files are cleaned up and the next clip is started, all inside the Complete
// handling. These are the disc row's own steps of the job table.
#include "encoders/PswrightObj.h"
#include "settings/ConverterSettings.h"
#include "settings/DiscPanel.h"
#include "workbench/ConversionDriver.h"
#include "workbench/ConverterWindow.h"
#include "workbench/DiscClips.h"

ClipRange CConversionDriver::FirstDiscClipRange(CConversionDriver& driver, SourceItem& entry)
{
    const int targetType = driver.m_win.GetDiscPanel().GetTargetType();
    entry.nCurrentClip = 1;
    const bool splitting = theSettings.Vcd.IsSplitSize == 1;
    const int splitSize = SplitSizeOf(targetType, theSettings.Vcd.SplitSizeVCD, theSettings.Vcd.SplitSizeDVD);
    const double k = SecondsPerMByte(targetType);
    entry.nClipCount = DiscClipCount(entry.dDuration, splitting, splitSize, k);
    return DiscClipRange(1, entry.nClipCount, entry.dDuration, splitSize, k);
}

bool CConversionDriver::StartNextDiscClip(CConversionDriver& driver, int index)
{
    IConverterWindow& window = driver.m_win;
    SourceItem& entry = window.GetSourceItems()[static_cast<size_t>(index)];
    if (theSettings.Vcd.IsSplitSize != 1 || entry.nCurrentClip >= entry.nClipCount) return false;

    CPswrightObj& mpeg = window.GetPswright();
    const int targetType = window.GetDiscPanel().GetTargetType();
    entry.nCurrentClip += 1;
    mpeg.SetSourceFile(entry.strSourcePath);
    const std::string name = driver.MakeDiscOutputName(entry, true);
    entry.jobOutputs.push_back(name);
    mpeg.SetOutputFile(name);
    window.GetDiscPanel().SetupDiscJob(mpeg);
    const int splitSize = SplitSizeOf(targetType, theSettings.Vcd.SplitSizeVCD, theSettings.Vcd.SplitSizeDVD);
    const ClipRange range =
        DiscClipRange(entry.nCurrentClip, entry.nClipCount, entry.dDuration, splitSize, SecondsPerMByte(targetType));
    driver.SetJobTimeRange(range.start, range.end);
    driver.ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
    // The entry stays converting; its icon does not change between clips.
    driver.StartJob(index, false, [&mpeg] { mpeg.StartConversion(); });
    return true;
}
