/*
 * Makes and copies samples by taking new FFmpeg references, and releases them through the two
 * deleters. Copying goes through the same factories, so a copy and its source share data but are
 * freed independently.
 */
#include "media/graph/streaming.h"

#include "media/core/ffmpeg_util.h"

void MediaSample::FrameDeleter::operator()(AVFrame* f) const
{
    av_frame_free(&f);
}

void MediaSample::PacketDeleter::operator()(AVPacket* p) const
{
    av_packet_free(&p);
}

MediaSample MediaSample::FromFrame(const AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    MediaSample s;
    s.m_start = start;
    s.m_stop = stop;
    if (frame) {
        // If the allocation or the reference fails, the sample stays empty but keeps its times.
        AVFramePtr copy = MakeFrame();
        if (copy && av_frame_ref(copy.get(), frame) >= 0) s.m_frame.reset(copy.release());
    }
    return s;
}

MediaSample MediaSample::FromPacket(const AVPacket* packet, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    MediaSample s;
    s.m_start = start;
    s.m_stop = stop;
    if (packet) {
        AVPacketPtr copy = MakePacket();
        if (copy && av_packet_ref(copy.get(), packet) >= 0) s.m_packet.reset(copy.release());
    }
    return s;
}

MediaSample::MediaSample(const MediaSample& other)
    : m_start(other.m_start), m_stop(other.m_stop), m_discontinuity(other.m_discontinuity)
{
    if (other.m_frame) *this = FromFrame(other.m_frame.get(), m_start, m_stop);
    if (other.m_packet) *this = FromPacket(other.m_packet.get(), m_start, m_stop);
    // The assignments above replace the whole sample with one whose flag is false, so it is set
    // again here.
    m_discontinuity = other.m_discontinuity;
}

MediaSample& MediaSample::operator=(const MediaSample& other)
{
    if (this != &other) {
        MediaSample copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool MediaSample::IsSyncPoint() const
{
    if (m_packet) return (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    return m_frame != nullptr;
}
