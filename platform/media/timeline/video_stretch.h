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
#include "media/graph/filter_base.h"
#include "media/graph/graph.h"
#include "media/graph/output_queue.h"
#include "media/timeline/front_end_timing.h"

class VideoStretchFilter;

class StretchInputPin : public BaseInputPin {
public:
    explicit StretchInputPin(VideoStretchFilter* filter);
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;

protected:
    FlowResult OnReceive(const MediaSample& sample) override;
    FlowResult OnEndOfStream() override;
    void OnBeginFlush() override;
    void OnEndFlush() override;

private:
    VideoStretchFilter* m_owner;
};

class StretchOutputPin : public QueuedOutputPin {
public:
    explicit StretchOutputPin(VideoStretchFilter* filter);
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(int position, AM_MEDIA_TYPE* mt) override;

private:
    VideoStretchFilter* m_owner;
};

class VideoStretchFilter : public BaseFilter, public IMediaSeeking {
public:
    VideoStretchFilter();
    static ComModule& Module();
    void* GetInterface(REFIID riid);
    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    // The group's type (uncompressed RGB with a VIDEOINFOHEADER); the frame time is set from
    // the timing. Before the output connects.
    HRESULT SetOutputType(const AM_MEDIA_TYPE& groupType);
    void SetTiming(const GroupTiming& timing);
    const AM_MEDIA_TYPE& OutputType() const { return m_outputType; }
    // The group's type, or the group's picture in a YUV format a receiver prefers.
    bool CanDeliver(const AM_MEDIA_TYPE& mt) const;
    // The group's picture as `subtype` (a YUV subtype); false for any other subtype.
    bool YuvTwin(const GUID& subtype, AM_MEDIA_TYPE* mt) const;
    StretchOutputPin& Output() { return m_output; }

    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;

    // Streaming thread.
    FlowResult Stretch(const MediaSample& sample);
    FlowResult End();
    void Restart();

protected:
    HRESULT OnActive() override;
    void OnInactive() override;

private:
    StretchInputPin m_input;
    StretchOutputPin m_output;
    AM_MEDIA_TYPE m_outputType;
    GroupTiming m_timing;
    PictureConverter m_converter;
    std::atomic<REFERENCE_TIME> m_position{0};
};
