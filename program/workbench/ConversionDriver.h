// The conversion driver: turns the source list into output files, one job at a time and one
// output format for the whole run. Convert starts the first waiting entry on the encoder of
// the chosen format; each encoder works on its own and reports back through events (Complete
// follows every job, also a stopped or failed one); a 100 ms timer polls its progress. On
// Complete the entry that was converting becomes done and the next waiting one starts; an
// Error marks it failed and keeps the reason as the entry's note; Stop puts it back to waiting,
// noting where it stopped and which partial files were kept, which the entry's next job then
// writes over. When nothing is left to start, the run ends: settings saved, then the
// completion dialog (which counts the failures, if any) or the shut-down countdown.
//
//   state      converting  stop requested
//   Idle       0           0               Convert with a waiting entry → Running
//   Running    1           0               Complete with nothing left → Idle (FinishRun);
//                                          confirmed Stop → Stopping
//   Stopping   1           1               the encoder's Complete → Idle
//
// The four output formats differ only in what one table row says (JobFamily): which encoder
// runs the job, how it is set up, what it is named, how a finished job is closed. One walk
// reads the row of the run's format. Disc jobs (output format 2) are MPEG jobs that may be
// split into clips; their part of the row lives in DiscJobs.cpp.
//
// Ownership: works on the main window through IConverterWindow; the main window owns this
// object and outlives it. Threads: user-interface thread: every command, timer tick and
// encoder event arrives there.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ui/afxdefs.h"
#include "workbench/DiscClips.h"
#include "workbench/OutputNaming.h"
#include "workbench/SourceItem.h"

class CDialog;
class CEncoderControl;
class IConverterWindow;

class CConversionDriver {
public:
    explicit CConversionDriver(IConverterWindow& window) : m_win(window) {}
    CConversionDriver(const CConversionDriver&) = delete;
    CConversionDriver& operator=(const CConversionDriver&) = delete;

    // Commands: Convert (button 1002) and Stop (button 1032).
    void Convert();
    void Stop();
    // The main window's timers; false for a timer that is not the driver's.
    bool OnTimer(UINT_PTR id);

    // Encoder events.
    void OnCompleteRiffwright();
    void OnCompletePswright();
    void OnStatusMessagePswright(const std::string& text);
    void OnCompleteAsfwright();
    // Error of any encoder: the converting entry has failed, for the reason the encoder gives
    // (`number` is shown only when the text is empty); its encoder is stopped (its Complete
    // then moves the run on).
    void OnEncoderError(LONG number = 0, const std::string& text = {});

    // Switches the window between the running and the idle look.
    void SetConvertingState(bool on);
    // Each walks the list once with its format's row: closes the entry that was converting,
    // starts the next waiting entry, or ends the run.
    void StartNextAviJob();
    void StartNextMpegJob();
    void StartNextWmvJob();
    void StartNextDiscJob();
    // StartTime, then EndTime, on the encoder of the format index.
    void SetJobTimeRange(double start, double end);
    // The output's file name and, for split disc jobs, "Clip[c/n]".
    void ShowJobInfo(const std::string& outputName, int clip, int clipCount);
    void FinishRun();
    // Deletes (DVD: renames) the elementary stream files of the MPEG encoder's last output.
    // `entry` is the one whose job wrote them: its own stopped results may be replaced.
    void CleanUpElementaryStreams(const SourceItem* entry = nullptr);
    // While idle, the status line shows the selected entry's note when it has one, and what it
    // showed before otherwise. Called whenever the selected index changes.
    void ShowSelectedEntryNote();

    // True between the AVI encoder's Complete and the start of the next AVI job (timer 97).
    bool IsNextAviJobPending() const { return m_bNextAviJobPending; }

    // The naming rules with the window's output folder and the current settings. The entry's
    // own stopped results count as free, so its next job replaces them.
    std::string MakeOutputName(const SourceItem& entry) const;
    std::string MakeDiscOutputName(const SourceItem& entry, bool laterClip) const;

    static constexpr UINT_PTR kProgressTimer = 98;
    static constexpr UINT kProgressPeriodMs = 100;
    static constexpr UINT_PTR kNextAviJobTimer = 97;
    static constexpr UINT kNextAviJobDelayMs = 200;

    static constexpr const char* kMsgBusy = "Converting, Does not allow to operate! ";
    static constexpr const char* kMsgFolderFailed = "Create output directory failed!\nPlease change output directory!";
    static constexpr const char* kMsgNothingToConvert = "There is no file to convert! ";
    static constexpr const char* kMsgNoFormat = "Please choose an output format! ";
    static constexpr const char* kMsgAreYouSure = "Are you sure?";
    static constexpr const char* kTextConverting = "Converting...";
    static constexpr const char* kTextStopped = "Stopped";
    static constexpr const char* kTextCompleted = "Completed";
    // Failure reasons when the encoder gave none.
    static constexpr const char* kTextSourceUnreadable =
        "The source file cannot be read: it is missing, damaged or not supported.";
    static constexpr const char* kTextStartRefused = "The encoder could not start this job.";

private:
    // One output format's row of the job table, in format order: 0 AVI, 1 MPEG, 2 disc, 3 WMV.
    // The hooks are plain functions so the table is constant data; a row states only where it
    // differs from an AVI job.
    struct JobFamily {
        // The encoder control of the format's jobs.
        CEncoderControl& (*encoder)(IConverterWindow& window) = nullptr;
        // Calls on the encoder before it is given the source (the MPEG encoder's output mode).
        void (*prepare)(IConverterWindow& window) = nullptr;
        // The format panel's settings onto the encoder.
        void (*setup)(IConverterWindow& window) = nullptr;
        // StartConversion on the encoder (the MPEG encoder's result is of no use).
        void (*start)(IConverterWindow& window) = nullptr;
        // An entry's first job: its range of the source (null: all of it); disc jobs count the
        // entry's clips here.
        ClipRange (*firstRange)(CConversionDriver& driver, SourceItem& entry) = nullptr;
        // An entry's first job: its output name (null: MakeOutputName).
        std::string (*firstName)(const CConversionDriver& driver, const SourceItem& entry) = nullptr;
        // The MPEG encoder takes its output name before its range.
        bool rangeAfterOutput = false;
        // The MPEG encoder: a finished job is stopped and its elementary streams cleaned up
        // before the entry is marked done.
        bool closesElementaryStreams = false;
        // A finished job whose entry goes on (the next clip of a split disc job): starts it and
        // returns true.
        bool (*nextClip)(CConversionDriver& driver, int index) = nullptr;
        // The format's Complete step.
        void (CConversionDriver::*complete)() = nullptr;
    };
    static const JobFamily kFamilies[4];
    // The row of output format `format`, or null for a number no encoder serves.
    static const JobFamily* FamilyOf(int format);

    // The walk of every format: see StartNextAviJob.
    void StartNextJob(const JobFamily& family);
    // Sets up and starts the first job of waiting entry `index`.
    void StartEntryJob(const JobFamily& family, int index);
    // The first entry with `status`, or -1.
    int FirstEntryWithStatus(int status) const;
    void MarkEntry(int index, int status);
    // Marks entry `index` failed with `reason` as its note.
    void FailEntry(int index, const std::string& reason);
    // The reason for a job that failed to start without an Error text: a probe of the source
    // tells whether the file itself is the cause.
    std::string StartFailureReason(const SourceItem& entry, const std::string& refusal);
    // Records, after a Stop, what the stopped entry's job left and notes it on the entry.
    void RecordStoppedJob();
    // The stop has completed (the encoder's Complete after a Stop): the run ends.
    void EndStoppedRun();
    // The existence test of the naming rules for `entry`'s next job.
    PathExistsFn ExistsForEntry(const SourceItem& entry) const;
    // Calls `start` (the encoder's StartConversion) for entry `index`, then marks the entry
    // converting (unless `markConverting` is false: a later clip of an entry that already is).
    // An Error raised during the call, or a call that fails, is this job's failure: the entry
    // is marked failed instead. A Complete raised during the call is handled once it returns.
    void StartJob(int index, bool markConverting, const std::function<void()>& start);
    // Whether an encoder's Complete moves the run on now: not outside a run, and not while a
    // StartConversion is under way (it is then handled once that returns).
    bool TakeComplete();
    // The Complete step of the format's encoder.
    void OnComplete(int format);
    // Timer 98: the encoder's position, total and elapsed time into the progress area.
    void ShowProgress();
    // StopConversion on the encoder of a format (0 AVI, 1 and 2 MPEG, 3 WMV).
    void StopEncoder(int format);

    // Disc jobs (DiscJobs.cpp): the first clip's range (numbering the entry's clips), and the
    // next clip of a split entry, started when the entry has one left.
    static ClipRange FirstDiscClipRange(CConversionDriver& driver, SourceItem& entry);
    static bool StartNextDiscClip(CConversionDriver& driver, int index);

    // The main window as the framework's dialog: controls by id, timers, title.
    CDialog& MainWindow() const;

    IConverterWindow& m_win;
    // From Convert until the run ends; encoder events outside a run belong to no job.
    bool m_bRunActive = false;
    // Timer 97 runs: the AVI encoder has completed and its entry is still marked converting.
    bool m_bNextAviJobPending = false;
    // While StartConversion runs: the entry being started, and what the encoder said meanwhile.
    int m_nStartingEntry = -1;
    bool m_bStartFailed = false;
    bool m_bCompleteDuringStart = false;
    // What the clean-ups of this run could not do, shown with the status when the run ends.
    std::string m_strCleanUpFailure;
    // The Error text raised while StartConversion ran.
    std::string m_strStartError;
    // The entry whose start was refused without an Error text, until the next job starts.
    int m_nRefusedEntry = -1;
    // Entries of this run that ended done and failed, for the end-of-run message.
    int m_nConverted = 0;
    int m_nFailed = 0;
    // The stopped entry until its stop completes, and where in the source it stopped.
    int m_nStoppedEntry = -1;
    double m_dStoppedAt = 0;
    // Where the current job's range starts in the source (encoders count from there).
    double m_dJobStart = 0;
    // The status line shows an entry's note; m_strStatusBeforeNote is what it showed before.
    bool m_bStatusShowsNote = false;
    std::string m_strStatusBeforeNote;
    // The entries this run converts (waiting at Convert; the list cannot change during a
    // run), and when it started: the whole list's progress.
    std::vector<bool> m_inRun;
    std::chrono::steady_clock::time_point m_runStart;
    std::string m_strTitle;  // the window's own title, restored when the run ends
    // The whole list's part of the progress area.
    void ShowListProgress(double position, double total, double elapsed);
};
