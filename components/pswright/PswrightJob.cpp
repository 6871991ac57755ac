#include "PswrightJob.h"

#include <sys/stat.h>

#include "IPswrightObj.h"
#include "PswrightProbe.h"
#include "media/mediatypes.h"

namespace {

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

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

CPswrightJob::CPswrightJob(PswrightJobRequest request, std::shared_ptr<PswrightEventQueue> events)
    : m_request(std::move(request)), m_events(std::move(events))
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

    if (m_encode.IsCancelled()) {
        Finish({E_ABORT, ""});
        return;
    }
    m_events->Post({DISPID_PSW_ABOUTTORUN, 0, ""});
    m_events->Post({DISPID_PSW_STATUSMESSAGE, 1, "Encoding..."});
    TranscodeResult result = RunTranscode(plan.encode, m_encode);
    if (FAILED(result.hr) || !plan.multiplex || m_join.IsCancelled()) {
        Finish(m_join.IsCancelled() && SUCCEEDED(result.hr) ? TranscodeResult{E_ABORT, ""} : result);
        return;
    }

    m_events->Post({DISPID_PSW_STATUSMESSAGE, 2, "Multiplexing..."});
    // A stream the source lacked (outside the disc targets, which fill it) has no file.
    std::vector<MultiplexInput> inputs;
    for (const MultiplexInput& input : plan.join.inputs)
        if (FileExists(input.path)) inputs.push_back(input);
    plan.join.inputs = std::move(inputs);
    Finish(RunMultiplex(plan.join, m_join));
}

// A stop is no failure: the job ends with Complete alone.
void CPswrightJob::Finish(const TranscodeResult& result)
{
    m_elapsedAtEnd.store(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count());
    if (FAILED(result.hr) && result.hr != E_ABORT) m_events->Post({DISPID_PSW_ERROR, LONG(result.hr), result.message});
    m_events->Post({DISPID_PSW_COMPLETE, 0, ""});
}
