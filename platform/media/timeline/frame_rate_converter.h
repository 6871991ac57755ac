// The front end's video timing filter: trims a group's video to its clip and puts it on the
// group's picture grid.
//
// Picture n of the group shows, at timeline time start + n / rate: inside the clip, the latest
// source frame due by the clip's file time there (a frame counts as due up to a tolerance:
// half an output frame, or half a source frame when shorter, so rounded container times keep
// equal rates one to one); before the first frame arrives, the first frame; after the last,
// the last, up to that frame's own end; outside the clip, black. So frames are repeated or
// dropped, never made up, and a repeated frame is another reference to the same picture. Once
// the group's last picture is out, or the source has ended and the next picture would start
// past its last frame (a container's length often lies beyond it), end of stream follows and
// upstream hears EndOfStream. A source that brings no frame at all leaves the group black.
//
// Output: the input's pictures unchanged, with the group's frame time as AvgTimePerFrame and
// sample times from 0 on the grid; handed on through a queue whose thread runs what follows.
//
// Ownership: the filter owns its pins and the frames it holds. Threads: apartment thread for
// connection, timing and state; Transform / EndOfInput on the upstream streaming thread.
#pragma once

#include "media/core/ffmpeg_util.h"
#include "media/graph/transform_filter.h"
#include "media/timeline/front_end_timing.h"

class FrameRateConverterFilter : public TransformFilter {
public:
    FrameRateConverterFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid) { return GetFilterInterface(riid); }

    void SetTiming(const GroupTiming& timing) { m_timing = timing; }
    const GroupTiming& Timing() const { return m_timing; }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    HRESULT StartStreaming() override;
    void StopStreaming() override;
    size_t QueuedThisRun() override { return QueuedPicturesFor(Input().CurrentType()); }
    FlowResult Transform(const MediaSample& sample) override;
    FlowResult EndOfInput() override;
    // Starts the grid again.
    void RestartStream() override;

private:
    // Hands out picture m_next showing `frame`; false when the stream stops there.
    bool Show(const AVFrame* frame, FlowResult* result);
    const AVFrame* Black();
    REFERENCE_TIME TimelineTimeOf(int64_t picture) const;

    GroupTiming m_timing;
    // Streaming state (reset on start and flush).
    int64_t m_next = 0;
    int64_t m_count = 0;
    REFERENCE_TIME m_tolerance = 0;
    REFERENCE_TIME m_sourceEnd = 0;  // timeline time where the latest frame ends
    AVFramePtr m_current;
    AVFramePtr m_black;
    bool m_done = false;
};
