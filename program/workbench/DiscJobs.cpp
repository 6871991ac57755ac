// Disc jobs (output format 2): MPEG jobs on the MPEG encoder with a disc target type, split
// into clips when the user chose to split the output every so many MBytes. A split entry
// stays converting from its first clip to its last; between clips the encoder is stopped, the
// intermediate files are cleaned up and the next clip is started, all inside the Complete
// handling.
#include "settings/ConverterSettings.h"
#include "workbench/ConversionDriver.h"
#include "workbench/ConverterDlg.h"
#include "workbench/DiscClips.h"

void CConversionDriver::StartNextDiscJob()
{
    if (m_dlg.m_bStopRequested) {
        EndStoppedRun();
        return;
    }
    const DiscSplitSettings split{theSettings.Vcd.IsSplitSize, theSettings.Vcd.SplitSizeVCD,
                                  theSettings.Vcd.SplitSizeDVD};
    for (size_t n = 0; n < m_dlg.m_SourceList.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = m_dlg.m_SourceList[n];
        if (entry.nStatus == kStatusConverting) {
            m_dlg.m_PswrightObj.StopConversion();
            CleanUpElementaryStreams(&entry);
            if (split.isSplitSize == 1 && entry.nCurrentClip < entry.nClipCount) {
                StartNextDiscClip(i, split);
                return;
            }
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;
        StartFirstDiscClip(i, split);
        return;
    }
    FinishRun();
}

void CConversionDriver::StartFirstDiscClip(int index, const DiscSplitSettings& split)
{
    SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(index)];
    CPswrightObj& mpeg = m_dlg.m_PswrightObj;
    const int targetType = m_dlg.m_DiscPanel.GetTargetType();

    mpeg.SetSourceFile(entry.strSourcePath);
    // Target type, multiplexing, and for a split DVD job its bitrates (a DVD job that is not
    // split keeps the encoder's own).
    m_dlg.m_DiscPanel.SetupDiscJob(mpeg);
    entry.nCurrentClip = 1;
    const bool splitting = split.isSplitSize == 1;
    const int splitSize = SplitSizeOf(targetType, split.splitSizeVCD, split.splitSizeDVD);
    const double k = SecondsPerMByte(targetType);
    const int clips = DiscClipCount(entry.dDuration, splitting, splitSize, k);
    const ClipRange range = DiscClipRange(1, clips, entry.dDuration, splitSize, k);
    SetJobTimeRange(range.start, range.end);
    entry.nClipCount = clips;

    const std::string name = MakeDiscOutputName(entry, false);
    entry.jobOutputs = {name};
    mpeg.SetOutputFile(name);
    ShowJobInfo(name, 1, clips);
    StartJob(index, true, [&mpeg] { mpeg.StartConversion(); });
}

void CConversionDriver::StartNextDiscClip(int index, const DiscSplitSettings& split)
{
    SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(index)];
    CPswrightObj& mpeg = m_dlg.m_PswrightObj;
    const int targetType = m_dlg.m_DiscPanel.GetTargetType();

    entry.nCurrentClip += 1;
    mpeg.SetSourceFile(entry.strSourcePath);
    const std::string name = MakeDiscOutputName(entry, true);
    entry.jobOutputs.push_back(name);
    mpeg.SetOutputFile(name);
    m_dlg.m_DiscPanel.SetupDiscJob(mpeg);
    const int splitSize = SplitSizeOf(targetType, split.splitSizeVCD, split.splitSizeDVD);
    const ClipRange range =
        DiscClipRange(entry.nCurrentClip, entry.nClipCount, entry.dDuration, splitSize, SecondsPerMByte(targetType));
    SetJobTimeRange(range.start, range.end);
    ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
    // The entry stays converting; its icon does not change between clips.
    StartJob(index, false, [&mpeg] { mpeg.StartConversion(); });
}
