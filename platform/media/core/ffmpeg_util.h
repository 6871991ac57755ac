// Owning handles for FFmpeg objects and the mapping of FFmpeg errors to HRESULTs.
// Internal to the media layer. Threads: handles are single-owner values.
#pragma once

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "com/types.h"
#include "media/core/mediatypes.h"  // the layer's status codes that callers map errors to

struct AVCodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AVFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AVPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AVFormatInputDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// An output context writing a file it opened (avio_open2 on its pb, unless the format takes no
// file): the file is closed with it, unchecked; who needs the close's error closes it first.
struct AVFormatFileOutputDeleter {
    void operator()(AVFormatContext* f) const;
};
struct SwsContextDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct AVAudioFifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
// An I/O context opened with avio_open / avio_open2 (closing it closes the file).
struct AVIOContextDeleter {
    void operator()(AVIOContext* pb) const { avio_closep(&pb); }
};
// An output context (avformat_alloc_output_context2) that writes through an I/O context of its
// owner's (avio_alloc_context on an av_malloc'd buffer): both go with it.
struct AVFormatCustomOutputDeleter {
    void operator()(AVFormatContext* f) const;
};

using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;
using AVFormatInputPtr = std::unique_ptr<AVFormatContext, AVFormatInputDeleter>;
using AVFormatFileOutputPtr = std::unique_ptr<AVFormatContext, AVFormatFileOutputDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using AVAudioFifoPtr = std::unique_ptr<AVAudioFifo, AVAudioFifoDeleter>;
using AVIOContextPtr = std::unique_ptr<AVIOContext, AVIOContextDeleter>;
using AVFormatCustomOutputPtr = std::unique_ptr<AVFormatContext, AVFormatCustomOutputDeleter>;

// An owned AVDictionary. FFmpeg calls that take a dictionary and give back what they did not
// use get Address(); what is left is freed with the handle.
class AVDictionaryHandle {
public:
    AVDictionaryHandle() = default;
    explicit AVDictionaryHandle(AVDictionary* dictionary) : m_dictionary(dictionary) {}
    ~AVDictionaryHandle() { av_dict_free(&m_dictionary); }
    AVDictionaryHandle(const AVDictionaryHandle&) = delete;
    AVDictionaryHandle& operator=(const AVDictionaryHandle&) = delete;

    AVDictionary* get() const { return m_dictionary; }
    AVDictionary** Address() { return &m_dictionary; }

private:
    AVDictionary* m_dictionary = nullptr;
};

inline AVFramePtr MakeFrame()
{
    return AVFramePtr(av_frame_alloc());
}
inline AVPacketPtr MakePacket()
{
    return AVPacketPtr(av_packet_alloc());
}

// Appends every packet `encoder` has ready to `packets` (after a frame was sent).
HRESULT ReceivePackets(AVCodecContext* encoder, std::vector<AVPacketPtr>* packets);
// Ends the stream of frames and appends every packet `encoder` still gives.
HRESULT FlushPackets(AVCodecContext* encoder, std::vector<AVPacketPtr>* packets);

// An FFmpeg error code as an HRESULT: file-system errors as their Windows codes, out of
// memory as E_OUTOFMEMORY, invalid arguments as E_INVALIDARG, anything else as `fallback`.
HRESULT HresultFromAVError(int err, HRESULT fallback = E_FAIL);
std::string AVErrorText(int err);

// 100 ns units <-> a stream time base.
int64_t ReferenceTimeToTimeBase(REFERENCE_TIME t, AVRational timeBase);
REFERENCE_TIME TimeBaseToReferenceTime(int64_t t, AVRational timeBase);
