// ProbeSourceFile's work: a source's facts from its container headers, through the media
// layer's source reader (so an .asx playlist stands for its first local entry). Nothing is
// decoded, so a probe takes about as long as opening the file.
//
// ok: the file opened, has a video or audio stream that a decoder here can play, and a length
// above 0. Anything else (missing, a folder, empty, truncated header, not media, a playlist
// without a local entry) is not ok, with every other result 0 or empty.
// description: one line per stream, "Video: <codec>, <w>x<h>, <fps> fps" and
// "Audio: <codec>, <rate> Hz, <n> channel(s), <kbit/s> kbit/s" (the bitrate when the
// container states it), then "Duration: <seconds> s", lines joined by "\n".
// Threads: any; each call opens and closes the file on its own.
#pragma once

#include <string>

#include "com/types.h"
#include "media/core/media_values.h"
#include "media/source/source_probe.h"

struct PswrightProbeResult {
    HRESULT hr = S_OK;  // the source reader's failure when the file did not open
    bool ok = false;
    double frameRate = 0.0;  // the first video stream's, 0 without video
    double duration = 0.0;   // seconds
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    MediaRational displayAspect;  // the first video stream's shape as shown, 0 without video
    int bitrate = 0;              // kbit/s of the whole file, 0 when unknown
    int audioSampleRate = 0;      // the first audio stream's
    std::string description;
};

PswrightProbeResult ProbeSource(const std::string& path);
// The same facts and rule for a source already opened (the start checks' probe).
PswrightProbeResult ProbeResultOf(const SourceProbe& probe);
