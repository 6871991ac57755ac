/*
 * Turns the waiting entries of the source list into encoder jobs, one at a time in list order, and
 * keeps the window's status and progress in step. An entry's status is the cursor: StartNextJob
 * settles the entry marked converting and starts the next waiting one. What differs between the
 * four output formats sits in the kFamilies table. After the first job the encoder's events drive
 * the walk: a Complete moves it on, an Error fails the current entry and stops the encoder, whose
 * Complete then moves it on. Events raised while a job is still starting are held back in members
 * and settled by StartJob.
 */
#include "workbench/ConversionDriver.h"

#include <cstdio>
#include <optional>

#include "encoders/AsfwrightObj.h"
#include "encoders/PswrightObj.h"
#include "encoders/RiffwrightObj.h"
#include "resources/resource.h"
#include "settings/AviPanel.h"
#include "settings/ConverterSettings.h"
#include "settings/DiscPanel.h"
#include "settings/MpegPanel.h"
#include "settings/WmvPanel.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/dispatch_call.h"
#include "ui/filedialog.h"
#include "ui/inputguard.h"
#include "ui/msgbox.h"
#include "widgets/CaptionProgress.h"
#include "win/files.h"
#include "workbench/ConverterWindow.h"
#include "workbench/ListProgress.h"
#include "workbench/OutputNaming.h"
#include "workbench/ProgressText.h"
#include "workbench/RunEnd.h"

namespace {

// Indexed by output format, 0 to 3, in the same order as GetPanel and kFamilies;
// SetConvertingState uses one index for radio button and panel.
constexpr int kFormatRadios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};

}  // namespace

CDialog& CConversionDriver::MainWindow() const
{
    return m_win.GetMainWindow();
}

// Searches from the top and gives -1 when no entry matches. Asked for kStatusConverting, it tells
// whether a job runs and which entry it belongs to.
int CConversionDriver::FirstEntryWithStatus(int status) const
{
    const std::vector<SourceItem>& items = m_win.GetSourceItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].nStatus == status) return static_cast<int>(i);
    return -1;
}

// Sets the status, does the bookkeeping that goes with it, and tells the window last, when note
// and files are already up to date. Done and failed add to the run's counts at each call, so an
// entry must be marked so once per run.
void CConversionDriver::MarkEntry(int index, int status)
{
    SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(index)];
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
    m_win.SetItemStatus(index, status);
}

// The note is set first and survives, because MarkEntry leaves strNote alone for a failed entry.
void CConversionDriver::FailEntry(int index, const std::string& reason)
{
    m_win.GetSourceItems()[static_cast<size_t>(index)].strNote = reason;
    MarkEntry(index, kStatusFailed);
}

// Finds out why a start failed by probing the source with the MPEG encoder, whatever the output
// format. An unreadable source or one without length outranks the encoder's own words: a probe
// that succeeds with duration 0 still gives kTextSourceUnreadable, even when `refusal` holds text.
std::string CConversionDriver::StartFailureReason(const SourceItem& entry, const std::string& refusal)
{
    PswrightProbe probe;
    try {
        m_win.GetPswright().ProbeSourceFile(entry.strSourcePath, probe);
    } catch (const CDispatchException&) {
        probe.ok = FALSE;
    }
    if (!probe.ok || probe.duration <= 0) return kTextSourceUnreadable;
    return refusal.empty() ? kTextStartRefused : refusal;
}

// Runs `start` at once and settles the entry's status afterwards. While m_nStartingEntry is set,
// OnEncoderError and TakeComplete merely leave flags, so an event raised inside `start` cannot
// move the walk on before this entry has its status. A start fails by an exception or by an Error
// raised during it.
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
        const SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(index)];
        // Best reason first: the text of an Error raised during the start, then the probe's
        // finding, then the exception's description.
        FailEntry(index, !m_strStartError.empty() ? m_strStartError : StartFailureReason(entry, refusal));
        // An encoder may post its Error for a refused start: it then replaces this guess.
        if (m_strStartError.empty()) m_nRefusedEntry = index;
    } else if (markConverting) {
        MarkEntry(index, kStatusConverting);
    }
    // The entry being converted stays in sight.
    m_win.GetVideoList().EnsureVisible(index, FALSE);
    // The held-back Complete is replayed now that the status is settled: StartNextJob marks a
    // converting entry done and passes over a failed one. The replay may come back into StartJob
    // for the next entry and overwrite the members used above, so it has to stay the last step.
    if (m_bCompleteDuringStart) {
        m_bCompleteDuringStart = false;
        OnComplete(theSettings.Main.OutputFormat);
    }
}

// Makes an existence test that treats the untouched files of this entry's stopped job as absent,
// so that their names can be used again; a file changed since then counts as existing. The
// returned function refers to `entry` itself and must not outlive it or a reallocation of the
// source list.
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
    // The leading :: is needed: inside the class the plain name finds this member, not the free
    // function.
    return ::MakeOutputName(m_win.GetOutputPath(), entry.strSourcePath, m_win.GetFormatIndex(),
                            theSettings.Mpeg.MPEGType, ExistsForEntry(entry));
}

std::string CConversionDriver::MakeDiscOutputName(const SourceItem& entry, bool laterClip) const
{
    // Clip number and count are read from the entry at this moment, so they must already describe
    // the clip being named.
    return ::MakeDiscOutputName(m_win.GetOutputPath(), entry.strSourcePath, entry.nCurrentClip, entry.nClipCount,
                                laterClip, theSettings.Vcd.CDType, theSettings.Vcd.IsSplitSize, DiscNameCounter(),
                                ExistsForEntry(entry));
}

// --- commands -----------------------------------------------------------------------------------

void CConversionDriver::Convert()
{
    if (m_win.IsConverting()) {
        AfxMessageBox(kMsgBusy);
        return;
    }
    MainWindow().UpdateData(TRUE);
    // Only an edited param.ini holds another number; no encoder serves it.
    const int format = theSettings.Main.OutputFormat;
    // This check also keeps kFamilies[format] below within its four elements.
    if (format < 0 || format > 3) {
        AfxMessageBox(kMsgNoFormat);
        return;
    }
    // A value still being typed into the panel counts from here; a refused one (told, and
    // put back) stops the start, so the user sees what the run would use.
    if ((format == 1 && !m_win.GetMpegPanel().CommitTypedValues()) ||
        (format == 2 && !m_win.GetDiscPanel().CommitTypedValues()))
        return;
    // The folder is made before the list is looked at, so it can be created even when there turns
    // out to be nothing to convert.
    if (!FolderExists(m_win.GetOutputPath()) && !CreateFolderPath(m_win.GetOutputPath())) {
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
    // One flag per list row, taken before any status changes. With the statuses done, waiting,
    // waiting the flags are false, true, true, and ShowListProgress leaves the first row out of
    // this run's figures.
    for (const SourceItem& entry : m_win.GetSourceItems()) m_inRun.push_back(entry.nStatus == kStatusWaiting);
    m_runStart = std::chrono::steady_clock::now();
    // Must be set before the first start: TakeComplete drops a Complete while no run is active,
    // and a job that ends during its own start would then leave the run hanging.
    m_bRunActive = true;
    // The first job starts before the window takes the running look.
    StartNextJob(kFamilies[format]);
    // (A first job that failed at once may already have ended a one-entry run.)
    if (m_bRunActive) SetConvertingState(true);
}

void CConversionDriver::Stop()
{
    // The box handles messages while it is open, so the job may end or the next one begin before
    // the answer. For that reason the state is looked up after it.
    if (AfxMessageBox(kMsgAreYouSure, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;

    if (m_bNextAviJobPending) {
        // The AVI job has already completed and no further Complete will come: the entry is
        // done, and the run ends here instead of starting the next job.
        MainWindow().KillTimer(kNextAviJobTimer);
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
    // Request and stopped entry are set before the encoder is told to stop, so that a Complete
    // raised from inside StopConversion already finds them and ends the run.
    m_win.SetStopRequested(true);
    m_nStoppedEntry = current;
    const JobFamily* family = FamilyOf(m_win.GetFormatIndex());
    // Taken while the job still runs. Progress counts from the start of the job's range, so that
    // start is added: a clip beginning at 600 and stopped 30 into it gives 630.
    m_dStoppedAt = m_dJobStart + (family ? family->encoder(m_win).GetProgress() : 0);
    // A stopped job is converted again, from its start, by the next run.
    MarkEntry(current, kStatusWaiting);
    StopEncoder(m_win.GetFormatIndex());
    CleanUpElementaryStreams(&m_win.GetSourceItems()[static_cast<size_t>(current)]);
    RecordStoppedJob();
}

// Notes which files a stopped job left and describes them to the user. It runs at the Stop and
// again from EndStoppedRun, and builds list and note afresh each time, so the second call takes in
// what the encoder wrote or renamed in between.
void CConversionDriver::RecordStoppedJob()
{
    // The index is -1 if a Complete during StopEncoder has already ended the run; the call from
    // Stop then has nothing left to do.
    if (m_nStoppedEntry < 0 || m_nStoppedEntry >= static_cast<int>(m_win.GetSourceItems().size())) return;
    SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(m_nStoppedEntry)];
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
    // Fixes the boundary before earlier files are appended. If this job recorded a.mpg and an
    // earlier stop did too, the earlier record is dropped as rewritten, so a path does not stand
    // twice with different stamps.
    const size_t ofThisJob = kept.size();
    for (const OwnFile& earlier : entry.stoppedFiles) {
        bool rewritten = false;
        for (size_t i = 0; i < ofThisJob; ++i) rewritten = rewritten || kept[i].path == earlier.path;
        if (!rewritten && IsUnchangedOwnFile(earlier, earlier.path)) kept.push_back(earlier);
    }
    entry.stoppedFiles = std::move(kept);

    // The position was saved by Stop, so both calls report the same one although the encoder has
    // halted since.
    std::string note = "Stopped at " + FormatDuration(m_dStoppedAt) + " of " + FormatDuration(entry.dDuration);
    if (format == 2 && entry.nClipCount > 1) {
        // Two numbers of up to 11 characters, 9 fixed characters and the terminator need 32 bytes
        // at most.
        char clip[40];
        std::snprintf(clip, sizeof clip, " (clip %d/%d)", entry.nCurrentClip, entry.nClipCount);
        note += clip;
    }
    if (ofThisJob == 0)
        note += "; nothing was written.";
    else
        note += (ofThisJob == 1 ? "; its partial file was kept: " : "; the files it wrote so far were kept: ") + names;
    entry.strNote = note;
    m_win.SetItemStatus(m_nStoppedEntry, entry.nStatus);
}

// Ends a stopped run once the encoder reports Complete. Clean-up comes before recording, so that
// the record holds the names the files end up with, and m_nStoppedEntry is cleared after both have
// used it.
void CConversionDriver::EndStoppedRun()
{
    m_win.SetStopRequested(false);
    // The encoder has finished with its files by now. The MPEG encoder may have given its
    // elementary streams their names only after the clean-up at the Stop: clean up again.
    const int format = theSettings.Main.OutputFormat;
    if ((format == 1 || format == 2) && m_nStoppedEntry >= 0 &&
        m_nStoppedEntry < static_cast<int>(m_win.GetSourceItems().size()))
        CleanUpElementaryStreams(&m_win.GetSourceItems()[static_cast<size_t>(m_nStoppedEntry)]);
    RecordStoppedJob();
    m_nStoppedEntry = -1;
    SetConvertingState(false);
}

void CConversionDriver::StopEncoder(int format)
{
    if (const JobFamily* family = FamilyOf(format)) family->encoder(m_win).StopConversion();
}

// --- look ---------------------------------------------------------------------------------------

void CConversionDriver::SetConvertingState(bool on)
{
    // Comes first because ShowSelectedEntryNote, called at the end, does nothing while the window
    // still counts as converting.
    m_win.SetConverting(on);
    // Every way of ending a run passes here, so the flag is cleared here. Convert sets it itself,
    // earlier than this call, for the sake of the first job.
    if (!on) m_bRunActive = false;
    if (on)
        MainWindow().SetTimer(kProgressTimer, kProgressPeriodMs);
    else
        MainWindow().KillTimer(kProgressTimer);
    m_win.GetJobProgress().SetPos(0);
    m_win.GetJobProgress().SetWindowText("");
    m_win.GetListProgress().SetPos(0);
    m_win.GetListProgress().SetWindowText("");
    MainWindow().SetDlgItemText(IDC_JOBSPEED, "");
    if (on) {
        // ShowListProgress writes progress into the window title, so the plain title is kept for
        // the end. It is empty when a run ended before the running look was taken on, and then
        // there is nothing to restore.
        m_strTitle = MainWindow().GetWindowText();
    } else if (!m_strTitle.empty()) {
        MainWindow().SetWindowText(m_strTitle);
        m_strTitle.clear();
    }

    std::string status = on ? kTextConverting : kTextStopped;
    if (!on && !m_strCleanUpFailure.empty()) status += " - " + m_strCleanUpFailure;
    // The line now holds the run's own text. With the flag down, the next note shown saves that
    // text as the one to return to.
    m_bStatusShowsNote = false;
    MainWindow().SetDlgItemText(IDC_STATUSTEXT, status);
    if (CWnd* label = MainWindow().GetDlgItem(IDC_STATUSTEXT)) label->SetToolTipText(on ? "" : m_strCleanUpFailure);

    if (CWnd* stop = MainWindow().GetDlgItem(IDC_STOP)) stop->EnableWindow(on);
    if (!on) {
        // Clicks and keys made during the run and not yet handled were meant for the running
        // look: they must not act on the idle window.
        AfxDiscardEarlierInput(&MainWindow());
        MainWindow().SetDlgItemText(IDC_CURRENTFILE, "");
        MainWindow().SetDlgItemText(IDC_CLIPCOUNTER, "");
        MainWindow().SetDlgItemText(IDC_ELAPSED, "");
    }
    // Format and panels are locked during a run because Stop, OnCompletePswright and
    // OnEncoderError look the format up again; a change midway would send them to the wrong
    // encoder.
    for (int i = 0; i < 4; ++i) {
        if (CWnd* radio = MainWindow().GetDlgItem(kFormatRadios[i])) radio->EnableWindow(!on);
        if (CDialog* panel = m_win.GetPanel(i)) panel->EnableWindow(!on);
    }
    if (!on) ShowSelectedEntryNote();
}

// Lays the selected entry's note over the run's status and takes it off again when the selection
// has none.
void CConversionDriver::ShowSelectedEntryNote()
{
    if (m_win.IsConverting()) return;
    const int selected = m_win.GetSelectedIndex();
    const SourceItem* entry = selected >= 0 && selected < static_cast<int>(m_win.GetSourceItems().size())
                                  ? &m_win.GetSourceItems()[static_cast<size_t>(selected)]
                                  : nullptr;
    CWnd* label = MainWindow().GetDlgItem(IDC_STATUSTEXT);
    if (!label) return;
    if (entry && !entry->strNote.empty()) {
        // Saved just when the first note goes up. Going from one entry with a note to another
        // would otherwise save the first note, and an entry without one would bring that back
        // instead of, say, the completed text.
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

// Shows the name after the last slash, so "out/film.mpg" appears as "film.mpg". The clip counter
// stays blank except for disc jobs whose clip count is not 1.
void CConversionDriver::ShowJobInfo(const std::string& outputName, int clip, int clipCount)
{
    const size_t slash = outputName.rfind('/');
    MainWindow().SetDlgItemText(IDC_CURRENTFILE,
                                slash == std::string::npos ? outputName : outputName.substr(slash + 1));
    std::string counter;
    if (theSettings.Main.OutputFormat == 2 && clipCount != 1) {
        char text[32];
        std::snprintf(text, sizeof text, "Clip[%d/%d]", clip, clipCount);
        counter = text;
    }
    MainWindow().SetDlgItemText(IDC_CLIPCOUNTER, counter);
}

void CConversionDriver::SetJobTimeRange(double start, double end)
{
    // Kept for Stop, which adds the encoder's progress to it.
    m_dJobStart = start;
    if (const JobFamily* family = FamilyOf(m_win.GetFormatIndex())) {
        CEncoderControl& encoder = family->encoder(m_win);
        encoder.SetStartTime(start);
        encoder.SetEndTime(end);
    }
}

// --- the walk -----------------------------------------------------------------------------------

const CConversionDriver::JobFamily CConversionDriver::kFamilies[4] = {
    // 0: AVI
    {
        .encoder = [](IConverterWindow& w) -> CEncoderControl& { return w.GetRiffwright(); },
        .setup = [](IConverterWindow& w) { w.GetAviPanel().SetupAviJob(w.GetRiffwright()); },
        .start = [](IConverterWindow& w) { w.GetRiffwright().StartConversion(); },
        .complete = &CConversionDriver::OnCompleteRiffwright,
    },
    // 1: MPEG
    {
        .encoder = [](IConverterWindow& w) -> CEncoderControl& { return w.GetPswright(); },
        .prepare =
            [](IConverterWindow& w) {
                // Disc jobs use this same encoder object and set multiplexing too, so an MPEG job
                // sets its own value each time instead of relying on what the last job left.
                w.GetPswright().SetMultiplex(TRUE);
                w.GetPswright().SetAlternateMode(FALSE);
            },
        .setup = [](IConverterWindow& w) { w.GetMpegPanel().SetupMpegJob(w.GetPswright()); },
        .start = [](IConverterWindow& w) { w.GetPswright().StartConversion(); },
        .rangeAfterOutput = true,
        .closesElementaryStreams = true,
        .complete = &CConversionDriver::OnCompletePswright,
    },
    // 2: disc: MPEG jobs with a disc target type, maybe split into clips
    {
        .encoder = [](IConverterWindow& w) -> CEncoderControl& { return w.GetPswright(); },
        // Target type, multiplexing, and for a split DVD job its bitrates (a DVD job that is
        // not split keeps the encoder's own).
        .setup = [](IConverterWindow& w) { w.GetDiscPanel().SetupDiscJob(w.GetPswright()); },
        .start = [](IConverterWindow& w) { w.GetPswright().StartConversion(); },
        .firstRange = &CConversionDriver::FirstDiscClipRange,
        .firstName = [](const CConversionDriver& d,
                        const SourceItem& entry) { return d.MakeDiscOutputName(entry, false); },
        .closesElementaryStreams = true,
        .nextClip = &CConversionDriver::StartNextDiscClip,
        .complete = &CConversionDriver::OnCompletePswright,
    },
    // 3: WMV
    {
        .encoder = [](IConverterWindow& w) -> CEncoderControl& { return w.GetAsfwright(); },
        .setup = [](IConverterWindow& w) { w.GetWmvPanel().SetupWmvJob(w.GetAsfwright()); },
        .start = [](IConverterWindow& w) { w.GetAsfwright().StartConversion(); },
        .complete = &CConversionDriver::OnCompleteAsfwright,
    },
};

// Null for a format outside 0 to 3, which an edited settings file can hold; callers have to test
// for it.
const CConversionDriver::JobFamily* CConversionDriver::FamilyOf(int format)
{
    return format >= 0 && format < 4 ? &kFamilies[format] : nullptr;
}

void CConversionDriver::StartNextAviJob()
{
    StartNextJob(kFamilies[0]);
}

void CConversionDriver::StartNextMpegJob()
{
    StartNextJob(kFamilies[1]);
}

void CConversionDriver::StartNextDiscJob()
{
    StartNextJob(kFamilies[2]);
}

void CConversionDriver::StartNextWmvJob()
{
    StartNextJob(kFamilies[3]);
}

// One pass settles the finished job and starts the next. With the statuses done, converting,
// waiting, waiting, entry 0 is passed over, entry 1 marked done, entry 2 started, and the pass
// returns. Reaching the end of the list means nothing is waiting, and the run finishes.
void CConversionDriver::StartNextJob(const JobFamily& family)
{
    if (m_win.IsStopRequested()) {
        EndStoppedRun();
        return;
    }
    std::vector<SourceItem>& items = m_win.GetSourceItems();
    for (size_t n = 0; n < items.size(); ++n) {
        const int i = static_cast<int>(n);
        SourceItem& entry = items[n];
        if (entry.nStatus == kStatusConverting) {
            if (family.closesElementaryStreams) {
                // The encoder closes the finished job before its files are touched.
                family.encoder(m_win).StopConversion();
                CleanUpElementaryStreams(&entry);
            }
            // True means a further clip of the same entry has been taken up: the entry stays
            // converting and the walk goes no further.
            if (family.nextClip && family.nextClip(*this, i)) return;
            MarkEntry(i, kStatusDone);
            continue;
        }
        if (entry.nStatus != kStatusWaiting) continue;
        StartEntryJob(family, i);
        // Returns even if the start failed. Going on to the next entry is left to the encoder's
        // Complete, or to its replay in StartJob.
        return;
    }
    FinishRun();
}

// Sets the encoder up and starts it, in a fixed order: preparation, source, panel settings, time
// range and output name, start. The family's rangeAfterOutput decides on which side of
// SetOutputFile the range is set.
void CConversionDriver::StartEntryJob(const JobFamily& family, int index)
{
    SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(index)];
    CEncoderControl& encoder = family.encoder(m_win);
    if (family.prepare) family.prepare(m_win);
    encoder.SetSourceFile(entry.strSourcePath);
    family.setup(m_win);
    // Without a firstRange the whole source is converted: a duration of 90 gives the range 0 to
    // 90.
    const ClipRange range = family.firstRange ? family.firstRange(*this, entry) : ClipRange{0, entry.dDuration};
    if (!family.rangeAfterOutput) SetJobTimeRange(range.start, range.end);
    const std::string name = family.firstName ? family.firstName(*this, entry) : MakeOutputName(entry);
    // Replaces the previous job's names, and does so before the start, so that a stop at any later
    // moment knows which files to look for.
    entry.jobOutputs = {name};
    encoder.SetOutputFile(name);
    if (family.rangeAfterOutput) SetJobTimeRange(range.start, range.end);
    ShowJobInfo(name, entry.nCurrentClip, entry.nClipCount);
    IConverterWindow& window = m_win;
    StartJob(index, true, [&family, &window] { family.start(window); });
}

void CConversionDriver::FinishRun()
{
    // Writes the stopped text into the status line, so the completed text has to be set after it.
    SetConvertingState(false);
    // The run went through the list: it was not stopped.
    std::string status = kTextCompleted;
    if (!m_strCleanUpFailure.empty()) status += " - " + m_strCleanUpFailure;
    MainWindow().SetDlgItemText(IDC_STATUSTEXT, status);
    // A selected entry's note still takes the line, over the run's own status.
    m_bStatusShowsNote = false;
    ShowSelectedEntryNote();
    theSettings.Save();
    // A box the user has open (a refusal, "Are you sure?") keeps its answer: the end-of-run
    // dialog waits until it is closed instead of opening inside its loop.
    CWnd* dlg = &MainWindow();
    const std::string folder = m_win.GetOutputPath();
    // Copied by value because the end-of-run box may open later, when a new Convert could already
    // have reset the members.
    const int converted = m_nConverted, failed = m_nFailed;
    AfxRunWhenNoModalDialog(dlg, [dlg, folder, converted, failed] { ShowRunEnd(dlg, folder, converted, failed); });
}

// Works on the output file the MPEG encoder holds now, so it must run before the next job sets
// another. With an entry given, `ownResult` is the reverse of ExistsForEntry: true for an
// untouched file that an earlier stop of this entry left.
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
        ::CleanUpElementaryStreams(m_win.GetPswright().GetOutputFile(), dvd, ownResult);
    // Failures of the whole run are gathered, joined by "; ", for the final status and its tool
    // tip; the line set below shows just the latest.
    if (result.failure.empty()) return;
    // Both files stay; the user learns which result did not take its final name.
    if (!m_strCleanUpFailure.empty()) m_strCleanUpFailure += "; ";
    m_strCleanUpFailure += result.failure;
    MainWindow().SetDlgItemText(IDC_STATUSTEXT, result.failure);
}

// --- events and timers --------------------------------------------------------------------------

void CConversionDriver::OnComplete(int format)
{
    if (const JobFamily* family = FamilyOf(format)) (this->*family->complete)();
}

// Tells a Complete handler whether it may move the walk on. Without an active run the event is
// dropped, for instance one arriving after the run has ended; during a start it is noted for
// StartJob to replay.
bool CConversionDriver::TakeComplete()
{
    if (!m_bRunActive) return false;
    if (m_nStartingEntry != -1) {
        m_bCompleteDuringStart = true;
        return false;
    }
    return true;
}

void CConversionDriver::OnCompleteRiffwright()
{
    if (!TakeComplete()) return;
    // Asked here as well as in StartNextJob, so that a stopped run ends at once and not after the
    // timer's delay.
    if (m_win.IsStopRequested()) {
        EndStoppedRun();
        return;
    }
    // The entry stays marked converting until the timer fires. This flag is how Stop tells the
    // finished job from a running one.
    m_bNextAviJobPending = true;
    MainWindow().SetTimer(kNextAviJobTimer, kNextAviJobDelayMs);
}

void CConversionDriver::OnCompletePswright()
{
    if (!TakeComplete()) return;
    // One encoder serves both MPEG and disc, so the setting decides which family continues.
    const int format = theSettings.Main.OutputFormat;
    if (format == 1 || format == 2) StartNextJob(kFamilies[format]);
}

void CConversionDriver::OnStatusMessagePswright(const std::string& text)
{
    MainWindow().SetDlgItemText(IDC_STATUSTEXT, text);
}

void CConversionDriver::OnCompleteAsfwright()
{
    if (!TakeComplete()) return;
    StartNextWmvJob();
}

// What an Error means depends on the moment: during a start it fails that start, with an entry
// converting it fails that entry, and otherwise it may explain a start refused earlier.
void CConversionDriver::OnEncoderError(LONG number, const std::string& text)
{
    std::string reason = text;
    if (reason.empty()) {
        char code[48];
        // The cast prints a negative number as its 32-bit pattern: -2147467259 appears as
        // 0x80004005.
        std::snprintf(code, sizeof code, "The encoder failed (error 0x%08X).", static_cast<unsigned>(number));
        reason = code;
    }
    if (m_nStartingEntry != -1) {
        // Raised from inside StartConversion: the job being started has failed.
        m_bStartFailed = true;
        // The first text is kept if several errors arrive during one start.
        if (m_strStartError.empty()) m_strStartError = reason;
        return;
    }
    const int current = FirstEntryWithStatus(kStatusConverting);
    if (current == -1) {
        // The posted Error of a start that was refused: its text is the better reason.
        const int refused = m_nRefusedEntry;
        // Used up by the first such Error, so a later one cannot replace the reason again.
        m_nRefusedEntry = -1;
        if (refused < 0 || refused >= static_cast<int>(m_win.GetSourceItems().size())) return;
        SourceItem& entry = m_win.GetSourceItems()[static_cast<size_t>(refused)];
        if (entry.nStatus != kStatusFailed) return;
        // The note is changed directly, not through FailEntry, which would count the same failure
        // twice.
        entry.strNote = reason;
        m_win.SetItemStatus(refused, kStatusFailed);
        ShowSelectedEntryNote();
        return;
    }
    // Failed before the encoder is stopped: the Complete that follows must not find the entry
    // converting, or StartNextJob would mark it done.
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
        // A timer repeats until killed, and this one is meant to fire once. The pending flag goes
        // down before the next start, or a Stop would take the new job for a finished one.
        MainWindow().KillTimer(kNextAviJobTimer);
        m_bNextAviJobPending = false;
        StartNextAviJob();
        return true;
    }
    return false;
}

void CConversionDriver::ShowProgress()
{
    const JobFamily* family = FamilyOf(m_win.GetFormatIndex());
    if (!family) return;
    CEncoderControl& encoder = family->encoder(m_win);
    const double position = encoder.GetProgress();
    const double total = encoder.GetDuration();
    const double elapsed = encoder.GetTimeElapsed();
    const ProgressDisplay display = MakeProgressDisplay(position, total, elapsed);
    if (display.setRange) m_win.GetJobProgress().SetRange32(0, display.rangeUpper);
    m_win.GetJobProgress().SetPos(display.position);
    MainWindow().SetDlgItemText(IDC_ELAPSED, display.elapsed);
    m_win.GetJobProgress().SetWindowText(display.caption);
    ShowListProgress(position, total, elapsed);
}

void CConversionDriver::ShowListProgress(double position, double total, double elapsed)
{
    ListProgressInput input;
    const int current = FirstEntryWithStatus(kStatusConverting);
    // Rows added after Convert took its flags lie beyond the end of m_inRun and stay out of the
    // figures.
    for (size_t i = 0; i < m_win.GetSourceItems().size() && i < m_inRun.size(); ++i) {
        if (!m_inRun[i]) continue;
        const SourceItem& entry = m_win.GetSourceItems()[i];
        ListProgressEntry e;
        e.duration = entry.dDuration;
        // Failed entries count as finished too, so a failure does not hold the list's progress
        // back.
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
    // A steady clock keeps the elapsed time right when the system time is changed during the run.
    input.runElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
    // Built on the saved title: the window's present one already carries progress text from the
    // last tick.
    const ListProgressDisplay display = MakeListProgress(input, m_strTitle.empty() ? "Morvane" : m_strTitle);
    // The bar counts in hundredths of a percent, cut off and not rounded: 37.256 percent gives
    // 3725.
    m_win.GetListProgress().SetPos(static_cast<int>(display.percent * 100));
    m_win.GetListProgress().SetWindowText(display.listCaption);
    MainWindow().SetDlgItemText(IDC_JOBSPEED, display.speedText);
    MainWindow().SetWindowText(display.title);
}
