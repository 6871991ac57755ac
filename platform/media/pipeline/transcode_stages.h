// Inside RunTranscode: what its stages share (TranscodeRun) and the two stages. Each stage
// owns its decoder, which the job's reading thread drives (Decode), and its own threads, which
// turn the decoded frames into encoded packets written to the stage's output.
//
// Ownership: RunTranscode owns the run, the stages and the outputs, and outlives every thread;
// a stage borrows its output and the run. Threads: Open, Decode, EndOfInput, Start and Join on
// the reading thread; everything else on the stage's own threads, as marked.
#pragma once

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "media/core/bounded_queue.h"
#include "media/core/ffmpeg_util.h"
#include "media/core/resampler.h"
#include "media/core/scaler.h"
#include "media/pipeline/transcode_job.h"
#include "media/pipeline/transcode_output.h"
#include "media/pipeline/transcode_rules.h"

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

class VideoStage {
public:
    explicit VideoStage(TranscodeRun& run) : m_run(run) {}
    ~VideoStage();

    // `source` may be null (a filler stage). `sourceRate` is the source reader's rate for it.
    HRESULT Open(AVStream* source, double sourceRate, const TranscodeVideoSettings& settings,
                 const TranscodeRange& range, TranscodeOutput* output, std::string* message);
    AVRational OutputRate() const { return m_rate; }
    AVStream* SourceStream() const { return m_source; }
    // Frame times after decoding: the frame's pts in the source stream's time base.
    // Seconds a decoded frame lasts: its packet's duration, else one source frame.
    double FrameLength(const AVFrame* frame) const;
    // Decodes `packet` (null: drains the decoder) and hands the frames on. False once the stage
    // wants no more (its range is done, or the job stops). Reading thread.
    bool Decode(const AVPacket* packet, std::vector<AVFramePtr>* held);
    bool Deliver(AVFramePtr frame);
    // Seconds of a decoded frame from the source's origin.
    double FrameSeconds(const AVFrame* frame) const;
    void FlushDecoder();  // after a seek
    void EndOfInput();
    void Start();
    void Join();

private:
    void RateLoop();    // own thread
    void EncodeLoop();  // own thread
    bool Emit(const AVFrame* shown, int64_t index);
    AVFramePtr Convert(const AVFrame* frame);
    AVFramePtr FittedPicture(const AVFrame* frame);
    AVFramePtr BlackPicture();

    TranscodeRun& m_run;
    TranscodeOutput* m_output = nullptr;
    int m_outputStream = -1;
    AVStream* m_source = nullptr;
    AVCodecContextPtr m_decoder;
    AVCodecContextPtr m_encoder;
    Scaler m_scaler;  // the rate thread's
    AVRational m_rate{25, 1};
    AVRational m_sampleAspect{1, 1};
    PictureRect m_fit;      // where the source's picture goes in the output's
    bool m_fitted = false;  // m_fit is not the whole picture
    int m_quantiser = 0;
    double m_sourceRate = 0.0;
    double m_tolerance = 0.02;
    TranscodeRange m_range;
    int64_t m_firstIndex = 0;
    int64_t m_endIndex = std::numeric_limits<int64_t>::max();
    int64_t m_lastPts = AV_NOPTS_VALUE;  // reading thread: the last decoded frame's time
    bool m_keepsTimes = false;           // the output keeps times: no pictures before the first frame
    FrameQueue m_decoded{8};
    FrameQueue m_encode{8};
    std::thread m_rateThread;
    std::thread m_encodeThread;
};

class AudioStage {
public:
    explicit AudioStage(TranscodeRun& run) : m_run(run) {}
    ~AudioStage();

    HRESULT Open(AVStream* source, const TranscodeAudioSettings& settings, const TranscodeRange& range,
                 TranscodeOutput* output, std::string* message);
    AVStream* SourceStream() const { return m_source; }
    bool Decode(const AVPacket* packet, std::vector<AVFramePtr>* held);
    bool Deliver(AVFramePtr frame);
    double FrameSeconds(const AVFrame* frame) const;
    void FlushDecoder();
    void EndOfInput();
    void Start();
    void Join();

private:
    void Loop();  // own thread
    bool Resample(const AVFrame* frame);
    bool Place(const AVFrame* converted, int64_t position);
    bool Silence(int64_t count);
    bool EncodeFull(bool final);
    bool SendFrame(AVFrame* frame);

    TranscodeRun& m_run;
    TranscodeOutput* m_output = nullptr;
    int m_outputStream = -1;
    AVStream* m_source = nullptr;
    AVCodecContextPtr m_decoder;
    AVCodecContextPtr m_encoder;
    Resampler m_resampler;
    SampleFifo m_fifo;  // frames of the encoder's size
    TranscodeRange m_range;
    int64_t m_firstSample = 0;  // range in output samples from the origin
    int64_t m_endSample = std::numeric_limits<int64_t>::max();
    int64_t m_written = 0;               // next output sample to place into the FIFO
    int64_t m_next = -1;                 // where the resampler's next output sample lies; -1 before the first
    int64_t m_encoded = 0;               // samples sent to the encoder, the priming counted
    int64_t m_lastPts = AV_NOPTS_VALUE;  // reading thread
    FrameQueue m_decoded{64};
    std::thread m_thread;
};
