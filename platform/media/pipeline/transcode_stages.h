// Inside RunTranscode: its two stages. The video stage converts the frame rate and the picture
// on one thread and encodes on another; the audio stage resamples, cuts to the range, makes
// encoder-sized frames and encodes on one.
//
// Ownership: as TranscodeStage (stage.h). Threads: Open on the reading thread before Start;
// the rest as marked.
#pragma once

#include <limits>

#include "media/core/ffmpeg_util.h"
#include "media/core/resampler.h"
#include "media/core/scaler.h"
#include "media/pipeline/stage.h"
#include "media/pipeline/transcode_rules.h"

class VideoStage final : public TranscodeStage {
public:
    explicit VideoStage(TranscodeRun& run) : TranscodeStage(run, 0, "video", 8) {}
    ~VideoStage() override { Shutdown(); }

    // `source` may be null (a filler stage). `sourceRate` is the source reader's rate for it.
    HRESULT Open(AVStream* source, double sourceRate, const TranscodeVideoSettings& settings,
                 const TranscodeRange& range, TranscodeOutput* output, std::string* message);
    AVRational OutputRate() const { return m_rate; }
    // Seconds a decoded frame lasts: its packet's duration, else one source frame.
    double FrameLength(const AVFrame* frame) const;

private:
    void StampDecoded(AVFrame* frame) override;
    std::vector<std::function<void()>> Loops() override;
    void RateLoop();    // own thread
    void EncodeLoop();  // own thread
    bool Emit(const AVFrame* shown, int64_t index);
    AVFramePtr Convert(const AVFrame* frame);
    AVFramePtr FittedPicture(const AVFrame* frame);
    AVFramePtr BlackPicture();

    Scaler m_scaler;  // the rate thread's
    AVRational m_rate{25, 1};
    AVRational m_sampleAspect{1, 1};
    PictureRect m_fit;      // where the source's picture goes in the output's
    bool m_fitted = false;  // m_fit is not the whole picture
    int m_quantiser = 0;
    double m_sourceRate = 0.0;
    double m_tolerance = 0.02;
    int64_t m_firstIndex = 0;
    int64_t m_endIndex = std::numeric_limits<int64_t>::max();
    bool m_keepsTimes = false;  // the output keeps times: no pictures before the first frame
    FrameQueue m_encode{8};     // converted pictures, rate thread to encoder thread
};

class AudioStage final : public TranscodeStage {
public:
    explicit AudioStage(TranscodeRun& run) : TranscodeStage(run, 1, "audio", 64) {}
    ~AudioStage() override { Shutdown(); }

    HRESULT Open(AVStream* source, const TranscodeAudioSettings& settings, const TranscodeRange& range,
                 TranscodeOutput* output, std::string* message);

private:
    void StampDecoded(AVFrame* frame) override;
    std::vector<std::function<void()>> Loops() override;
    void Loop();  // own thread
    bool Resample(const AVFrame* frame);
    bool Place(const AVFrame* converted, int64_t position);
    bool Silence(int64_t count);
    bool EncodeFull(bool final);

    Resampler m_resampler;
    SampleFifo m_fifo;          // frames of the encoder's size
    int64_t m_firstSample = 0;  // range in output samples from the origin
    int64_t m_endSample = std::numeric_limits<int64_t>::max();
    int64_t m_written = 0;  // next output sample to place into the FIFO
    int64_t m_next = -1;    // where the resampler's next output sample lies; -1 before the first
    int64_t m_encoded = 0;  // samples sent to the encoder, the priming counted
};
