// One Pswright job and the events it raises. The job runs on a worker thread of its own: it
// reads the source's facts, encodes the two elementary-stream files (RunTranscode) and, with
// Multiplex, joins them into the output (RunMultiplex). Its events go through a
// PswrightEventQueue: the worker queues them and posts one wake-up message per event to the
// control's message window, whose procedure fires them on the apartment thread.
//
// Events of a job, in this order: AboutToRun; StatusMessage(1, "Encoding..."); with Multiplex
// StatusMessage(2, "Multiplexing..."); Complete. A failure raises Error(HRESULT, text) and then
// Complete; a stop raises Complete alone, once what was written is in place.
//
// Ownership: the control owns the job and shares the event queue with it; the worker thread
// lives no longer than the job. Threads: Start, Stop and the destructor on the apartment
// thread; Progress, Duration and Elapsed on any; the event queue's Post on any, Pop on the
// window's thread. The queue's lock guards its events; the job's values are atomics.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "PswrightTarget.h"
#include "com/dispatch.h"
#include "media/pipeline/transcode_job.h"
#include "win/messages.h"
#include "win/owned_files.h"

// The wake-up message of a control's window: one event is waiting.
constexpr UINT WM_PSWRIGHT_EVENT = WM_APP + 0x150;

struct PswrightEvent {
    DISPID id = 0;
    LONG number = 0;   // StatusMessage's and Error's integer
    std::string text;  // their text (UTF-8)
};

class PswrightEventQueue {
public:
    explicit PswrightEventQueue(HWND window) : m_window(window) {}
    // Any thread. Lost when the window is gone (the control is going too).
    void Post(PswrightEvent event);
    // The window's thread: the oldest event, if any.
    std::optional<PswrightEvent> Pop();

private:
    HWND m_window;
    std::mutex m_lock;
    std::deque<PswrightEvent> m_events;
};

struct PswrightJobRequest {
    PswrightSettings settings;
    std::string sourceFile;  // UTF-8
    std::string outputFile;  // UTF-8
    double startTime = 0.0;
    double endTime = 0.0;
};

// Every file a job writes, by its final name: the output, then the two elementary-stream files
// (index kJobVideoFile, kJobAudioFile). The job writes each under its temporary name
// (win/owned_files.h) and renames them into place when it ends: the elementary files, and with
// Multiplex the output joined from them. A stop keeps what was written (joined first); a
// failure keeps nothing and leaves every final name as it was.
constexpr size_t kJobOutputFile = 0;
constexpr size_t kJobVideoFile = 1;
constexpr size_t kJobAudioFile = 2;
OutputCommit PswrightJobFiles(const std::string& outputFile);

class CPswrightJob {
public:
    // `files`: PswrightJobFiles of the output, checked against the source and begun.
    CPswrightJob(PswrightJobRequest request, OutputCommit files, std::shared_ptr<PswrightEventQueue> events);
    ~CPswrightJob();  // stops the job
    CPswrightJob(const CPswrightJob&) = delete;
    CPswrightJob& operator=(const CPswrightJob&) = delete;

    void Start();
    // Until the worker has raised its last event.
    bool IsRunning() const { return m_elapsedAtEnd.load() < 0; }
    // Asks the job to end and waits for its worker, which finishes within about a second
    // (files closed, trailers written). A finished job just has its worker joined.
    void Stop();

    double Progress() const;  // seconds of the range encoded
    double Duration() const;  // the range's length
    double Elapsed() const;   // seconds since Start, frozen when the job ended

private:
    void Work();  // worker thread
    // Joins what the encoding wrote into the output, then renames the job's files into place.
    TranscodeResult Keep(PswrightPlan& plan);
    void Finish(const TranscodeResult& result);

    PswrightJobRequest m_request;
    OutputCommit m_files;  // worker thread once started
    std::shared_ptr<PswrightEventQueue> m_events;
    TranscodeControl m_encode;
    TranscodeControl m_join;
    std::chrono::steady_clock::time_point m_started;
    std::atomic<double> m_elapsedAtEnd{-1.0};  // -1 while running
    std::thread m_worker;
};
