// The media detector: a file's streams and their facts, without decoding the file.
//
//   CoCreateInstance(CLSID_MediaDet, ..., IMediaDet) -> put_Filename -> get_OutputStreams ->
//   per stream put_CurrentStream, get_StreamType / get_StreamMediaType, and for video
//   get_FrameRate and get_StreamLength.
//
// Streams are the file's audio and video streams in container order (source_reader.h);
// put_Filename fails with the reader's HRESULT and leaves the detector with no file.
// Registered in-process when the media library loads. Ownership: get_StreamMediaType fills
// the caller's AM_MEDIA_TYPE (the caller frees it with FreeMediaType). Threads: one thread at
// a time (the creating apartment).
#pragma once

#include "com/bstr.h"
#include "media/core/mediatypes.h"

inline constexpr CLSID CLSID_MediaDet = MakeGuid("{65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA}");

struct IMediaDet : IUnknown {
    static constexpr GUID iid = MakeGuid("{65BD0710-24D2-4FF7-9324-ED2E5D3ABAFA}");
    // 0 streams before a file is set.
    virtual HRESULT get_OutputStreams(LONG* count) = 0;
    virtual HRESULT get_CurrentStream(LONG* index) = 0;
    // E_INVALIDARG for an index outside 0 .. streams - 1 (the current stream stays).
    virtual HRESULT put_CurrentStream(LONG index) = 0;
    // MEDIATYPE_Video or MEDIATYPE_Audio. E_INVALIDARG without a file.
    virtual HRESULT get_StreamType(GUID* type) = 0;
    // Seconds. E_INVALIDARG without a file.
    virtual HRESULT get_StreamLength(double* length) = 0;
    // The file given to the last successful put_Filename (null before one).
    virtual HRESULT get_Filename(BSTR* name) = 0;
    // Opens the file (UTF-16 path); current stream 0. A failure leaves no file set.
    virtual HRESULT put_Filename(BSTR name) = 0;
    // The stream's type: VIDEOINFOHEADER with width, height (positive) and the frame time for
    // video, WAVEFORMATEX for audio.
    virtual HRESULT get_StreamMediaType(AM_MEDIA_TYPE* type) = 0;
    // Frames per second of a video stream (0.0 when nothing tells it); VFW_E_INVALIDMEDIATYPE
    // for an audio stream.
    virtual HRESULT get_FrameRate(double* rate) = 0;
};
inline constexpr const GUID& IID_IMediaDet = IMediaDet::iid;
