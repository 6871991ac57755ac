/*
 * Condenses the stream list of an opened media file into one summary of size, rates, length and
 * text. ProbeSource opens the file by its path and hands the facts to ProbeResultOf, which also
 * serves callers that already hold a SourceProbe. A single pass over the streams collects
 * everything, and the verdict on playability and length comes after it.
 */
#include "PswrightProbe.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "media/source/source_probe.h"

namespace {

// The text is cut at 127 characters, so codec names, whose length is not bounded here, are joined
// outside it.
std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

PswrightProbeResult ProbeSource(const std::string& path)
{
    SourceProbe probe;
    HRESULT hr = ProbeMediaFile(path, &probe);
    if (FAILED(hr)) {
        PswrightProbeResult failed;
        failed.hr = hr;
        return failed;
    }
    return ProbeResultOf(probe);
}

PswrightProbeResult ProbeResultOf(const SourceProbe& probe)
{
    PswrightProbeResult result;
    double duration = probe.duration;
    bool playable = false;
    bool sawVideo = false, sawAudio = false;
    std::string description;
    for (const ProbedStream& s : probe.streams) {
        // Stands before the decodable check, so a stream that cannot be played may still supply
        // the length; the first positive one wins.
        if (duration <= 0) duration = std::max(duration, s.length);
        if (!s.decodable) continue;  // not playable here
        playable = true;
        if (!description.empty()) description += "\n";
        if (s.majortype == MEDIATYPE_Video) {
            description += "Video: " + s.codec + Format(", %.0fx%.0f, %.3f fps", s.width, s.height, s.frameRate);
            if (!sawVideo) {
                result.width = s.width;
                result.height = s.height;
                result.displayAspect = s.displayAspect;
                result.frameRate = s.frameRate;
                sawVideo = true;
            }
        } else {
            description += "Audio: " + s.codec + Format(", %.0f Hz, %.0f channel(s)", s.sampleRate, s.channels);
            if (s.bitRate > 0) description += Format(", %.0f kbit/s", double(s.bitRate / 1000));
            if (!sawAudio) {
                result.hasAudio = true;
                result.audioSampleRate = s.sampleRate;
                sawAudio = true;
            }
        }
    }
    // The negated comparison refuses NaN too. A fresh result is returned because the loop may
    // already have filled fields of the other.
    if (!playable || !(duration > 0)) {
        PswrightProbeResult refused;
        refused.hr = VFW_E_UNSUPPORTED_STREAM;
        return refused;
    }
    result.ok = true;
    result.duration = duration;
    if (probe.bitRate > 0) result.bitrate = int(probe.bitRate / 1000);
    result.description = description + Format("\nDuration: %.3f s", duration);
    return result;
}
