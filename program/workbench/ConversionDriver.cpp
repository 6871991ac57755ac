#include "workbench/ConversionDriver.h"

#include <cstdio>
#include <optional>

#include "settings/ConverterSettings.h"
#include "ui/dispatch_call.h"
#include "ui/filedialog.h"
#include "ui/inputguard.h"
#include "ui/msgbox.h"
#include "win/files.h"
#include "workbench/ConverterDlg.h"
#include "workbench/ListProgress.h"
#include "workbench/OutputNaming.h"
#include "workbench/ProgressText.h"
#include "workbench/RunEnd.h"
#include "workbench/SourceList.h"

namespace {

constexpr int kFormatRadios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};

// The encoder of `format`'s position in its current job, in seconds from the job's start.
double EncoderProgress(CConverterDlg& dlg, int format)
{
    switch (format) {
        case 0:
            return dlg.m_RiffwrightObj.GetProgress();
        case 1:
        case 2:
            return dlg.m_PswrightObj.GetProgress();
        case 3:
            return dlg.m_AsfwrightObj.GetProgress();
        default:
            return 0;
    }
}

}  // namespace

int CConversionDriver::FirstEntryWithStatus(int status) const
{
    for (size_t i = 0; i < m_dlg.m_SourceList.size(); ++i)
        if (m_dlg.m_SourceList[i].nStatus == status) return static_cast<int>(i);
    return -1;
}

void CConversionDriver::MarkEntry(int index, int status)
{
    SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(index)];
    entry.nStatus = status;
    switch (status) {
        case kStatusConverting:
            entry.strNote.clear();  // an earlier failure or stop no longer applies
            break;
        case kStatusDone:
            // The whole result has taken the place of what a stopped job left.
            entry.strNote.clear();
            entry.stoppedFiles.clear();
            ++m_nConverted;
            break;
        case kStatusFailed:
            ++m_nFailed;
            break;
        default:
            break;
    }
    m_list.SetItemStatus(index, status);
}

void CConversionDriver::FailEntry(int index, const std::string& reason)
{
    m_dlg.m_SourceList[static_cast<size_t>(index)].strNote = reason;
    MarkEntry(index, kStatusFailed);
}

std::string CConversionDriver::StartFailureReason(const SourceItem& entry, const std::string& refusal)
{
    PswrightProbe probe;
    try {
        m_dlg.m_PswrightObj.ProbeSourceFile(entry.strSourcePath, probe);
    } catch (const CDispatchException&) {
        probe.ok = FALSE;
    }
    if (!probe.ok || probe.duration <= 0) return kTextSourceUnreadable;
    return refusal.empty() ? kTextStartRefused : refusal;
}

void CConversionDriver::StartJob(int index, bool markConverting, const std::function<void()>& start)
{
    m_nStartingEntry = index;
    m_bStartFailed = false;
    m_bCompleteDuringStart = false;
    m_strStartError.clear();
    m_nRefusedEntry = -1;
    std::string refusal;
    try {
        start();
    } catch (const CDispatchException& e) {
        // The encoder refused the job; whatever it reports about it afterwards finds the
        // entry failed, and its Complete moves the run on.
        m_bStartFailed = true;
        refusal = e.m_strDescription;
    }
    m_nStartingEntry = -1;
    if (m_bStartFailed) {
        const SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(index)];
        FailEntry(index, !m_strStartError.empty() ? m_strStartError : StartFailureReason(entry, refusal));
        // An encoder may post its Error for a refused start: it then replaces this guess.
        if (m_strStartError.empty()) m_nRefusedEntry = index;
    } else if (markConverting) {
        MarkEntry(index, kStatusConverting);
    }
    // The entry being converted stays in sight.
    m_dlg.m_VideoList.EnsureVisible(index, FALSE);
    if (m_bCompleteDuringStart) {
        m_bCompleteDuringStart = false;
        OnComplete(theSettings.Main.OutputFormat);
    }
}

PathExistsFn CConversionDriver::ExistsForEntry(const SourceItem& entry) const
{
    return [&entry](const std::string& path) {
        for (const OwnFile& own : entry.stoppedFiles)
            if (IsUnchangedOwnFile(own, path)) return false;
        return PathExists(path);
    };
}

std::string CConversionDriver::MakeOutputName(const SourceItem& entry) const
{
    return ::MakeOutputName(m_dlg.m_strOutputPath, entry.strSourcePath, m_dlg.m_nFormatIndex, theSettings.Mpeg.MPEGType,
                            ExistsForEntry(entry));
}

std::string CConversionDriver::MakeDiscOutputName(const SourceItem& entry, bool laterClip) const
{
    return ::MakeDiscOutputName(m_dlg.m_strOutputPath, entry.strSourcePath, entry.nCurrentClip, entry.nClipCount,
                                laterClip, theSettings.Vcd.CDType, theSettings.Vcd.IsSplitSize, DiscNameCounter(),
                                ExistsForEntry(entry));
}

// --- commands -----------------------------------------------------------------------------------

void CConversionDriver::Convert()
{
    if (m_dlg.m_bConverting) {
        AfxMessageBox(kMsgBusy);
        return;
    }
    m_dlg.UpdateData(TRUE);
    // Only an edited param.ini holds another number; no encoder serves it.
    const int format = theSettings.Main.OutputFormat;
    if (format < 0 || format > 3) {
        AfxMessageBox(kMsgNoFormat);
        return;
    }
    // A value still being typed into the panel counts from here; a refused one (told, and
    // put back) stops the start, so the user sees what the run would use.
    if ((format == 1 && !m_dlg.m_MpegPanel.CommitTypedValues()) ||
        (format == 2 && !m_dlg.m_DiscPanel.CommitTypedValues()))
        return;
    if (!FolderExists(m_dlg.m_strOutputPath) && !CreateFolderPath(m_dlg.m_strOutputPath)) {
        AfxMessageBox(kMsgFolderFailed);
        return;
    }
    if (FirstEntryWithStatus(kStatusWaiting) == -1) {
        AfxMessageBox(kMsgNothingToConvert);
        return;
    }

    CWaitCursor wait;
    m_strCleanUpFailure.clear();
    m_nConverted = 0;
    m_nFailed = 0;
    m_nStoppedEntry = -1;
    m_nRefusedEntry = -1;
    m_inRun.clear();
    for (const SourceItem& entry : m_dlg.m_SourceList) m_inRun.push_back(entry.nStatus == kStatusWaiting);
    m_runStart = std::chrono::steady_clock::now();
    m_bRunActive = true;
    // The first job starts before the window takes the running look.
    switch (format) {
        case 0:
            StartNextAviJob();
            break;
        case 1:
            StartNextMpegJob();
            break;
        case 2:
            StartNextDiscJob();
            break;
        case 3:
            StartNextWmvJob();
            break;
    }
    // (A first job that failed at once may already have ended a one-entry run.)
    if (m_bRunActive) SetConvertingState(true);
}

void CConversionDriver::Stop()
{
    if (AfxMessageBox(kMsgAreYouSure, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;

    if (m_bNextAviJobPending) {
        // The AVI job has already completed and no further Complete will come: the entry is
        // done, and the run ends here instead of starting the next job.
        m_dlg.KillTimer(kNextAviJobTimer);
        m_bNextAviJobPending = false;
        const int finished = FirstEntryWithStatus(kStatusConverting);
        if (finished != -1) MarkEntry(finished, kStatusDone);
        SetConvertingState(false);
        return;
    }

    const int current = FirstEntryWithStatus(kStatusConverting);
    if (current == -1) {
        // No job runs (the last one failed to start), so no Complete will end the stop: the
        // run ends here.
        SetConvertingState(false);
        return;
    }
    m_dlg.m_bStopRequested = 1;
    m_nStoppedEntry = current;
    m_dStoppedAt = m_dJobStart + EncoderProgress(m_dlg, m_dlg.m_nFormatIndex);
    // A stopped job is converted again, from its start, by the next run.
    MarkEntry(current, kStatusWaiting);
    StopEncoder(m_dlg.m_nFormatIndex);
    CleanUpElementaryStreams(&m_dlg.m_SourceList[static_cast<size_t>(current)]);
    RecordStoppedJob();
}

void CConversionDriver::RecordStoppedJob()
{
    if (m_nStoppedEntry < 0 || m_nStoppedEntry >= static_cast<int>(m_dlg.m_SourceList.size())) return;
    SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(m_nStoppedEntry)];
    const int format = theSettings.Main.OutputFormat;

    // What this job wrote, plus whatever an earlier stop left that is still untouched.
    std::vector<OwnFile> kept;
    std::string names;
    for (const std::string& output : entry.jobOutputs) {
        for (const std::string& file : JobResultNames(output, format, theSettings.Vcd.CDType)) {
            std::optional<OwnFile> own = RecordOwnFile(file);
            if (!own) continue;
            names += (names.empty() ? "" : ", ") + FileNameOf(file);
            kept.push_back(std::move(*own));
        }
    }
    const size_t ofThisJob = kept.size();
    for (const OwnFile& earlier : entry.stoppedFiles) {
        bool rewritten = false;
        for (size_t i = 0; i < ofThisJob; ++i) rewritten = rewritten || kept[i].path == earlier.path;
        if (!rewritten && IsUnchangedOwnFile(earlier, earlier.path)) kept.push_back(earlier);
    }
    entry.stoppedFiles = std::move(kept);

    std::string note = "Stopped at " + FormatDuration(m_dStoppedAt) + " of " + FormatDuration(entry.dDuration);
    if (format == 2 && entry.nClipCount > 1) {
        char clip[40];
        std::snprintf(clip, sizeof clip, " (clip %d/%d)", entry.nCurrentClip, entry.nClipCount);
        note += clip;
    }
    if (ofThisJob == 0)
        note += "; nothing was written.";
    else
        note += (ofThisJob == 1 ? "; its partial file was kept: " : "; the files it wrote so far were kept: ") + names;
    entry.strNote = note;
    m_list.SetItemStatus(m_nStoppedEntry, entry.nStatus);
}

void CConversionDriver::EndStoppedRun()
{
    m_dlg.m_bStopRequested = 0;
    // The encoder has finished with its files by now. The MPEG encoder may have given its
    // elementary streams their names only after the clean-up at the Stop: clean up again.
    const int format = theSettings.Main.OutputFormat;
    if ((format == 1 || format == 2) && m_nStoppedEntry >= 0 &&
        m_nStoppedEntry < static_cast<int>(m_dlg.m_SourceList.size()))
        CleanUpElementaryStreams(&m_dlg.m_SourceList[static_cast<size_t>(m_nStoppedEntry)]);
    RecordStoppedJob();
    m_nStoppedEntry = -1;
    SetConvertingState(false);
}

void CConversionDriver::StopEncoder(int format)
{
    switch (format) {
        case 0:
            m_dlg.m_RiffwrightObj.StopConversion();
            break;
        case 1:
        case 2:
            m_dlg.m_PswrightObj.StopConversion();
            break;
        case 3:
            m_dlg.m_AsfwrightObj.StopConversion();
            break;
        default:
            break;
    }
}

// --- look ---------------------------------------------------------------------------------------

void CConversionDriver::SetConvertingState(bool on)
{
    m_dlg.m_bConverting = on ? 1 : 0;
    if (!on) m_bRunActive = false;
    if (on)
        m_dlg.SetTimer(kProgressTimer, kProgressPeriodMs);
    else
        m_dlg.KillTimer(kProgressTimer);
    m_dlg.m_Progress.SetPos(0);
    m_dlg.m_Progress.SetWindowText("");
    m_dlg.m_ListProgress.SetPos(0);
    m_dlg.m_ListProgress.SetWindowText("");
    m_dlg.SetDlgItemText(IDC_JOBSPEED, "");
    if (on) {
        m_strTitle = m_dlg.GetWindowText();
    } else if (!m_strTitle.empty()) {
        m_dlg.SetWindowText(m_strTitle);
        m_strTitle.clear();
    }

    std::string status = on ? kTextConverting : kTextStopped;
    if (!on && !m_strCleanUpFailure.empty()) status += " - " + m_strCleanUpFailure;
    m_bStatusShowsNote = false;
    m_dlg.SetDlgItemText(IDC_STATUSTEXT, status);
    if (CWnd* label = m_dlg.GetDlgItem(IDC_STATUSTEXT)) label->SetToolTipText(on ? "" : m_strCleanUpFailure);

    if (CWnd* stop = m_dlg.GetDlgItem(IDC_STOP)) stop->EnableWindow(on);
    if (!on) {
        // Clicks and keys made during the run and not yet handled were meant for the running
        // look: they must not act on the idle window.
        AfxDiscardEarlierInput(&m_dlg);
        m_dlg.SetDlgItemText(IDC_CURRENTFILE, "");
        m_dlg.SetDlgItemText(IDC_CLIPCOUNTER, "");
        m_dlg.SetDlgItemText(IDC_ELAPSED, "");
    }
    for (int i = 0; i < 4; ++i) {
        if (CWnd* radio = m_dlg.GetDlgItem(kFormatRadios[i])) radio->EnableWindow(!on);
        if (CDialog* panel = m_dlg.GetPanel(i)) panel->EnableWindow(!on);
    }
    if (!on) ShowSelectedEntryNote();
}

void CConversionDriver::ShowSelectedEntryNote()
{
    if (m_dlg.m_bConverting) return;
    const int selected = m_dlg.m_nSelectedIndex;
    const SourceItem* entry = selected >= 0 && selected < static_cast<int>(m_dlg.m_SourceList.size())
                                  ? &m_dlg.m_SourceList[static_cast<size_t>(selected)]
                                  : nullptr;
    CWnd* label = m_dlg.GetDlgItem(IDC_STATUSTEXT);
    if (!label) return;
    if (entry && !entry->strNote.empty()) {
        if (!m_bStatusShowsNote) m_strStatusBeforeNote = label->GetWindowText();
        m_bStatusShowsNote = true;
        label->SetWindowText(entry->strNote);
        label->SetToolTipText(entry->strNote);  // the line may be too short for all of it
    } else if (m_bStatusShowsNote) {
        m_bStatusShowsNote = false;
        label->SetWindowText(m_strStatusBeforeNote);
        label->SetToolTipText(m_strCleanUpFailure);
    }
}

void CConversionDriver::ShowJobInfo(const std::string& outputName, int clip, int clipCount)
{
    const size_t slash = outputName.rfind('/');
    m_dlg.SetDlgItemText(IDC_CURRENTFILE, slash == std::string::npos ? outputName : outputName.substr(slash + 1));
    std::string counter;
    if (theSettings.Main.OutputFormat == 2 && clipCount != 1) {
        char text[32];
        std::snprintf(text, sizeof text, "Clip[%d/%d]", clip, clipCount);
        counter = text;
    }
    m_dlg.SetDlgItemText(IDC_CLIPCOUNTER, counter);
}

void CConversionDriver::SetJobTimeRange(double start, double end)
{
    m_dJobStart = start;
    switch (m_dlg.m_nFormatIndex) {
        case 0:
            m_dlg.m_RiffwrightObj.SetStartTime(start);
            m_dlg.m_RiffwrightObj.SetEndTime(end);
            break;
        case 1:
        case 2:
            m_dlg.m_PswrightObj.SetStartTime(start);
            m_dlg.m_PswrightObj.SetEndTime(end);
            break;
        case 3:
            m_dlg.m_AsfwrightObj.SetStartTime(start);
            m_dlg.m_AsfwrightObj.SetEndTime(end);
            break;
        default:
            break;
    }
}

// --- the walks ----------------------------------------------------------------------------------

void CConversionDriver::StartNextAviJob()
{
    for (size_t n = 0; n < m_dlg.m_SourceList.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = m_dlg.m_SourceList[n];
        if (entry.nStatus == kStatusConverting) {
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;

        CRiffwrightObj& avi = m_dlg.m_RiffwrightObj;
        avi.SetSourceFile(entry.strSourcePath);
        m_dlg.m_AviPanel.SetupAviJob(avi);
        SetJobTimeRange(0, entry.dDuration);
        const std::string name = MakeOutputName(entry);
        entry.jobOutputs = {name};
        avi.SetOutputFile(name);
        ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
        StartJob(i, true, [&avi] { avi.StartConversion(); });
        return;
    }
    FinishRun();
}

void CConversionDriver::StartNextMpegJob()
{
    if (m_dlg.m_bStopRequested) {
        EndStoppedRun();
        return;
    }
    CPswrightObj& mpeg = m_dlg.m_PswrightObj;
    for (size_t n = 0; n < m_dlg.m_SourceList.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = m_dlg.m_SourceList[n];
        if (entry.nStatus == kStatusConverting) {
            // The encoder closes the finished job before its files are touched.
            mpeg.StopConversion();
            CleanUpElementaryStreams(&entry);
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;

        mpeg.SetMultiplex(TRUE);
        mpeg.SetAlternateMode(FALSE);
        mpeg.SetSourceFile(entry.strSourcePath);
        m_dlg.m_MpegPanel.SetupMpegJob(mpeg);
        const std::string name = MakeOutputName(entry);
        entry.jobOutputs = {name};
        mpeg.SetOutputFile(name);
        SetJobTimeRange(0, entry.dDuration);
        ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
        StartJob(i, true, [&mpeg] { mpeg.StartConversion(); });  // its result is of no use
        return;
    }
    FinishRun();
}

void CConversionDriver::StartNextWmvJob()
{
    if (m_dlg.m_bStopRequested) {
        EndStoppedRun();
        return;
    }
    CAsfwrightObj& wmv = m_dlg.m_AsfwrightObj;
    for (size_t n = 0; n < m_dlg.m_SourceList.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = m_dlg.m_SourceList[n];
        if (entry.nStatus == kStatusConverting) {
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;

        wmv.SetSourceFile(entry.strSourcePath);
        m_dlg.m_WmvPanel.SetupWmvJob(wmv);
        SetJobTimeRange(0, entry.dDuration);
        const std::string name = MakeOutputName(entry);
        entry.jobOutputs = {name};
        wmv.SetOutputFile(name);
        ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
        StartJob(i, true, [&wmv] { wmv.StartConversion(); });
        return;
    }
    FinishRun();
}

void CConversionDriver::FinishRun()
{
    SetConvertingState(false);
    // The run went through the list: it was not stopped.
    std::string status = kTextCompleted;
    if (!m_strCleanUpFailure.empty()) status += " - " + m_strCleanUpFailure;
    m_dlg.SetDlgItemText(IDC_STATUSTEXT, status);
    // A selected entry's note still takes the line, over the run's own status.
    m_bStatusShowsNote = false;
    ShowSelectedEntryNote();
    theSettings.Save();
    // A box the user has open (a refusal, "Are you sure?") keeps its answer: the end-of-run
    // dialog waits until it is closed instead of opening inside its loop.
    CConverterDlg* dlg = &m_dlg;
    const std::string folder = m_dlg.m_strOutputPath;
    const int converted = m_nConverted, failed = m_nFailed;
    AfxRunWhenNoModalDialog(dlg, [dlg, folder, converted, failed] { ShowRunEnd(dlg, folder, converted, failed); });
}

void CConversionDriver::CleanUpElementaryStreams(const SourceItem* entry)
{
    const bool dvd = theSettings.Vcd.CDType == 2 && theSettings.Main.OutputFormat == 2;
    PathExistsFn ownResult;
    if (entry)
        ownResult = [entry](const std::string& path) {
            for (const OwnFile& own : entry->stoppedFiles)
                if (IsUnchangedOwnFile(own, path)) return true;
            return false;
        };
    const ElementaryStreamCleanUp result =
        ::CleanUpElementaryStreams(m_dlg.m_PswrightObj.GetOutputFile(), dvd, ownResult);
    if (result.failure.empty()) return;
    // Both files stay; the user learns which result did not take its final name.
    if (!m_strCleanUpFailure.empty()) m_strCleanUpFailure += "; ";
    m_strCleanUpFailure += result.failure;
    m_dlg.SetDlgItemText(IDC_STATUSTEXT, result.failure);
}

// --- events and timers --------------------------------------------------------------------------

void CConversionDriver::OnComplete(int format)
{
    switch (format) {
        case 0:
            OnCompleteRiffwright();
            break;
        case 1:
        case 2:
            OnCompletePswright();
            break;
        case 3:
            OnCompleteAsfwright();
            break;
        default:
            break;
    }
}

void CConversionDriver::OnCompleteRiffwright()
{
    if (!m_bRunActive) return;
    if (m_nStartingEntry != -1) {
        m_bCompleteDuringStart = true;
        return;
    }
    if (m_dlg.m_bStopRequested) {
        EndStoppedRun();
        return;
    }
    m_bNextAviJobPending = true;
    m_dlg.SetTimer(kNextAviJobTimer, kNextAviJobDelayMs);
}

void CConversionDriver::OnCompletePswright()
{
    if (!m_bRunActive) return;
    if (m_nStartingEntry != -1) {
        m_bCompleteDuringStart = true;
        return;
    }
    switch (theSettings.Main.OutputFormat) {
        case 1:
            StartNextMpegJob();
            break;
        case 2:
            StartNextDiscJob();
            break;
        default:
            break;
    }
}

void CConversionDriver::OnStatusMessagePswright(const std::string& text)
{
    m_dlg.SetDlgItemText(IDC_STATUSTEXT, text);
}

void CConversionDriver::OnCompleteAsfwright()
{
    if (!m_bRunActive) return;
    if (m_nStartingEntry != -1) {
        m_bCompleteDuringStart = true;
        return;
    }
    StartNextWmvJob();
}

void CConversionDriver::OnEncoderError(LONG number, const std::string& text)
{
    std::string reason = text;
    if (reason.empty()) {
        char code[48];
        std::snprintf(code, sizeof code, "The encoder failed (error 0x%08X).", static_cast<unsigned>(number));
        reason = code;
    }
    if (m_nStartingEntry != -1) {
        // Raised from inside StartConversion: the job being started has failed.
        m_bStartFailed = true;
        if (m_strStartError.empty()) m_strStartError = reason;
        return;
    }
    const int current = FirstEntryWithStatus(kStatusConverting);
    if (current == -1) {
        // The posted Error of a start that was refused: its text is the better reason.
        const int refused = m_nRefusedEntry;
        m_nRefusedEntry = -1;
        if (refused < 0 || refused >= static_cast<int>(m_dlg.m_SourceList.size())) return;
        SourceItem& entry = m_dlg.m_SourceList[static_cast<size_t>(refused)];
        if (entry.nStatus != kStatusFailed) return;
        entry.strNote = reason;
        m_list.SetItemStatus(refused, kStatusFailed);
        ShowSelectedEntryNote();
        return;
    }
    FailEntry(current, reason);
    StopEncoder(theSettings.Main.OutputFormat);
}

bool CConversionDriver::OnTimer(UINT_PTR id)
{
    if (id == kProgressTimer) {
        ShowProgress();
        return true;
    }
    if (id == kNextAviJobTimer) {
        m_dlg.KillTimer(kNextAviJobTimer);
        m_bNextAviJobPending = false;
        StartNextAviJob();
        return true;
    }
    return false;
}

void CConversionDriver::ShowProgress()
{
    double position = 0, total = 0, elapsed = 0;
    switch (m_dlg.m_nFormatIndex) {
        case 0:
            position = m_dlg.m_RiffwrightObj.GetProgress();
            total = m_dlg.m_RiffwrightObj.GetDuration();
            elapsed = m_dlg.m_RiffwrightObj.GetTimeElapsed();
            break;
        case 1:
        case 2:
            position = m_dlg.m_PswrightObj.GetProgress();
            total = m_dlg.m_PswrightObj.GetDuration();
            elapsed = m_dlg.m_PswrightObj.GetTimeElapsed();
            break;
        case 3:
            position = m_dlg.m_AsfwrightObj.GetProgress();
            total = m_dlg.m_AsfwrightObj.GetDuration();
            elapsed = m_dlg.m_AsfwrightObj.GetTimeElapsed();
            break;
        default:
            return;
    }
    const ProgressDisplay display = MakeProgressDisplay(position, total, elapsed);
    if (display.setRange) m_dlg.m_Progress.SetRange32(0, display.rangeUpper);
    m_dlg.m_Progress.SetPos(display.position);
    m_dlg.SetDlgItemText(IDC_ELAPSED, display.elapsed);
    m_dlg.m_Progress.SetWindowText(display.caption);
    ShowListProgress(position, total, elapsed);
}

void CConversionDriver::ShowListProgress(double position, double total, double elapsed)
{
    ListProgressInput input;
    const int current = FirstEntryWithStatus(kStatusConverting);
    for (size_t i = 0; i < m_dlg.m_SourceList.size() && i < m_inRun.size(); ++i) {
        if (!m_inRun[i]) continue;
        const SourceItem& entry = m_dlg.m_SourceList[i];
        ListProgressEntry e;
        e.duration = entry.dDuration;
        e.finished = entry.nStatus == kStatusDone || entry.nStatus == kStatusFailed;
        e.current = static_cast<int>(i) == current;
        e.clip = entry.nCurrentClip;
        e.clipCount = entry.nClipCount;
        input.entries.push_back(e);
        if (e.current) input.frameRate = entry.dFrameRate;
    }
    input.position = position;
    input.total = total;
    input.jobElapsed = elapsed;
    input.runElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
    const ListProgressDisplay display = MakeListProgress(input, m_strTitle.empty() ? "Morvane" : m_strTitle);
    m_dlg.m_ListProgress.SetPos(static_cast<int>(display.percent * 100));
    m_dlg.m_ListProgress.SetWindowText(display.listCaption);
    m_dlg.SetDlgItemText(IDC_JOBSPEED, display.speedText);
    m_dlg.SetWindowText(display.title);
}
