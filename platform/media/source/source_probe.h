// A source file's facts as its container headers tell them, for callers that decide about a
// job before any graph or pipeline runs (the MPEG and WMV encoders' probe and start checks).
// Opened and closed through the source reader (source_reader.h), with its failures and its
// playlist rule; nothing is decoded.
//
// Ownership: results are values. Threads: any; each call opens and closes the file on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/core/media_values.h"
#include "media/core/mediatypes.h"

struct ProbedStream {
    GUID majortype;          // MEDIATYPE_Video or MEDIATYPE_Audio
    std::string codec;       // libavcodec's short name ("wmv2", "wmav2", ...)
    bool decodable = false;  // a decoder here can play it
    double length = 0.0;     // seconds, 0 when unknown
    // Video
    int width = 0;
    int height = 0;
    MediaRational displayAspect;  // the picture's shape as shown (its pixel shape applied)
    double frameRate = 0.0;       // by the source reader's frame-rate rule; 0 when nothing tells it
    // Audio
    int sampleRate = 0;
    int channels = 0;
    int64_t bitRate = 0;  // bit/s as the container states it, 0 when it does not
};

struct SourceProbe {
    std::string openedPath;             // the path given, or the playlist entry it stands for
    double duration = 0.0;              // the container's length in seconds, 0 when it does not say
    int64_t bitRate = 0;                // bit/s of the whole file, 0 when unknown
    std::vector<ProbedStream> streams;  // audio and video only, in container order
};

// S_OK with *probe filled, or the source reader's failure (SourceReader::Open) with *probe
// left empty.
HRESULT ProbeMediaFile(const std::string& path, SourceProbe* probe);

// The file a source path stands for: the path itself, or the entry the registered source
// filter of its extension resolves it to (an .asx playlist's first local entry).
HRESULT ResolveSourcePath(const std::string& path, std::string* resolved);

// A read of the source file failed (an I/O error) during a conversion.
inline constexpr HRESULT kSourceReadError = HRESULT(0x8007001E);  // HRESULT_FROM_WIN32(ERROR_READ_FAULT)
inline constexpr const char* kSourceReadErrorText =
    "The source file could not be read further: reading it failed (an error of the disk or the file system). The "
    "conversion ended there.";
