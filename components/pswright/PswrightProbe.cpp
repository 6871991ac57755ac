#include "PswrightProbe.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "media/pipeline/transcode_rules.h"
#include "media/source/source_reader.h"

namespace {

std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

PswrightProbeResult ProbeSource(const std::string& path)
{
    PswrightProbeResult result;
    std::unique_ptr<SourceReader> reader;
    result.hr = SourceReader::Open(path, &reader);
    if (FAILED(result.hr)) return result;
    const AVFormatContext* format = reader->Format();

    double duration =
        format->duration != AV_NOPTS_VALUE && format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0.0;
    bool playable = false;
    bool sawVideo = false, sawAudio = false;
    std::string description;
    for (const SourceStream& s : reader->Streams()) {
        const AVCodecParameters* par = format->streams[s.index]->codecpar;
        if (duration <= 0) duration = std::max(duration, s.length);
        if (!avcodec_find_decoder(par->codec_id)) continue;  // not playable here
        playable = true;
        std::string codec = avcodec_get_name(par->codec_id);
        if (!description.empty()) description += "\n";
        if (s.majortype == MEDIATYPE_Video) {
            description += "Video: " + codec + Format(", %.0fx%.0f, %.3f fps", par->width, par->height, s.frameRate);
            if (!sawVideo) {
                result.width = par->width;
                result.height = par->height;
                const AVStream* stream = format->streams[s.index];
                result.displayAspect = DisplayAspectOf(
                    par->width, par->height,
                    stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio);
                result.frameRate = s.frameRate;
                sawVideo = true;
            }
        } else {
            description +=
                "Audio: " + codec + Format(", %.0f Hz, %.0f channel(s)", par->sample_rate, par->ch_layout.nb_channels);
            if (par->bit_rate > 0) description += Format(", %.0f kbit/s", double(par->bit_rate / 1000));
            if (!sawAudio) {
                result.hasAudio = true;
                result.audioSampleRate = par->sample_rate;
                sawAudio = true;
            }
        }
    }
    if (!playable || !(duration > 0)) {
        PswrightProbeResult refused;
        refused.hr = VFW_E_UNSUPPORTED_STREAM;
        return refused;
    }
    result.ok = true;
    result.duration = duration;
    if (format->bit_rate > 0) result.bitrate = int(format->bit_rate / 1000);
    result.description = description + Format("\nDuration: %.3f s", duration);
    return result;
}
