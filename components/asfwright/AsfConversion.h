// AsfConversion: one WMV job on the media layer's conversion pipeline (RunTranscode): the
// source trimmed to the job's range, the picture brought to the profile's rate (frames
// repeated or dropped) and size, the sound to the format's rate and channels, both encoded
// into one ASF file. A source without video (or audio) gives a file without it.
//
// Lifecycle: Open (apartment thread) opens the source and checks the job, so that a job that
// cannot run fails before any worker starts and before the output file exists. Run starts the
// worker; when the pipeline has ended, the output file has been finished and closed, and then
// `message` is posted to the notification window. Cancel (any thread) makes the pipeline end
// soon; the file is then finished with what was written, so it stays readable. Wait joins the
// worker. The destructor cancels and waits.
//
// The job writes under the output's hidden temporary name (win/owned_files.h) and renames it
// over the output when it ends, normally or by Cancel; a job that fails (or is cancelled before
// it wrote anything) removes it, and a file that was there before the job is left alone.
//
// Threads: Open, Run, Wait, Result and the destructor on the apartment thread; Cancel,
// Progress and Duration on any thread. The worker runs the pipeline, which has threads of its
// own; Result is written by the worker before it posts and read after Wait.
#pragma once

#include <memory>
#include <string>

#include "WmvJobSettings.h"
#include "win/messages.h"

struct AsfConversionRequest {
    std::string source;  // UTF-8 paths
    std::string output;
    double startTime = 0.0;  // seconds
    double endTime = 0.0;    // seconds; 0 or less: the end of the source
    WmvEncodeSettings settings;
};

class AsfConversion {
public:
    // (the conversion belongs to the caller) False with *error filled when the job cannot run.
    static bool Open(const AsfConversionRequest& request, std::unique_ptr<AsfConversion>* out, WmvSettingsError* error);
    ~AsfConversion();
    AsfConversion(const AsfConversion&) = delete;
    AsfConversion& operator=(const AsfConversion&) = delete;

    void Run(HWND notify, UINT message, WPARAM wParam);
    void Cancel();
    void Wait();
    // After Wait: S_OK, or the failure and its text. A cancelled job is S_OK.
    WmvSettingsError Result() const;

    // Seconds of the range converted so far, and the range's length.
    double Progress() const;
    double Duration() const;

    struct Impl;

private:
    explicit AsfConversion(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
