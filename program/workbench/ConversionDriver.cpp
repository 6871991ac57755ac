#include "workbench/ConversionDriver.h"

#include <cstdio>

#include "settings/ConverterSettings.h"
#include "ui/dispatch_call.h"
#include "ui/filedialog.h"
#include "ui/inputguard.h"
#include "ui/msgbox.h"
#include "workbench/ConverterDlg.h"
#include "workbench/ListProgress.h"
#include "workbench/OutputNaming.h"
#include "workbench/ProgressText.h"
#include "workbench/RunEnd.h"
#include "workbench/SourceList.h"

namespace {

constexpr int kFormatRadios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};

}  // namespace

int CConversionDriver::FirstEntryWithStatus(int status) const
{
    for (size_t i = 0; i < m_dlg.m_SourceList.size(); ++i)
        if (m_dlg.m_SourceList[i].nStatus == status) return static_cast<int>(i);
    return -1;
}

void CConversionDriver::MarkEntry(int index, int status)
{
    m_dlg.m_SourceList[static_cast<size_t>(index)].nStatus = status;
    m_list.SetItemStatus(index, status);
}

void CConversionDriver::StartJob(int index, bool markConverting, const std::function<void()>& start)
{
    m_nStartingEntry = index;
    m_bStartFailed = false;
    m_bCompleteDuringStart = false;
    try {
        start();
    } catch (const CDispatchException&) {
        // The encoder refused the job; whatever it reports about it afterwards finds the
        // entry failed, and its Complete moves the run on.
        m_bStartFailed = true;
    }
    m_nStartingEntry = -1;
    if (m_bStartFailed)
        MarkEntry(index, kStatusFailed);
    else if (markConverting)
        MarkEntry(index, kStatusConverting);
    // The entry being converted stays in sight.
    m_dlg.m_VideoList.EnsureVisible(index, FALSE);
    if (m_bCompleteDuringStart) {
        m_bCompleteDuringStart = false;
        OnComplete(theSettings.Main.OutputFormat);
    }
}

std::string CConversionDriver::MakeOutputName(const std::string& sourcePath) const
{
    return ::MakeOutputName(m_dlg.m_strOutputPath, sourcePath, m_dlg.m_nFormatIndex, theSettings.Mpeg.MPEGType);
}

std::string CConversionDriver::MakeDiscOutputName(const SourceItem& entry, bool laterClip) const
{
    return ::MakeDiscOutputName(m_dlg.m_strOutputPath, entry.strSourcePath, entry.nCurrentClip, entry.nClipCount,
                                laterClip, theSettings.Vcd.CDType, theSettings.Vcd.IsSplitSize, DiscNameCounter());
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
    // A stopped job is converted again, from its start, by the next run.
    MarkEntry(current, kStatusWaiting);
    StopEncoder(m_dlg.m_nFormatIndex);
    CleanUpElementaryStreams();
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
        const std::string name = MakeOutputName(entry.strSourcePath);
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
        m_dlg.m_bStopRequested = 0;
        SetConvertingState(false);
        return;
    }
    CPswrightObj& mpeg = m_dlg.m_PswrightObj;
    for (size_t n = 0; n < m_dlg.m_SourceList.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = m_dlg.m_SourceList[n];
        if (entry.nStatus == kStatusConverting) {
            // The encoder closes the finished job before its files are touched.
            mpeg.StopConversion();
            CleanUpElementaryStreams();
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;

        mpeg.SetMultiplex(TRUE);
        mpeg.SetAlternateMode(FALSE);
        mpeg.SetSourceFile(entry.strSourcePath);
        m_dlg.m_MpegPanel.SetupMpegJob(mpeg);
        const std::string name = MakeOutputName(entry.strSourcePath);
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
        m_dlg.m_bStopRequested = 0;
        SetConvertingState(false);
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
        const std::string name = MakeOutputName(entry.strSourcePath);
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
    theSettings.Save();
    // A box the user has open (a refusal, "Are you sure?") keeps its answer: the end-of-run
    // dialog waits until it is closed instead of opening inside its loop.
    CConverterDlg* dlg = &m_dlg;
    const std::string folder = m_dlg.m_strOutputPath;
    AfxRunWhenNoModalDialog(dlg, [dlg, folder] { ShowRunEnd(dlg, folder); });
}

void CConversionDriver::CleanUpElementaryStreams()
{
    const bool dvd = theSettings.Vcd.CDType == 2 && theSettings.Main.OutputFormat == 2;
    const ElementaryStreamCleanUp result = ::CleanUpElementaryStreams(m_dlg.m_PswrightObj.GetOutputFile(), dvd);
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
        m_dlg.m_bStopRequested = 0;
        SetConvertingState(false);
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

void CConversionDriver::OnEncoderError()
{
    if (m_nStartingEntry != -1) {
        // Raised from inside StartConversion: the job being started has failed.
        m_bStartFailed = true;
        return;
    }
    const int current = FirstEntryWithStatus(kStatusConverting);
    if (current == -1) return;
    MarkEntry(current, kStatusFailed);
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
