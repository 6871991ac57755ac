/*
 * Opens a source through SourceReader, copies the facts of the container and its kept streams into
 * plain values, and closes it again on return. The result is built apart and handed over whole at
 * the end, so a caller sees either a complete probe or an empty one.
 */
#include "media/source/source_probe.h"

#include <algorithm>
#include <memory>

#include "media/core/media_format.h"
#include "media/pipeline/transcode_rules.h"
#include "media/source/source_reader.h"

HRESULT ProbeMediaFile(const std::string& path, SourceProbe* probe)
{
    *probe = {};
    std::unique_ptr<SourceReader> reader;
    HRESULT hr = SourceReader::Open(path, &reader);
    if (FAILED(hr)) return hr;
    const AVFormatContext* format = reader->Format();
    SourceProbe result;
    result.openedPath = reader->OpenedPath();
    // AV_NOPTS_VALUE marks an unknown length and leaves 0; a value of 12500000 becomes 12.5 s.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        result.duration = double(format->duration) / AV_TIME_BASE;
    if (format->bit_rate > 0) result.bitRate = format->bit_rate;
    for (const SourceStream& s : reader->Streams()) {
        // Streams() leaves out unusable streams, so s.index, not the position in that list, finds
        // the container's stream.
        const AVStream* stream = format->streams[s.index];
        const AVCodecParameters* par = stream->codecpar;
        ProbedStream p;
        p.majortype = s.majortype;
        p.codec = avcodec_get_name(par->codec_id);
        p.decodable = avcodec_find_decoder(par->codec_id) != nullptr;
        p.length = s.length;
        if (s.majortype == MEDIATYPE_Video) {
            p.width = par->width;
            p.height = par->height;
            AVRational sar =
                stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
            p.displayAspect = FromAVRational(DisplayAspectOf(par->width, par->height, sar));
            p.frameRate = s.frameRate;
        } else {
            p.sampleRate = par->sample_rate;
            p.channels = par->ch_layout.nb_channels;
            p.bitRate = par->bit_rate > 0 ? par->bit_rate : 0;
        }
        result.streams.push_back(std::move(p));
    }
    *probe = std::move(result);
    return S_OK;
}
