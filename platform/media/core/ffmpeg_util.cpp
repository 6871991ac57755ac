/*
 * Releases output contexts, drains encoders and converts FFmpeg's errors and times to the media
 * layer's. FlushPackets puts the encoder into draining and leaves the collecting to
 * ReceivePackets; both report failures through HresultFromAVError.
 */
#include "media/core/ffmpeg_util.h"

#include <cerrno>

#include "com/registry.h"

void AVFormatFileOutputDeleter::operator()(AVFormatContext* f) const
{
    if (!f) return;
    // Must come before the context is freed, which would lose the pointer to the open file.
    if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
    avformat_free_context(f);
}

void AVFormatCustomOutputDeleter::operator()(AVFormatContext* f) const
{
    if (!f) return;
    if (f->pb) {
        // avio_context_free leaves the buffer alone, and FFmpeg may have replaced the one first
        // passed in, so it is freed through pb.
        av_freep(&f->pb->buffer);
        avio_context_free(&f->pb);
    }
    avformat_free_context(f);
}

HRESULT ReceivePackets(AVCodecContext* encoder, std::vector<AVPacketPtr>* packets)
{
    for (;;) {
        AVPacketPtr packet = MakePacket();
        if (!packet) return E_OUTOFMEMORY;
        int err = avcodec_receive_packet(encoder, packet.get());
        // EAGAIN means the encoder wants another frame, EOF that it is drained. On a real error,
        // packets appended earlier stay in the vector.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return S_OK;
        if (err < 0) return HresultFromAVError(err, E_FAIL);
        packets->push_back(std::move(packet));
    }
}

HRESULT FlushPackets(AVCodecContext* encoder, std::vector<AVPacketPtr>* packets)
{
    int err = avcodec_send_frame(encoder, nullptr);
    // EOF here means the encoder was already flushed, so a second flush succeeds.
    if (err < 0 && err != AVERROR_EOF) return HresultFromAVError(err, E_FAIL);
    return ReceivePackets(encoder, packets);
}

HRESULT HresultFromAVError(int err, HRESULT fallback)
{
    if (err >= 0) return S_OK;
    switch (err) {
        case AVERROR(ENOENT):
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        case AVERROR(ENOTDIR):
            return HRESULT_FROM_WIN32(3);  // ERROR_PATH_NOT_FOUND
        case AVERROR(EACCES):
        case AVERROR(EPERM):
        case AVERROR(EISDIR):
            return E_ACCESSDENIED;
        case AVERROR(ENOMEM):
            return E_OUTOFMEMORY;
        case AVERROR(EINVAL):
            return E_INVALIDARG;
        default:
            return fallback;
    }
}

std::string AVErrorText(int err)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buffer, sizeof buffer);
    return buffer;
}

int64_t ReferenceTimeToTimeBase(REFERENCE_TIME t, AVRational timeBase)
{
    // One second, 10000000 units, becomes 90000 in a 1/90000 time base.
    return av_rescale_q(t, AVRational{1, 10000000}, timeBase);
}

REFERENCE_TIME TimeBaseToReferenceTime(int64_t t, AVRational timeBase)
{
    return av_rescale_q(t, timeBase, AVRational{1, 10000000});
}
