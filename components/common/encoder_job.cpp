#include "encoder_job.h"

namespace {

// The window's wake-up message: one entry is waiting.
constexpr UINT WM_ENCODER_EVENT = WM_APP + 0x150;

}  // namespace

EncoderJobRunner::EncoderJobRunner(EncoderEventIds ids, FireFn fire) : m_ids(ids), m_fire(std::move(fire)) {}

EncoderJobRunner::~EncoderJobRunner()
{
    // Nobody is left to hear events: the work just ends.
    if (m_work) m_work->Cancel();
    if (m_worker.joinable()) m_worker.join();
    m_work.reset();
    if (m_window) DestroyWindow(m_window);
}

bool EncoderJobRunner::Create(IUnknown* identity)
{
    m_identity = identity;
    if (!m_window) m_window = CreateMessageWindow(&EncoderJobRunner::WindowProc, this);
    return m_window != nullptr;
}

LRESULT EncoderJobRunner::WindowProc(HWND, UINT msg, WPARAM, LPARAM, void* context)
{
    if (msg != WM_ENCODER_EVENT) return 0;
    auto* self = static_cast<EncoderJobRunner*>(context);
    // A handler may release the control, and this runner with it: it goes once we are done.
    ComPtr<IUnknown> keepAlive(self->m_identity);
    Entry entry;
    if (self->PopFront(&entry)) self->Deliver(entry);
    return 0;
}

void EncoderJobRunner::Post(Entry entry)
{
    {
        std::lock_guard lock(m_lock);
        m_entries.push_back(std::move(entry));
    }
    PostMessage(m_window, WM_ENCODER_EVENT, 0, 0);  // fails harmlessly once the window is gone
}

// The oldest entry that is still to be raised: a refused start's, or the current job's. Entries
// of a job that is no longer current (its end already raised by Stop) are dropped.
bool EncoderJobRunner::PopFront(Entry* entry)
{
    std::lock_guard lock(m_lock);
    while (!m_entries.empty() && m_entries.front().serial != 0 && (m_entries.front().serial != m_serial || !m_work))
        m_entries.pop_front();
    if (m_entries.empty()) return false;
    *entry = std::move(m_entries.front());
    m_entries.pop_front();
    return true;
}

void EncoderJobRunner::Deliver(Entry& entry)
{
    if (entry.serial == 0) {
        m_fire(m_ids.error, {VARIANT::I4(entry.number), VARIANT::Str(std::string_view(entry.text))});
        m_fire(m_ids.complete, {});
        return;
    }
    if (!entry.final) {
        m_fire(entry.id, {VARIANT::I4(entry.number), VARIANT::Str(std::string_view(entry.text))});
        return;
    }
    Retire();
    // Both come after the job is gone, so their handlers may start the next one.
    EncoderResult result = std::move(m_result);
    if (FAILED(result.hr) && result.hr != E_ABORT)
        m_fire(m_ids.error, {VARIANT::I4(result.hr), VARIANT::Str(std::string_view(result.text))});
    m_fire(m_ids.complete, {});
}

void EncoderJobRunner::ClearFigures()
{
    m_progress = m_duration = m_elapsed = 0.0;
}

void EncoderJobRunner::Refuse(HRESULT hr, std::string text)
{
    Post({0, false, m_ids.error, LONG(hr), std::move(text)});
}

void EncoderJobRunner::Run(std::unique_ptr<EncoderWork> work)
{
    m_work = std::move(work);
    m_ran = false;
    const unsigned serial = ++m_serial;
    m_result = {};
    m_workEnded = false;
    m_started = std::chrono::steady_clock::now();
    {
        ComPtr<IUnknown> keepAlive(m_identity);
        m_fire(m_ids.aboutToRun, {});
        // A handler of AboutToRun may have stopped the job (its Complete is then raised).
        if (!m_work || m_serial != serial) return;
    }
    EncoderWork* job = m_work.get();
    m_ran = true;
    m_worker = std::thread([this, job, serial] {
        EncoderResult result = job->Run([this, serial](LONG number, std::string text) {
            if (m_ids.statusMessage) Post({serial, false, m_ids.statusMessage, number, std::move(text)});
        });
        m_result = std::move(result);
        m_ended = std::chrono::steady_clock::now();
        m_workEnded.store(true, std::memory_order_release);
        Post({serial, true, 0, 0, ""});
    });
}

void EncoderJobRunner::Stop()
{
    if (!m_work) return;
    ComPtr<IUnknown> keepAlive(m_identity);
    const unsigned serial = m_serial;
    m_work->Cancel();
    if (!m_ran) {
        // Stopped from inside AboutToRun: the work never ran and wrote nothing.
        m_result = {E_ABORT, ""};
        m_ended = std::chrono::steady_clock::now();
        m_workEnded = true;
        Retire();
        m_fire(m_ids.complete, {});
        return;
    }
    if (m_worker.joinable()) m_worker.join();  // the work has posted its last entry
    // What it raised, in order, up to its end (earlier refusals' events are older still).
    Entry entry;
    while (m_work && m_serial == serial && PopFront(&entry)) Deliver(entry);
}

void EncoderJobRunner::Retire()
{
    if (m_worker.joinable()) m_worker.join();
    m_progress = m_work ? m_work->Progress() : m_progress;
    m_duration = m_work ? m_work->Duration() : m_duration;
    m_elapsed = Seconds(m_workEnded ? m_ended : std::chrono::steady_clock::now());
    m_work.reset();
}

double EncoderJobRunner::Seconds(std::chrono::steady_clock::time_point until) const
{
    return std::chrono::duration<double>(until - m_started).count();
}

double EncoderJobRunner::Progress() const
{
    return m_work ? m_work->Progress() : m_progress;
}

double EncoderJobRunner::Duration() const
{
    return m_work ? m_work->Duration() : m_duration;
}

double EncoderJobRunner::Elapsed() const
{
    if (!m_work) return m_elapsed;
    if (m_workEnded.load(std::memory_order_acquire)) return Seconds(m_ended);
    return Seconds(std::chrono::steady_clock::now());
}
