// The job and event model of the encoder controls (the MPEG and the WMV encoder): one job at a
// time on a worker thread, its events raised on the apartment thread through the control's
// hidden message window, as the AVI encoder raises its own.
//
// Events of one StartConversion, in this order:
//   refused (EncoderJobRunner::Refuse)  Error(code, text), then Complete, both from the message
//                                       queue once the call has returned (so a host marks its job
//                                       first).
//   accepted (Run)                      AboutToRun inside StartConversion, just before the worker
//                                       starts; StatusMessage(n, text) as the work reports its
//                                       steps; when the work has ended (its files closed and in
//                                       place, or removed): Error only when it failed, then
//                                       Complete, from the message queue.
//   stopped (Stop)                      the work ends within about a second, what it wrote left
//                                       whole; the events it had raised and not yet delivered,
//                                       then Complete (Error too when it had failed before the
//                                       stop), all before StopConversion returns. A stop from
//                                       inside AboutToRun ends the job before it runs: Complete
//                                       alone, nothing written.
// Every accepted job gets exactly one Complete. A job is current from Run until its Complete is
// raised, and the job is retired (its worker joined) before that Complete, so a Complete
// handler may start the next job. A start while a job is current is refused without events
// (Busy; the control answers it as its contract says). Stop with no current job does nothing.
//
// Timing: Elapsed counts from Run and stops when the work ends; Progress and Duration are the
// work's while it runs and keep their last values once it ended. A start attempt that is not
// refused as Busy clears them to 0 (ClearFigures).
//
// Ownership: the control owns the runner (a member), the runner owns the message window, the
// current work and its worker thread. Destroying the runner stops the work and waits for it,
// raising nothing. Threads: every member on the apartment thread, except that the work's own
// Run is on the worker thread; the queue between them is guarded by its lock.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/unknown.h"
#include "com/variant.h"
#include "win/messages.h"

// How a job ended: S_OK; E_ABORT when it was stopped (Complete alone); any other failure with
// its English text (Error, then Complete).
struct EncoderResult {
    HRESULT hr = S_OK;
    std::string text;
};

// The dispatch ids of a control's events; statusMessage 0: the control has none.
struct EncoderEventIds {
    DISPID aboutToRun = 0;
    DISPID complete = 0;
    DISPID error = 0;
    DISPID statusMessage = 0;
};

// A component's job, as the runner drives it.
class EncoderWork {
public:
    virtual ~EncoderWork() = default;
    // Worker thread: the whole job, its files renamed into place or removed before it returns.
    // `status` raises StatusMessage(number, text) (any thread).
    virtual EncoderResult Run(const std::function<void(LONG, std::string)>& status) = 0;
    // Any thread: asks Run to end soon.
    virtual void Cancel() = 0;
    // Any thread: seconds of the range converted so far, and the range's length.
    virtual double Progress() const = 0;
    virtual double Duration() const = 0;
};

class EncoderJobRunner {
public:
    // `fire` raises one event on the control's connection point.
    using FireFn = std::function<void(DISPID, std::vector<VARIANT>)>;
    EncoderJobRunner(EncoderEventIds ids, FireFn fire);
    ~EncoderJobRunner();
    EncoderJobRunner(const EncoderJobRunner&) = delete;
    EncoderJobRunner& operator=(const EncoderJobRunner&) = delete;

    // Makes the message window; `identity` (the control's controlling unknown, not owned) is
    // held while an event is raised, since a handler may drop the host's last reference.
    bool Create(IUnknown* identity);

    bool Busy() const { return m_work != nullptr; }
    void ClearFigures();
    // Posts Error(hr, text) and Complete for a start that was refused.
    void Refuse(HRESULT hr, std::string text);
    // Makes `work` the current job: raises AboutToRun, then starts its worker (unless a
    // handler of AboutToRun stopped it).
    void Run(std::unique_ptr<EncoderWork> work);
    void Stop();

    double Progress() const;
    double Duration() const;
    double Elapsed() const;

private:
    struct Entry {
        unsigned serial = 0;  // the job's; 0: a refused start
        bool final = false;   // the job's end: Error when it failed, then Complete
        DISPID id = 0;        // otherwise the event to raise
        LONG number = 0;
        std::string text;
    };
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);
    void Post(Entry entry);  // any thread
    bool PopFront(Entry* entry);
    void Deliver(Entry& entry);
    // Joins the worker, freezes the figures and drops the work.
    void Retire();
    double Seconds(std::chrono::steady_clock::time_point until) const;

    EncoderEventIds m_ids;
    FireFn m_fire;
    IUnknown* m_identity = nullptr;
    HWND m_window = nullptr;

    std::unique_ptr<EncoderWork> m_work;  // the current job
    unsigned m_serial = 0;                // of the current (or last) job
    bool m_ran = false;                   // its worker was started
    std::thread m_worker;
    EncoderResult m_result;  // written by the worker before its final entry
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_ended;  // by the worker, then m_workEnded
    std::atomic<bool> m_workEnded{false};
    double m_progress = 0.0;  // frozen figures of the last job
    double m_duration = 0.0;
    double m_elapsed = 0.0;

    std::mutex m_lock;  // guards m_entries
    std::deque<Entry> m_entries;
};
