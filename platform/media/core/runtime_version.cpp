/*
 * ProbeMediaRuntime asks the linked FFmpeg for components by name and the compressor catalogue for
 * non-empty lists, and MediaRuntimeVersion reduces the resulting flags to one of two version
 * strings, where a single false flag gives the older one.
 */
#include "media/core/runtime_version.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/devices/compressor_catalog.h"

std::string MediaRuntimeVersion(const MediaRuntimeCapabilities& c)
{
    bool full = c.asfDemuxer && c.wmvDecoders && c.wmaDecoders && c.aviMuxer && c.mpegMuxers && c.asfMuxer &&
                c.videoEncoder && c.audioEncoder;
    return full ? kMediaRuntimeFull : kMediaRuntimeOld;
}

namespace {
bool Decoders(std::initializer_list<const char*> names)
{
    // One missing name fails the whole group: without wmv3, wmv1 and wmv2 do not count.
    for (const char* n : names)
        if (!avcodec_find_decoder_by_name(n)) return false;
    return true;
}
bool Muxers(std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        const AVOutputFormat* f = av_guess_format(n, nullptr, nullptr);
        // av_guess_format can match one name in a muxer's comma-separated list, so the full name
        // is compared as well.
        if (!f || std::string(f->name) != n) return false;
    }
    return true;
}
}  // namespace

MediaRuntimeCapabilities ProbeMediaRuntime()
{
    MediaRuntimeCapabilities c;
    c.asfDemuxer = av_find_input_format("asf") != nullptr;
    c.wmvDecoders = Decoders({"wmv1", "wmv2", "wmv3"});
    c.wmaDecoders = Decoders({"wmav1", "wmav2"});
    c.aviMuxer = Muxers({"avi"});
    c.mpegMuxers = Muxers({"mpeg", "vob"});
    c.asfMuxer = Muxers({"asf"});
    c.videoEncoder = !AvailableCompressors(CLSID_VideoCompressorCategory).empty();
    c.audioEncoder = !AvailableCompressors(CLSID_AudioCompressorCategory).empty();
    return c;
}
