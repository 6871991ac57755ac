// The source reader: opens a media file with libavformat and tells its audio and video
// streams' facts (major type, DirectShow-shaped format, frame rate, length).
//
// What opens: every regular local file libavformat recognises; a file whose extension is
// registered under HKCR\Media Type\Extensions\<.ext> with a "Source Filter" (.asx ->
// Tessel.ax) is first handed to that filter (IFileSourceFilter::Load) and, when the filter is
// a playlist (IPlaylistSource), the file its GetEntry names is opened instead; that entry is
// not resolved again. Paths are opened as local files only (no URL protocols, so a name
// never reaches the network).
//
// Failures, each with nothing left open:
//   HRESULT_FROM_WIN32(2)      the file does not exist (3: a folder of the path does not)
//   E_ACCESSDENIED             not readable, or a directory
//   VFW_E_UNKNOWN_FILE_TYPE    empty, not a regular file, not a format libavformat knows, or
//                              no audio or video stream
//   VFW_E_INVALID_FILE_FORMAT  recognised but unreadable (a truncated header, a stream whose
//                              format cannot be read)
//   the source filter's HRESULT for a registered extension (REGDB_E_CLASSNOTREG when its
//   class is not registered, VFW_E_NOT_FOUND for a playlist without a local entry, ...)
//
// Ownership: the reader owns the demuxer. Threads: one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/core/ffmpeg_util.h"
#include "media/core/mediatypes.h"
#include "media/source/source_probe.h"  // ResolveSourcePath, kSourceReadError

struct SourceStream {
    int index = -1;           // the container's stream index
    GUID majortype;           // MEDIATYPE_Video or MEDIATYPE_Audio
    AM_MEDIA_TYPE mediaType;  // VIDEOINFOHEADER (positive biHeight) or WAVEFORMATEX
    double frameRate = 0.0;   // video: frames per second; 0 when nothing tells it
    double length = 0.0;      // seconds
};

class SourceReader {
public:
    // `path` in UTF-8. (the reader belongs to the caller)
    static HRESULT Open(const std::string& path, std::unique_ptr<SourceReader>* out);

    const std::vector<SourceStream>& Streams() const { return m_streams; }
    // The file actually opened: the path given, or the playlist's entry.
    const std::string& OpenedPath() const { return m_openedPath; }
    // The demuxer, positioned at the start (borrowed; the graph reads packets from it).
    AVFormatContext* Format() const { return m_format.get(); }

    ~SourceReader();

private:
    SourceReader() = default;
    AVIOContextPtr m_io;  // outlives m_format (declared first)
    AVFormatInputPtr m_format;
    std::vector<SourceStream> m_streams;
    std::string m_openedPath;
};

// One packet of a conversion's reading: a damaged packet that the demuxer reports is passed
// over as long as the reading moves on; damage the demuxer cannot get past (a length field that
// sends it beyond the end of the file) is passed over by going on a little after the last good
// packet's time. The end of the data, a cut-off tail included, is the end. Only a read error of
// the file itself ends the reading early.
//   S_OK      `packet` holds the next packet
//   S_FALSE   the end: nothing more can be read
//   kSourceReadError  the file could not be read further (an I/O error)
// `state` belongs to one demuxer's reading from its current position: reset it (a fresh one)
// after a seek.
struct SourceReadState {
    int64_t lastPacket = -1;            // file position of the last good packet
    int64_t lastTime = AV_NOPTS_VALUE;  // its time, AV_TIME_BASE units
};
HRESULT ReadSourcePacket(AVFormatContext* format, AVPacket* packet, SourceReadState* state);

// The frame-rate rule. Evidence about one video stream, best first:
//   1. the stream's average rate, unless it is the container's time base inverted (ASF's
//      1/1000 gives 1000, which is never a frame rate);
//   2. the container's frame count over the stream's length;
//   3. video packets counted in the file over the length they cover;
//   4. the demuxer's guess of the base rate, under the same time-base rule as 1.
// 0 when none of them holds.
struct FrameRateEvidence {
    AVRational averageRate{0, 0};
    AVRational realBaseRate{0, 0};
    AVRational timeBase{0, 1};
    int64_t headerFrameCount = 0;
    double length = 0.0;        // seconds, 0 when unknown
    int64_t countedFrames = 0;  // 0 when not counted
    bool countedWholeFile = false;
    double countedSpan = 0.0;  // seconds from the first to the last counted packet
};
double EstimateFrameRate(const FrameRateEvidence& evidence);
