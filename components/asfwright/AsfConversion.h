// AsfConversion: one WMV job on the media layer's conversion pipeline (RunTranscode), as the
// shared encoder job runner drives it (common/encoder_job.h: threads, events and their order):
// the source trimmed to the job's range, the picture brought to the profile's rate (frames
// repeated or dropped) and size, the sound to the format's rate and channels, both encoded
// into one ASF file. A source without video (or audio) gives a file without it.
//
// The job writes under the output's hidden temporary name (win/owned_files.h) and renames it
// over the output when it ends, normally or by Cancel; a job that fails (or is cancelled before
// it wrote anything) removes it, and a file that was there before the job is left alone.
//
// Ownership: the runner owns the conversion; the conversion owns its file. Threads: Run on the
// worker thread; Cancel, Progress and Duration on any.
#pragma once

#include <string>

#include "WmvJobSettings.h"
#include "common/encoder_job.h"
#include "common/encoder_start.h"
#include "media/pipeline/transcode_job.h"

class AsfConversion final : public EncoderWork {
public:
    // `start`: what the start checks found (the source's streams, the begun output file).
    AsfConversion(const EncoderStartRequest& request, EncoderStart start, const WmvEncodeSettings& settings);

    EncoderResult Run(const std::function<void(LONG, std::string)>& status) override;
    void Cancel() override;
    double Progress() const override;
    double Duration() const override;

private:
    TranscodeJob m_job;
    TranscodeControl m_control;
    double m_duration = 0.0;  // known from the source before the pipeline runs
    OutputCommit m_output;    // the job writes under its temporary name
};
