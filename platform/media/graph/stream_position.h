// IMediaSeeking for a filter that reports where its stream is and seeks nowhere: it can tell
// its duration (the filter's own), the stop position (the duration) and the current position,
// the stream time the filter last handed on or wrote.
//
// Ownership: a base of the filter, which answers IID_IMediaSeeking with it. Threads: the
// position is an atomic set on the streaming thread and read from any; the duration is the
// filter's to make safe to read while streaming.
#pragma once

#include <atomic>

#include "media/graph/graph.h"

class StreamPosition : public IMediaSeeking {
public:
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetStopPosition(LONGLONG* stop) override { return GetDuration(stop); }
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;

protected:
    StreamPosition() = default;
    ~StreamPosition() = default;
    void SetPosition(REFERENCE_TIME position) { m_position.store(position); }

private:
    std::atomic<REFERENCE_TIME> m_position{0};
};
