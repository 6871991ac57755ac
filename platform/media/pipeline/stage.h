// Inside RunTranscode: what its stages share (TranscodeRun) and the shape every stage has
// (TranscodeStage). A stage owns a decoder, which the job's reading thread drives (Decode), a
// queue of decoded frames, an encoder whose packets go to the stage's output, and threads of
// its own that turn the one into the other. What a stage does between its queue and its
// encoder, on how many threads, is its own: the rest (opening the codecs, decoding, the end of
// the input, the stop, failures, encoding and writing) is here.
//
// Ownership: RunTranscode owns the run, the stages and the outputs, and outlives every thread;
// a stage borrows its output and the run. Threads: Open, Decode, Deliver, FlushDecoder,
// EndOfInput, Start and Join on the reading thread; everything else on the stage's own
// threads, as marked.
#pragma once

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/core/bounded_queue.h"
#include "media/core/ffmpeg_util.h"
#include "media/pipeline/transcode_job.h"
#include "media/pipeline/transcode_output.h"

using FrameQueue = BoundedQueue<AVFramePtr>;

// The state one job's threads share: the first failure, the stop, the progress of each stream.
class TranscodeRun {
public:
    explicit TranscodeRun(TranscodeControl& control) : m_control(control) {}

    TranscodeControl& Control() { return m_control; }
    // Records the first failure and stops everything. Any thread.
    void Fail(HRESULT hr, std::string message);
    // Stops every queue: frames waiting are dropped, each thread drains its encoder and ends.
    void Stop();
    // Stopped (cancelled, or failed) — checked by every loop. Also notices a Cancel.
    bool Stopping();
    // A queue that Stop aborts. Before the threads start.
    void AddQueue(FrameQueue* queue) { m_queues.push_back(queue); }
    // The seconds written of one stream (0 video, 1 audio); progress is the slower stream's.
    void ReportProgress(int stream, double seconds);
    void SetStreamPresent(int stream) { m_present[stream] = true; }

    TranscodeResult Result();

private:
    TranscodeControl& m_control;
    std::mutex m_lock;  // guards m_result
    TranscodeResult m_result;
    std::atomic<bool> m_stopped{false};
    std::vector<FrameQueue*> m_queues;  // fixed once the threads run
    std::atomic<double> m_progress[2] = {0.0, 0.0};
    bool m_present[2] = {false, false};  // fixed once the threads run
};

// Where in the source a job lies: the source's time origin and the range in seconds.
struct TranscodeRange {
    double origin = 0.0;  // the container's start time, seconds
    double start = 0.0;
    double end = std::numeric_limits<double>::infinity();  // the effective end
};

class TranscodeStage {
public:
    virtual ~TranscodeStage() = default;
    TranscodeStage(const TranscodeStage&) = delete;
    TranscodeStage& operator=(const TranscodeStage&) = delete;

    // The source's stream; null for a filler stage (no source stream: black, or silence).
    AVStream* SourceStream() const { return m_source; }
    // Seconds of a decoded frame from the source's origin.
    double FrameSeconds(const AVFrame* frame) const;
    // Decodes `packet` (null: drains the decoder) and hands the frames on, or into `held`
    // while the job checks where a seek landed. False once the stage wants no more (its range
    // is done, or the job stops).
    bool Decode(const AVPacket* packet, std::vector<AVFramePtr>* held);
    // Hands one decoded frame on; false as Decode.
    bool Deliver(AVFramePtr frame);
    void FlushDecoder();  // after a seek
    // The reading thread sends no more: the stage finishes what it has.
    void EndOfInput();
    void Start();
    void Join();

protected:
    // `stream`: 0 video, 1 audio; `kind` names it in messages ("video", "audio"); `queued`:
    // decoded frames waiting for the stage's threads.
    TranscodeStage(TranscodeRun& run, int stream, const char* kind, size_t queued);
    // Aborts the queues and joins the threads; every stage's destructor calls it first, while
    // what its threads use is still there.
    void Shutdown();

    // A further queue of the stage's own that the stop and Shutdown abort. In Open.
    void AddQueue(FrameQueue* queue)
    {
        m_queues.push_back(queue);
        m_run.AddQueue(queue);
    }
    // Opens the decoder for `source` (Open, with a source).
    HRESULT OpenDecoder(AVStream* source, std::string* message);
    // Makes m_encoder for the encoder `name`, to be set up and then opened by OpenEncoder.
    HRESULT CreateEncoder(const std::string& name, std::string* message);
    // Opens m_encoder with `options` and adds its stream to `output`.
    HRESULT OpenEncoder(const TranscodeOptions& options, TranscodeOutput* output, std::string* message);

    // The time a decoded frame has in the source's time base (its pts, set here). Reading thread.
    virtual void StampDecoded(AVFrame* frame) = 0;
    // The stage's loops, one thread each.
    virtual std::vector<std::function<void()>> Loops() = 0;

    // Sends `frame` (null: drains the encoder) and writes what comes out; false (the run
    // failed) when encoding or writing fails. The stage's threads, one at a time.
    bool Encode(AVFramePtr frame);

    TranscodeRun& m_run;
    TranscodeOutput* m_output = nullptr;
    int m_outputStream = -1;
    AVStream* m_source = nullptr;
    AVCodecContextPtr m_decoder;
    AVCodecContextPtr m_encoder;
    TranscodeRange m_range;
    int64_t m_lastPts = AV_NOPTS_VALUE;  // reading thread: where the last decoded frame ends or starts
    FrameQueue m_decoded;

private:
    std::string Kind(const char* capitalised) const;

    const int m_stream;
    const char* m_kind;
    std::vector<FrameQueue*> m_queues;  // what Shutdown aborts
    std::vector<std::thread> m_threads;
};
