// What filters of the graph half share while streaming: telling the graph about an event or a
// failure, finding the filter downstream that failed, and asking upstream filters for the
// stream's duration.
//
// Threads: NotifyGraphEvent and NotifyStreamingError on any streaming thread (connections do
// not change while filters run); UpstreamDuration on the apartment thread or, while running,
// any thread. Nothing here keeps a reference.
#pragma once

#include "media/graph/filter_base.h"
#include "media/graph/graph.h"

// Hands an event to the graph `filter` belongs to (IMediaEventSink); nothing when it is in none.
void NotifyGraphEvent(BaseFilter* filter, LONG code, LONG_PTR param1, LONG_PTR param2);

// The failure behind an Error answer to a delivery from `output`: the LastError of the first
// filter downstream that has one (following every connected output), E_FAIL when none says.
HRESULT FindDownstreamFailure(BasePin* output);

// `output` delivered and heard FlowResult::Error: notifies the graph of output's filter with
// EC_ERRORABORT and the failure found downstream.
void NotifyStreamingError(BasePin* output);

// The longest duration (100 ns) that a filter upstream of `input` reports through
// IMediaSeeking, following each filter's connected inputs until one answers; 0 when none does.
LONGLONG UpstreamDuration(IPin* input);
