// The media probe: what a conversion learns about its source before any graph exists (video
// and audio present, and the video stream's frame rate, length and picture size), read with
// the media detector. The caller judges the facts: the probe refuses nothing.
//
// Ownership: the caller owns the SourceFacts; the detector is created and released inside
// ProbeSource. Threads: the apartment thread of the calling engine.
#pragma once

#include "com/bstr.h"
#include "com/types.h"

struct IMediaDet;

struct SourceFacts {
    double FrameRate = 0.0;    // frames per second of the video stream, as the detector reports it
    double VideoLength = 0.0;  // seconds
    // Both stay true when the detector cannot open the file.
    VARIANT_BOOL HasVideo = VARIANT_TRUE;
    VARIANT_BOOL HasAudio = VARIANT_TRUE;
    LONG Width = 0;   // biWidth of the video stream's format
    LONG Height = 0;  // |biHeight|: top-down pictures count as tall as bottom-up ones
};

// Resets `facts` to the values above, then fills them from `source` (a file path): each
// stream in order, the last video stream winning. A format block of another layout than
// VIDEOINFOHEADER (or too short, or absent) leaves the size as it was. Always S_OK;
// E_POINTER only for a null `facts`.
HRESULT ProbeSource(const BSTR& source, SourceFacts* facts);
// The same on a detector the caller made (borrowed), in the calls' order: put_Filename,
// get_OutputStreams, then per stream put_CurrentStream, get_StreamType and, for video,
// get_FrameRate, get_StreamLength, get_StreamMediaType.
HRESULT ProbeSource(IMediaDet* detector, const BSTR& source, SourceFacts* facts);
