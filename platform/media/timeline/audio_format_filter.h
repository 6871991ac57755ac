// The front end's audio filter: trims a group's sound to its clip, resamples it to the group's
// format (PCM 16-bit interleaved at the group's rate and channel count, libswresample) and
// places it on the group's sample grid: sample k at timeline time start + k / rate. Gaps (no
// clip there, a source that starts late or jumps) are silence, overlaps are dropped; the group
// ends with the source's last sample, or at round(range x rate) samples when the range ends
// first, and a source that brings no sound at all gives silence for the whole range; then end
// of stream follows and upstream hears EndOfStream. Its output is the group's output pin, handed on
// through a queue whose thread runs what follows. Answers IMediaSeeking like the video
// stretch filter.
//
// Ownership: the filter owns its pins and resampler. Threads: apartment thread for connection,
// timing and state; Receive / EndOfStream on the upstream streaming thread.
#pragma once

#include <atomic>

#include "media/core/ffmpeg_util.h"
#include "media/core/resampler.h"
#include "media/graph/graph.h"
#include "media/graph/stream_position.h"
#include "media/graph/transform_filter.h"
#include "media/timeline/front_end_timing.h"

class AudioFormatFilter : public TransformFilter, public StreamPosition {
public:
    AudioFormatFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // Rate and channels come from the timing. Before the output connects.
    void SetTiming(const GroupTiming& timing) { m_timing = timing; }
    AM_MEDIA_TYPE OutputType() const;

    // IMediaSeeking: the rest in StreamPosition.
    HRESULT GetDuration(LONGLONG* duration) override;

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    HRESULT StartStreaming() override;
    void StopStreaming() override;
    FlowResult Transform(const MediaSample& sample) override;
    FlowResult EndOfInput() override;
    void RestartStream() override;

private:
    // Places `count` converted samples meant for grid position `position`.
    FlowResult Place(AVFramePtr converted, int64_t position);
    FlowResult Silence(int64_t count);
    FlowResult Send(AVFramePtr frame);
    // Ends the group; `pad`: with silence up to the range's end.
    FlowResult Finish(bool pad = true);
    AVFramePtr NewFrame(int samples);
    // The grid window the clip covers.
    int64_t WindowStart() const;
    int64_t WindowEnd() const;

    GroupTiming m_timing;
    Resampler m_resampler;
    int64_t m_total = 0;    // samples of the range
    int64_t m_written = 0;  // samples handed on
    int64_t m_next = -1;    // grid position of the resampler's next output; -1 before the first
    bool m_done = false;
};
