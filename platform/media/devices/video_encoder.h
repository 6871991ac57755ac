// A compressor's video encoder: the libavcodec encoder of a catalogue entry, opened with the
// entry's settings for one picture size and rate, fed with pictures of any uncompressed
// format (converted once with libswscale, in bands on several threads) and giving packets.
//
// Ownership: the encoder owns its codec and scaler contexts; packets it gives belong to the
// caller. Threads: one thread at a time (the compressor's streaming thread); the codec runs
// its own worker threads (EncoderThreads).
#pragma once

#include <memory>
#include <vector>

#include "media/core/ffmpeg_util.h"
#include "media/core/scaler.h"
#include "media/devices/compressor_catalog.h"

struct VideoEncoderParams {
    int width = 0;
    int height = 0;
    AVRational frameRate{25, 1};
    AVPixelFormat inputFormat = AV_PIX_FMT_BGR24;  // what Encode will mostly receive
    AVRational sampleAspect{1, 1};                 // the pixel shape the stream signals
};

class VideoEncoder {
public:
    // Opens the entry's encoder. A picture size or rate the encoder refuses fails here
    // (VFW_E_TYPE_NOT_ACCEPTED); so does an entry whose encoder this FFmpeg lacks.
    static HRESULT Open(const CompressorDescriptor& descriptor, const std::vector<int32_t>& settings,
                        const VideoEncoderParams& params, std::unique_ptr<VideoEncoder>* out);

    // The pixel format the entry's encoder takes for pictures of `input` at this size.
    static AVPixelFormat EncoderPixelFormat(const CompressorDescriptor& descriptor, AVPixelFormat input, int width,
                                            int height);

    // Encodes one picture (any format and size: converted to the encoder's) with the
    // presentation time `pts` in TimeBase() units; finished packets are appended to `packets`.
    HRESULT Encode(const AVFrame* picture, int64_t pts, std::vector<AVPacketPtr>* packets);
    // Drains the encoder at the end of the stream; the encoder takes no picture afterwards.
    HRESULT Flush(std::vector<AVPacketPtr>* packets);

    AVRational TimeBase() const { return m_context->time_base; }
    const AVCodecContext* Context() const { return m_context.get(); }

private:
    VideoEncoder() = default;
    HRESULT Convert(const AVFrame* picture, const AVFrame** ready);

    AVCodecContextPtr m_context;
    Scaler m_scaler;     // in bands on the threads Open gives it for the picture size
    PicturePool m_pool;  // converted pictures: the encoder may still hold earlier ones
    AVFramePtr m_converted;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    bool m_flushed = false;
};

// The threads an encoder gets for pictures of this size on this machine's cores.
int EncoderThreads(int width, int height);

// Applies one declared setting to an encoder context before it is opened.
void ApplyCompressorSetting(AVCodecContext* context, const CompressorSetting& setting, int32_t value);
