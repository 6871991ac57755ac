// What the media tests share: where the fixtures are, tiny frames to encode, and a decoder
// that reads encoded packets back (an independent check that an encoder produced its format).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "common/media.h"
#include "media/core/ffmpeg_util.h"
#include "media/core/mediatypes.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

using testkit::FixturePath;
using testkit::SharedMediaPath;

// A picture with a pattern that moves with `index`.
inline AVFramePtr MakePicture(int width, int height, AVPixelFormat format, int index)
{
    AVFramePtr rgb = MakeFrame();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = width;
    rgb->height = height;
    av_frame_get_buffer(rgb.get(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgb->data[0] + y * rgb->linesize[0] + 3 * x;
            p[0] = uint8_t((x + index * 4) * 255 / (width + 1));
            p[1] = uint8_t((y + index * 2) * 255 / (height + 1));
            p[2] = uint8_t(((x / 8 + y / 8 + index) % 2) * 200);
        }
    if (format == AV_PIX_FMT_RGB24) return rgb;
    AVFramePtr out = MakeFrame();
    out->format = format;
    out->width = width;
    out->height = height;
    av_frame_get_buffer(out.get(), 0);
    SwsContext* sws =
        sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format, SWS_POINT, nullptr, nullptr, nullptr);
    sws_scale(sws, rgb->data, rgb->linesize, 0, height, out->data, out->linesize);
    sws_freeContext(sws);
    return out;
}

// `samples` of a 440 Hz tone, 16-bit interleaved.
inline AVFramePtr MakeTone(int rate, int channels, int samples, int64_t firstSample = 0)
{
    AVFramePtr f = MakeFrame();
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = rate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    av_frame_get_buffer(f.get(), 0);
    auto* data = reinterpret_cast<int16_t*>(f->data[0]);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * channels + c] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(firstSample + i) / rate));
    return f;
}

// What a decoder makes of packets: the frames' size or sound format.
struct DecodedFacts {
    int frames = 0;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    int64_t samples = 0;
};

struct AVCodecParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using AVCodecParametersPtr = std::unique_ptr<AVCodecParameters, AVCodecParametersDeleter>;

inline AVCodecParametersPtr ParamsFromContext(const AVCodecContext* c)
{
    AVCodecParametersPtr p(avcodec_parameters_alloc());
    avcodec_parameters_from_context(p.get(), c);
    return p;
}

inline void SetExtradata(AVCodecParameters* p, const uint8_t* data, size_t size)
{
    if (!size) return;
    p->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(data, data + size, p->extradata);
    p->extradata_size = int(size);
}

// What a demuxer would hand a decoder from a compressed video type (as an AVI stream
// format holds it): the picture size, FOURCC, depth and the extra bytes after the header.
inline AVCodecParametersPtr ParamsFromVideoType(AVCodecID id, const AM_MEDIA_TYPE& mt)
{
    AVCodecParametersPtr p(avcodec_parameters_alloc());
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = id;
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat.data());
    p->width = vih->bmiHeader.biWidth;
    p->height = std::abs(vih->bmiHeader.biHeight);
    p->codec_tag = vih->bmiHeader.biCompression;
    p->bits_per_coded_sample = vih->bmiHeader.biBitCount;
    SetExtradata(p.get(), mt.pbFormat.data() + sizeof(VIDEOINFOHEADER), mt.pbFormat.size() - sizeof(VIDEOINFOHEADER));
    return p;
}

inline DecodedFacts DecodePackets(const AVCodecParameters* par, const std::vector<const AVPacket*>& packets)
{
    DecodedFacts facts;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return facts;
    AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(ctx.get(), par) < 0) return facts;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return facts;
    AVFramePtr frame = MakeFrame();
    auto take = [&] {
        while (avcodec_receive_frame(ctx.get(), frame.get()) >= 0) {
            ++facts.frames;
            facts.width = frame->width;
            facts.height = frame->height;
            facts.sampleRate = frame->sample_rate;
            facts.channels = frame->ch_layout.nb_channels;
            facts.samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    for (const AVPacket* p : packets) {
        avcodec_send_packet(ctx.get(), p);
        take();
    }
    avcodec_send_packet(ctx.get(), nullptr);
    take();
    return facts;
}

// Packets of a codec that needs nothing but its packets (MPEG audio and video).
inline DecodedFacts DecodePackets(AVCodecID id, const std::vector<const AVPacket*>& packets)
{
    AVCodecParametersPtr p(avcodec_parameters_alloc());
    p->codec_id = id;
    return DecodePackets(p.get(), packets);
}

inline std::u16string U16(const std::string& s)
{
    return Utf8ToUtf16(s);
}
