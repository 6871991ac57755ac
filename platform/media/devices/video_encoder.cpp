#include "media/devices/video_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

void ApplyCompressorSetting(AVCodecContext* context, const CompressorSetting& setting, int32_t value)
{
    switch (setting.target) {
        case SettingTarget::BitRateKbps:
            context->bit_rate = int64_t(value) * 1000;
            break;
        case SettingTarget::KeyFrameInterval:
            context->gop_size = value;
            // Cinepak takes its key-frame rate from keyint_min.
            if (context->codec_id == AV_CODEC_ID_CINEPAK) context->keyint_min = value;
            break;
        case SettingTarget::JpegQuality: {
            int q = 2 + (100 - value) * 29 / 99;  // 100 -> 2 (best), 1 -> 31
            context->flags |= AV_CODEC_FLAG_QSCALE;
            context->global_quality = FF_QP2LAMBDA * q;
            break;
        }
        case SettingTarget::CompressionLevel:
            context->compression_level = value;
            break;
        case SettingTarget::PrivateInt:
            if (context->priv_data && setting.option) av_opt_set_int(context->priv_data, setting.option, value, 0);
            break;
        case SettingTarget::PrivateChoice:
            if (context->priv_data && setting.option && value >= 0 && size_t(value) < setting.choices.size())
                av_opt_set(context->priv_data, setting.option, setting.choices[value].optionValue, 0);
            break;
    }
}

namespace {
// Video levels (luma 16-235, chroma 16-240) to full range, rounded, for a 4:2:0 picture.
void ExpandToFullRange(const AVFrame* in, AVFrame* out)
{
    static const auto tables = [] {
        std::array<std::array<uint8_t, 256>, 2> t{};
        for (int v = 0; v < 256; ++v) {
            t[0][v] = uint8_t(std::clamp(int(std::lround((v - 16) * 255.0 / 219.0)), 0, 255));
            t[1][v] = uint8_t(std::clamp(int(std::lround((v - 128) * 255.0 / 224.0 + 128.0)), 0, 255));
        }
        return t;
    }();
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane ? (in->width + 1) / 2 : in->width;
        int h = plane ? (in->height + 1) / 2 : in->height;
        const auto& table = tables[plane ? 1 : 0];
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = in->data[plane] + ptrdiff_t(y) * in->linesize[plane];
            uint8_t* dst = out->data[plane] + ptrdiff_t(y) * out->linesize[plane];
            for (int x = 0; x < w; ++x) dst[x] = table[src[x]];
        }
    }
}

}  // namespace

int EncoderThreads(int width, int height)
{
    // Measured: small pictures encode as fast on few threads, for less CPU and memory (each
    // thread of a frame-threaded encoder holds a whole context); and with many cores the
    // decoder and the rest of the graph keep two for themselves.
    int cores = av_cpu_count();
    int budget = cores > 4 ? cores - 2 : cores;
    int bySize = int(int64_t(width) * height / (128 * 1024));
    return std::clamp(std::min(budget, bySize), 1, 16);
}

namespace {
bool ListHas(const AVPixelFormat* list, AVPixelFormat f)
{
    for (; list && *list != AV_PIX_FMT_NONE; ++list)
        if (*list == f) return true;
    return false;
}
}  // namespace

AVPixelFormat VideoEncoder::EncoderPixelFormat(const CompressorDescriptor& descriptor, AVPixelFormat input, int width,
                                               int height)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(descriptor.encoderName);
    if (!codec) return AV_PIX_FMT_NONE;
    // DV: 4:1:1 for the 525-line system, 4:2:0 for the 625-line one (DV25).
    if (codec->id == AV_CODEC_ID_DVVIDEO) return height == 480 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
    const AVPixelFormat* list = codec->pix_fmts;
    if (!list) return input;
    const AVCodecDescriptor* props = avcodec_descriptor_get(codec->id);
    bool lossy = props && (props->props & AV_CODEC_PROP_LOSSY);
    // Lossy codecs: the 4:2:0 form every decoder of the format reads.
    // (JPEG takes the full-range form.)
    if (lossy) {
        if (ListHas(list, AV_PIX_FMT_YUVJ420P)) return AV_PIX_FMT_YUVJ420P;
        if (ListHas(list, AV_PIX_FMT_YUV420P)) return AV_PIX_FMT_YUV420P;
    }
    return avcodec_find_best_pix_fmt_of_list(list, input, 0, nullptr);
}

HRESULT VideoEncoder::Open(const CompressorDescriptor& descriptor, const std::vector<int32_t>& settings,
                           const VideoEncoderParams& params, std::unique_ptr<VideoEncoder>* out)
{
    if (!out) return E_POINTER;
    out->reset();
    if (descriptor.kind != CompressorKind::Video) return E_INVALIDARG;
    const AVCodec* codec = avcodec_find_encoder_by_name(descriptor.encoderName);
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    if (params.width <= 0 || params.height <= 0 || params.frameRate.num <= 0 || params.frameRate.den <= 0)
        return VFW_E_TYPE_NOT_ACCEPTED;

    std::unique_ptr<VideoEncoder> enc(new VideoEncoder());
    enc->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = enc->m_context.get();
    if (!c) return E_OUTOFMEMORY;
    c->width = params.width;
    c->height = params.height;
    c->framerate = params.frameRate;
    c->time_base = av_inv_q(params.frameRate);
    c->sample_aspect_ratio = params.sampleAspect.num > 0 ? params.sampleAspect : AVRational{1, 1};
    c->pix_fmt = EncoderPixelFormat(descriptor, params.inputFormat, params.width, params.height);
    c->codec_tag = descriptor.fourcc;
    c->thread_count = EncoderThreads(params.width, params.height);
    if (c->pix_fmt == AV_PIX_FMT_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
    for (size_t i = 0; i < descriptor.settings.size() && i < settings.size(); ++i)
        ApplyCompressorSetting(c, descriptor.settings[i], settings[i]);

    int err = avcodec_open2(c, codec, nullptr);
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_TYPE_NOT_ACCEPTED;
    // Conversion is on the encoder's thread, which everything downstream waits for: it works in
    // bands on several threads.
    enc->m_scaler = Scaler(std::clamp(std::min(av_cpu_count(), params.height / 90), 1, 8));
    *out = std::move(enc);
    return S_OK;
}

HRESULT VideoEncoder::Convert(const AVFrame* picture, const AVFrame** ready)
{
    AVCodecContext* c = m_context.get();
    auto format = static_cast<AVPixelFormat>(picture->format);
    bool sameSize = picture->width == c->width && picture->height == c->height;
    if (format == c->pix_fmt && sameSize) {
        *ready = picture;
        return S_OK;
    }
    // Only the range differs (4:2:0 video levels for a JPEG coder): a table per plane is exact
    // and far cheaper than a pass of the general scaler.
    bool rangeOnly = sameSize && format == AV_PIX_FMT_YUV420P && c->pix_fmt == AV_PIX_FMT_YUVJ420P;
    // Each picture gets a buffer of its own from the pool, which it returns to once the
    // encoder's threads are done with it.
    HRESULT hr = m_pool.Get(c->width, c->height, c->pix_fmt, 64, &m_converted);
    if (FAILED(hr)) return hr;
    if (rangeOnly) {
        ExpandToFullRange(picture, m_converted.get());
    } else {
        hr = m_scaler.Scale(picture, m_converted.get());
        if (FAILED(hr)) return hr;
    }
    *ready = m_converted.get();
    return S_OK;
}

HRESULT VideoEncoder::Encode(const AVFrame* picture, int64_t pts, std::vector<AVPacketPtr>* packets)
{
    if (!picture || !packets) return E_POINTER;
    if (m_flushed) return VFW_E_WRONG_STATE;
    const AVFrame* ready = nullptr;
    HRESULT hr = Convert(picture, &ready);
    if (FAILED(hr)) return hr;
    AVFramePtr send = MakeFrame();
    if (!send || av_frame_ref(send.get(), ready) < 0) return E_OUTOFMEMORY;
    // Presentation times must rise: a repeated time becomes the next tick.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts) pts = m_lastPts + 1;
    m_lastPts = pts;
    send->pts = pts;
    // A fixed quantiser is asked per picture: without it the encoder takes its best (2).
    if (m_context->flags & AV_CODEC_FLAG_QSCALE) send->quality = m_context->global_quality;
    send->pict_type = AV_PICTURE_TYPE_NONE;
    send->key_frame = 0;
    int err = avcodec_send_frame(m_context.get(), send.get());
    if (err < 0) return HresultFromAVError(err, E_FAIL);
    return ReceivePackets(m_context.get(), packets);
}

HRESULT VideoEncoder::Flush(std::vector<AVPacketPtr>* packets)
{
    if (!packets) return E_POINTER;
    if (m_flushed) return S_OK;
    m_flushed = true;
    return FlushPackets(m_context.get(), packets);
}
