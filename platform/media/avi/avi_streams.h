// What an AVI stream is made of, read from the media type its multiplexer input connected
// with: the codec and its tag, picture size and rate or sound format, the codec's extra bytes,
// and how samples become the stream's chunks. Values in, values out; any thread.
#pragma once

#include <vector>

#include "media/core/ffmpeg_util.h"

enum class AviPayload {
    Packets,    // compressed: the packets as they come
    DibRows,    // uncompressed RGB: the picture's rows bottom-up, each padded to 4 bytes
    Picture,    // uncompressed YUV: the planes top-down, no padding
    PcmFrames,  // uncompressed audio: the frame's interleaved samples
};

struct AviStreamFormat {
    AVMediaType kind = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    uint32_t tag = 0;  // FOURCC (video) or wave format tag (audio); 0 for RGB
    AviPayload payload = AviPayload::Packets;
    // Video
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // uncompressed pictures only
    int dibStride = 0;                            // DibRows
    AVRational frameRate{25, 1};
    AVRational sampleAspect{0, 1};  // {0, 1}: not stated
    // Audio
    int sampleRate = 0;
    int channels = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    int frameSize = 0;  // samples per packet where the codec fixes it (MPEG audio, AC-3)
    int64_t bitRate = 0;
    std::vector<uint8_t> extradata;

    // The stream's time base: one frame (video) or one sample (audio).
    AVRational TimeBase() const;
};

// VFW_E_TYPE_NOT_ACCEPTED for a type no AVI stream of ours carries (RGB565 and palettes, a
// FOURCC or format tag libavformat does not know, our decoded-picture types, ...).
HRESULT DescribeAviStream(const AM_MEDIA_TYPE& mt, AviStreamFormat* format);
// Fills a stream's codec parameters (extradata copied).
HRESULT FillAviCodecParameters(const AviStreamFormat& format, AVCodecParameters* par);
