#include "PswrightJob.h"

#include "IPswrightObj.h"
#include "PswrightProbe.h"
#include "media/core/mediatypes.h"
#include "win/files.h"

void PswrightEventQueue::Post(PswrightEvent event)
{
    {
        std::lock_guard lock(m_lock);
        m_events.push_back(std::move(event));
    }
    PostMessage(m_window, WM_PSWRIGHT_EVENT, 0, 0);
}

std::optional<PswrightEvent> PswrightEventQueue::Pop()
{
    std::lock_guard lock(m_lock);
    if (m_events.empty()) return std::nullopt;
    PswrightEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

OutputCommit PswrightJobFiles(const std::string& outputFile)
{
    return OutputCommit({outputFile, VideoStreamFile(outputFile), AudioStreamFile(outputFile)});
}

CPswrightJob::CPswrightJob(PswrightJobRequest request, OutputCommit files, std::shared_ptr<PswrightEventQueue> events)
    : m_request(std::move(request)), m_files(std::move(files)), m_events(std::move(events))
{
}

CPswrightJob::~CPswrightJob()
{
    Stop();
}

void CPswrightJob::Start()
{
    m_started = std::chrono::steady_clock::now();
    m_worker = std::thread([this] { Work(); });
}

void CPswrightJob::Stop()
{
    m_encode.Cancel();
    m_join.Cancel();
    if (m_worker.joinable()) m_worker.join();
}

double CPswrightJob::Progress() const
{
    return m_encode.Progress();
}

double CPswrightJob::Duration() const
{
    double known = m_encode.Duration();
    if (known > 0) return known;
    return m_request.endTime > m_request.startTime ? m_request.endTime - m_request.startTime : 0.0;
}

double CPswrightJob::Elapsed() const
{
    double frozen = m_elapsedAtEnd.load();
    if (frozen >= 0) return frozen;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

void CPswrightJob::Work()
{
    PswrightProbeResult probe = ProbeSource(m_request.sourceFile);
    if (!probe.ok) {
        Finish({FAILED(probe.hr) ? probe.hr : VFW_E_UNSUPPORTED_STREAM,
                "The source file cannot be opened or is not a supported video or audio file."});
        return;
    }
    PswrightSourceFacts facts;
    facts.frameRate = probe.frameRate;
    facts.audioSampleRate = probe.audioSampleRate;
    facts.displayAspect = probe.displayAspect;
    PswrightPlan plan = MakePswrightPlan(m_request.settings, facts, m_request.sourceFile, m_request.outputFile,
                                         m_request.startTime, m_request.endTime);
    // Every file goes under its temporary name until the job ends.
    std::string videoFile = m_files.Temporary(kJobVideoFile), audioFile = m_files.Temporary(kJobAudioFile);
    plan.encode.videoFile.path = videoFile;
    plan.encode.audioFile.path = audioFile;
    for (MultiplexInput& input : plan.join.inputs)
        input.path = input.path == VideoStreamFile(m_request.outputFile) ? videoFile : audioFile;
    plan.join.output.path = m_files.Temporary(kJobOutputFile);

    if (m_encode.IsCancelled()) {
        Finish({E_ABORT, ""});
        return;
    }
    m_events->Post({DISPID_PSW_ABOUTTORUN, 0, ""});
    m_events->Post({DISPID_PSW_STATUSMESSAGE, 1, "Encoding..."});
    TranscodeResult result = RunTranscode(plan.encode, m_encode);
    if (FAILED(result.hr) && result.hr != E_ABORT) {
        m_files.Discard();
        Finish(result);
        return;
    }
    if (m_encode.WroteNothing()) {  // stopped before the first frame: nothing to keep
        m_files.Discard();
        Finish({E_ABORT, ""});
        return;
    }
    Finish(Keep(plan));
}

TranscodeResult CPswrightJob::Keep(PswrightPlan& plan)
{
    if (!plan.multiplex) {
        if (!m_files.Commit())
            return {HRESULT_FROM_WIN32(GetLastError()), "The encoded files could not be given their names."};
        return {m_encode.IsCancelled() ? E_ABORT : S_OK, ""};
    }
    m_events->Post({DISPID_PSW_STATUSMESSAGE, 2, "Multiplexing..."});
    // A stream the source lacked (outside the disc targets, which fill it) has no file.
    std::vector<MultiplexInput> inputs;
    for (const MultiplexInput& input : plan.join.inputs)
        if (FileExists(input.path)) inputs.push_back(input);
    plan.join.inputs = std::move(inputs);
    // After a stop during the encoding what was encoded is still joined, so that the output
    // holds it; a stop during the joining ends it with the trailer written.
    TranscodeControl afterStop;
    bool stopped = m_encode.IsCancelled();
    TranscodeResult result = RunMultiplex(plan.join, stopped ? afterStop : m_join);
    if (FAILED(result.hr) && result.hr != E_ABORT) {
        m_files.Discard();
        return result;
    }
    // The elementary files stay beside the output, as the host expects to find and remove them.
    if (!m_files.Commit())
        return {HRESULT_FROM_WIN32(GetLastError()),
                "The output file " + m_request.outputFile + " could not be given its name."};
    return {stopped || m_join.IsCancelled() ? E_ABORT : S_OK, ""};
}

// A stop is no failure: the job ends with Complete alone.
void CPswrightJob::Finish(const TranscodeResult& result)
{
    m_elapsedAtEnd.store(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count());
    if (FAILED(result.hr) && result.hr != E_ABORT) m_events->Post({DISPID_PSW_ERROR, LONG(result.hr), result.message});
    m_events->Post({DISPID_PSW_COMPLETE, 0, ""});
}
