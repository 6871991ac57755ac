// The front end's last video filter: stretches each picture to the group's size (no aspect
// kept) and converts it to the connection's format in one libswscale pass, the result laid out
// as a DIB when that is bottom-up RGB (picture_converter.h); a picture already of that size
// and format passes as it is. A repeated picture reuses its conversion. Its output is the
// group's output pin: the group's media type with the frame time set, handed on through a
// queue whose thread runs what follows (compressor, multiplexer). A receiver whose first
// preference is a YUV type (a compressor coding 4:2:0) gets that type at the group's size
// and rate instead, so that decoded YUV reaches the encoder without a trip through RGB. Answers IMediaSeeking: duration
// the rendered range, position the stream time handed on.
//
// Ownership: the filter owns its pins and converter. Threads: apartment thread for connection,
// the output type and state; Receive / EndOfStream on the upstream streaming thread; the
// position is an atomic.
#pragma once

#include <atomic>

#include "media/core/picture_converter.h"
#include "media/graph/graph.h"
#include "media/graph/stream_position.h"
#include "media/graph/transform_filter.h"
#include "media/timeline/front_end_timing.h"

class VideoStretchFilter : public TransformFilter, public StreamPosition {
public:
    VideoStretchFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // The group's type (uncompressed RGB with a VIDEOINFOHEADER); the frame time is set from
    // the timing. Before the output connects.
    HRESULT SetOutputType(const AM_MEDIA_TYPE& groupType);
    void SetTiming(const GroupTiming& timing);
    const AM_MEDIA_TYPE& OutputType() const { return m_outputType; }

    // IMediaSeeking: the rest in StreamPosition.
    HRESULT GetDuration(LONGLONG* duration) override;

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& mt) override;
    // The group's type, or the group's picture in a YUV format a receiver prefers.
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetOutputType(int position, AM_MEDIA_TYPE* mt) override;
    bool FirstOutputProposal(IPin* receivePin, AM_MEDIA_TYPE* mt) override;
    HRESULT StartStreaming() override;
    void StopStreaming() override;
    size_t QueuedThisRun() override { return QueuedPicturesFor(Output().CurrentType()); }
    FlowResult Transform(const MediaSample& sample) override;
    void RestartStream() override;

private:
    // The group's picture as `subtype` (a YUV subtype); false for any other subtype.
    bool YuvTwin(const GUID& subtype, AM_MEDIA_TYPE* mt) const;

    AM_MEDIA_TYPE m_outputType;
    GroupTiming m_timing;
    PictureConverter m_converter;
};
