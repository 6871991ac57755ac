// One Pswright job, as the shared encoder job runner drives it (common/encoder_job.h: threads,
// events and their order). On the worker thread it encodes the two elementary-stream files
// (RunTranscode) and, with Multiplex, joins them into the output (RunMultiplex); it reports
// StatusMessage(1, "Encoding...") and, with Multiplex, StatusMessage(2, "Multiplexing...").
//
// Ownership: the runner owns the job; the job owns its files (OutputCommit) and its pipeline
// controls. Threads: Run on the worker thread; Cancel, Progress and Duration on any (the
// controls are atomics).
#pragma once

#include <string>

#include "PswrightTarget.h"
#include "common/encoder_job.h"
#include "media/pipeline/transcode_job.h"
#include "win/owned_files.h"

// Every file a job writes, by its final name: the output, then the two elementary-stream files
// (index kJobVideoFile, kJobAudioFile). The job writes each under its temporary name
// (win/owned_files.h) and renames them into place when it ends: the elementary files, and with
// Multiplex the output joined from them. A stop keeps what was written (joined first); a
// failure keeps nothing and leaves every final name as it was.
constexpr size_t kJobOutputFile = 0;
constexpr size_t kJobVideoFile = 1;
constexpr size_t kJobAudioFile = 2;
std::vector<std::string> PswrightJobFiles(const std::string& outputFile);

class CPswrightJob final : public EncoderWork {
public:
    // `plan` by its final names; `files`: PswrightJobFiles of the output, checked and begun.
    // `rangeLength`: the range's length as the start checks found it (0: unknown).
    CPswrightJob(PswrightPlan plan, std::string outputFile, OutputCommit files, double rangeLength);

    EncoderResult Run(const std::function<void(LONG, std::string)>& status) override;
    void Cancel() override;
    double Progress() const override;  // seconds of the range encoded
    double Duration() const override;  // the range's length

private:
    // Joins what the encoding wrote into the output, then renames the job's files into place.
    EncoderResult Keep(const std::function<void(LONG, std::string)>& status);

    PswrightPlan m_plan;  // writing to the temporaries
    std::string m_outputFile;
    OutputCommit m_files;
    double m_rangeLength;
    TranscodeControl m_encode;
    TranscodeControl m_join;
};
