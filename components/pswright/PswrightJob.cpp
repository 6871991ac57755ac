#include "PswrightJob.h"

#include "win/files.h"

std::vector<std::string> PswrightJobFiles(const std::string& outputFile)
{
    return {outputFile, VideoStreamFile(outputFile), AudioStreamFile(outputFile)};
}

CPswrightJob::CPswrightJob(PswrightPlan plan, std::string outputFile, OutputCommit files, double rangeLength)
    : m_plan(std::move(plan)),
      m_outputFile(std::move(outputFile)),
      m_files(std::move(files)),
      m_rangeLength(rangeLength)
{
    // Every file goes under its temporary name until the job ends.
    std::string videoFile = m_files.Temporary(kJobVideoFile), audioFile = m_files.Temporary(kJobAudioFile);
    m_plan.encode.videoFile.path = videoFile;
    m_plan.encode.audioFile.path = audioFile;
    for (MultiplexInput& input : m_plan.join.inputs)
        input.path = input.path == VideoStreamFile(m_outputFile) ? videoFile : audioFile;
    m_plan.join.output.path = m_files.Temporary(kJobOutputFile);
}

void CPswrightJob::Cancel()
{
    m_encode.Cancel();
    m_join.Cancel();
}

double CPswrightJob::Progress() const
{
    return m_encode.Progress();
}

double CPswrightJob::Duration() const
{
    double known = m_encode.Duration();
    return known > 0 ? known : m_rangeLength;
}

EncoderResult CPswrightJob::Run(const std::function<void(LONG, std::string)>& status)
{
    status(1, "Encoding...");
    TranscodeResult result = RunTranscode(m_plan.encode, m_encode);
    if (FAILED(result.hr) && result.hr != E_ABORT) {
        m_files.Discard();
        return {result.hr, result.message};
    }
    if (m_encode.WroteNothing()) {  // nothing to keep
        m_files.Discard();
        // Stopped before the first frame: Complete alone. A job that ran to its end and wrote
        // nothing has failed, though the pipeline found nothing wrong.
        if (m_encode.IsCancelled()) return {E_ABORT, ""};
        return {kNothingConverted, "Nothing was converted from the source file."};
    }
    return Keep(status);
}

EncoderResult CPswrightJob::Keep(const std::function<void(LONG, std::string)>& status)
{
    if (!m_plan.multiplex) {
        if (!m_files.Commit())
            return {HRESULT_FROM_WIN32(GetLastError()), "The encoded files could not be given their names."};
        return {m_encode.IsCancelled() ? E_ABORT : S_OK, ""};
    }
    status(2, "Multiplexing...");
    // A stream the source lacked (outside the disc targets, which fill it) has no file.
    std::vector<MultiplexInput> inputs;
    for (const MultiplexInput& input : m_plan.join.inputs)
        if (FileExists(input.path)) inputs.push_back(input);
    m_plan.join.inputs = std::move(inputs);
    // After a stop during the encoding what was encoded is still joined, so that the output
    // holds it; a stop during the joining ends it with the trailer written.
    TranscodeControl afterStop;
    bool stopped = m_encode.IsCancelled();
    TranscodeResult result = RunMultiplex(m_plan.join, stopped ? afterStop : m_join);
    if (FAILED(result.hr) && result.hr != E_ABORT) {
        m_files.Discard();
        return {result.hr, result.message};
    }
    // The elementary files stay beside the output, as the host expects to find and remove them.
    if (!m_files.Commit())
        return {HRESULT_FROM_WIN32(GetLastError()),
                "The output file " + m_outputFile + " could not be given its name."};
    return {stopped || m_join.IsCancelled() ? E_ABORT : S_OK, ""};
}
