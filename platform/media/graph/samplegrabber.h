// The sample grabber and the colour converter: the two pass-through filters a graph of ours
// holds besides sources, transforms and the multiplexer.
//
// Sample grabber (CLSID_SampleGrabber, IBaseFilter + ISampleGrabber): its input takes only
// types that match the partial type given to SetMediaType (every identity that is not GUID_NULL
// must be equal; all types before one is set); its output offers exactly the type its input
// connected with and hands every sample on unchanged, on the thread that delivered it.
//
// Colour converter (CLSID_Colour, "Color Space Converter"): input any uncompressed video
// (RGB8 excepted); output the same picture size and rate as RGB32, RGB24, RGB555, RGB565, YUY2
// or I420, in that order of preference. Each picture is converted once (libswscale); a picture
// handed on again (a repeated frame) reuses its conversion. The graph inserts it by itself.
//
// Ownership: as filters.h. Threads: apartment thread for everything but the streaming calls.
#pragma once

#include "media/graph/filters.h"

struct ISampleGrabber : IUnknown {
    static constexpr GUID iid = MakeGuid("{6B652FFF-11FE-4FCE-92AD-0266B5D7C78F}");
    // A partial type (copied); only while the input is not connected (VFW_E_ALREADY_CONNECTED).
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) = 0;
    // The input's connection type; VFW_E_NOT_CONNECTED (and an empty type) when not connected.
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* mt) = 0;
};

inline constexpr CLSID CLSID_SampleGrabber = MakeGuid("{C1F400A0-3F08-11D3-9F0B-006008039E37}");
inline constexpr CLSID CLSID_Colour = MakeGuid("{1643E180-90F5-11CE-97D5-00AA0055595A}");

inline constexpr const GUID& IID_ISampleGrabber = ISampleGrabber::iid;
