// The video stage: decoding (reading thread), frame-rate conversion and scaling (rate thread),
// encoding and writing (encoder thread).
#include <algorithm>
#include <cmath>

#include "media/core/media_format.h"
#include "media/pipeline/transcode_rules.h"
#include "media/pipeline/transcode_stages.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

HRESULT VideoStage::Open(AVStream* source, double sourceRate, const TranscodeVideoSettings& settings,
                         const TranscodeRange& range, TranscodeOutput* output, std::string* message)
{
    m_source = source;
    m_output = output;
    m_range = range;
    m_sourceRate = sourceRate;
    m_keepsTimes = output->KeepsTimes();

    int width = settings.width, height = settings.height;
    AVRational sourceAspect{0, 1};
    if (source) {
        HRESULT hr = OpenDecoder(source, message);
        if (FAILED(hr)) return hr;
        const AVCodecParameters* par = source->codecpar;
        if (width <= 0) width = par->width;
        if (height <= 0) height = par->height;
        AVRational sar = source->sample_aspect_ratio.num > 0 ? source->sample_aspect_ratio : par->sample_aspect_ratio;
        sourceAspect = DisplayAspectOf(par->width, par->height, sar);
    }
    width = EvenSize(width > 0 ? width : 320);
    height = EvenSize(height > 0 ? height : 240);

    m_rate = ToAVRational(settings.frameRate);
    if (m_rate.num <= 0 || m_rate.den <= 0) {
        if (source && source->avg_frame_rate.num > 0 && source->avg_frame_rate.den > 0 && sourceRate > 0 &&
            std::fabs(av_q2d(source->avg_frame_rate) - sourceRate) < 1e-3)
            m_rate = source->avg_frame_rate;
        else if (sourceRate > 0)
            m_rate = av_d2q(sourceRate, 1001000);
        else
            m_rate = AVRational{25, 1};
    }
    // Each output picture shows the source frame due nearest its time: a frame is taken up
    // to (not at) half an output picture early, as FFmpeg's own rate conversion does. Capped at
    // half a source frame, a frame that a slower output shows early went to the picture after.
    m_tolerance = GridTime(1, m_rate) / 2;
    m_firstIndex = GridIndexAtOrAfter(range.start, m_rate);
    if (std::isfinite(range.end)) m_endIndex = std::max(m_firstIndex, GridIndexAtOrAfter(range.end, m_rate));

    AVRational displayAspect = settings.displayAspect.num > 0 ? ToAVRational(settings.displayAspect) : sourceAspect;
    m_sampleAspect = SampleAspectFor(displayAspect, width, height);
    m_fit = PictureRect{0, 0, width, height};
    if (settings.fitPicture && source) m_fit = FitPicture(sourceAspect, displayAspect, width, height);
    m_fitted = !(m_fit == PictureRect{0, 0, width, height});
    m_quantiser = settings.quantiser;

    HRESULT hr = CreateEncoder(settings.encoder, message);
    if (FAILED(hr)) return hr;
    AVCodecContext* enc = m_encoder.get();
    const AVCodec* codec = enc->codec;
    enc->width = width;
    enc->height = height;
    enc->time_base = av_inv_q(m_rate);
    enc->framerate = m_rate;
    enc->sample_aspect_ratio = m_sampleAspect;
    const AVPixelFormat asked = ToAVPixelFormat(settings.pixelFormat);
    enc->pix_fmt = asked != AV_PIX_FMT_NONE ? asked : codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    enc->gop_size = settings.gopSize;
    enc->max_b_frames = settings.maxBFrames;
    if (settings.bitRate > 0) enc->bit_rate = settings.bitRate;
    if (settings.rcBufferSize > 0) enc->rc_buffer_size = int(settings.rcBufferSize);
    if (settings.rcMinRate > 0) enc->rc_min_rate = settings.rcMinRate;
    if (settings.rcMaxRate > 0) enc->rc_max_rate = settings.rcMaxRate;
    if (m_quantiser > 0) {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        enc->global_quality = FF_QP2LAMBDA * m_quantiser;
    }
    hr = OpenEncoder(settings.options, output, message);
    if (FAILED(hr)) return hr;
    AddQueue(&m_encode);
    return S_OK;
}

double VideoStage::FrameLength(const AVFrame* frame) const
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    int64_t duration = frame->duration;
#else
    int64_t duration = frame->pkt_duration;
#endif
    if (m_source && duration > 0) return double(duration) * av_q2d(m_source->time_base);
    return m_sourceRate > 0 ? 1.0 / m_sourceRate : GridTime(1, m_rate);
}

// Frames without a time follow the previous one by one source frame.
void VideoStage::StampDecoded(AVFrame* frame)
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE && m_lastPts != AV_NOPTS_VALUE) {
        double step = m_sourceRate > 0 ? 1.0 / m_sourceRate : av_q2d(av_inv_q(m_rate));
        pts = m_lastPts + std::max<int64_t>(1, std::llround(step / av_q2d(m_source->time_base)));
    }
    if (pts == AV_NOPTS_VALUE) pts = 0;
    frame->pts = pts;
    m_lastPts = pts;
}

std::vector<std::function<void()>> VideoStage::Loops()
{
    return {[this] { RateLoop(); }, [this] { EncodeLoop(); }};
}

// Grid point n shows the latest frame due by then (within the tolerance). In an output that
// keeps times the pictures begin with the first frame; elsewhere (elementary streams, which
// start with their sound) it fills the points before it. The last frame holds to the end of
// the range or to its own end, whichever comes first: a source that ends early is not
// stretched to its container's length or to its other stream's end.
void VideoStage::RateLoop()
{
    AVFramePtr current;  // the latest frame due
    AVFramePtr shown;    // `current` converted, made once when first shown
    double lastEnd = 0.0;
    int64_t n = m_firstIndex;
    while (n < m_endIndex) {
        std::optional<AVFramePtr> next = m_decoded.Pop();
        if (!next) break;
        double seconds = FrameSeconds(next->get());
        if (!current && m_keepsTimes) n = std::max(n, GridIndexAtOrAfter(seconds - m_tolerance, m_rate));
        bool failed = false;
        while (current && n < m_endIndex && GridTime(n, m_rate) + m_tolerance <= seconds) {
            if (!shown) shown = Convert(current.get());
            if (!shown || !Emit(shown.get(), n)) {
                failed = true;
                break;
            }
            ++n;
        }
        if (failed) break;
        lastEnd = std::max(lastEnd, seconds + FrameLength(next->get()));
        current = std::move(*next);
        shown.reset();
        if (m_run.Stopping()) break;
    }
    // The range is done (or the job stops): the reading thread sends no more.
    m_decoded.Abort();
    if (!m_run.Stopping()) {
        if (!current && !m_source) current = BlackPicture();
        int64_t end = m_endIndex;
        // The grid point nearest the source's end: the output ends within half a picture of it.
        if (m_source && current)
            end = std::min(end, std::max(n, GridIndexAtOrAfter(lastEnd - GridTime(1, m_rate) / 2, m_rate)));
        if (current) {
            if (!shown) shown = m_source ? Convert(current.get()) : std::move(current);
            while (shown && n < end && !m_run.Stopping() && Emit(shown.get(), n)) ++n;
        }
    }
    m_encode.Close();
}

bool VideoStage::Emit(const AVFrame* shown, int64_t index)
{
    AVFramePtr frame(av_frame_clone(shown));  // another reference to the same picture
    if (!frame) {
        m_run.Fail(E_OUTOFMEMORY, "Out of memory while converting the video.");
        return false;
    }
    frame->pts = index - m_firstIndex;
    return m_encode.Push(std::move(frame));
}

// The picture at the output's size and format; the decoded frame itself when it already is.
AVFramePtr VideoStage::Convert(const AVFrame* frame)
{
    const AVCodecContext* enc = m_encoder.get();
    AVFramePtr out;
    if (m_fitted) {
        out = FittedPicture(frame);
    } else if (frame->width == enc->width && frame->height == enc->height && frame->format == enc->pix_fmt) {
        out.reset(av_frame_clone(frame));
    } else {
        out = MakeFrame();
        if (out) {
            out->format = enc->pix_fmt;
            out->width = enc->width;
            out->height = enc->height;
            if (av_frame_get_buffer(out.get(), 0) < 0 || FAILED(m_scaler.Scale(frame, out.get()))) out.reset();
        }
        if (out) av_frame_copy_props(out.get(), frame);
    }
    if (!out) {
        m_run.Fail(E_FAIL, "The video could not be converted to the output's picture size and format.");
        return nullptr;
    }
    out->sample_aspect_ratio = m_sampleAspect;
    out->pict_type = AV_PICTURE_TYPE_NONE;
    return out;
}

// The picture scaled into m_fit of a black one.
AVFramePtr VideoStage::FittedPicture(const AVFrame* frame)
{
    AVFramePtr out = BlackPicture();
    if (!out) return nullptr;
    const AVCodecContext* enc = m_encoder.get();
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(enc->pix_fmt);
    if (!desc) return nullptr;
    uint8_t* planes[4] = {};
    for (int p = 0; p < 4 && out->data[p]; ++p) {
        int step = 1;
        for (int c = 0; c < desc->nb_components; ++c)
            if (desc->comp[c].plane == p) step = std::max(step, desc->comp[c].step);
        bool chroma = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        int x = chroma ? m_fit.x >> desc->log2_chroma_w : m_fit.x;
        int y = chroma ? m_fit.y >> desc->log2_chroma_h : m_fit.y;
        planes[p] = out->data[p] + ptrdiff_t(y) * out->linesize[p] + ptrdiff_t(x) * step;
    }
    if (FAILED(m_scaler.Scale(frame, m_fit.width, m_fit.height, enc->pix_fmt, planes, out->linesize))) return nullptr;
    av_frame_copy_props(out.get(), frame);
    return out;
}

AVFramePtr VideoStage::BlackPicture()
{
    const AVCodecContext* enc = m_encoder.get();
    AVFramePtr frame = MakeFrame();
    frame->format = enc->pix_fmt;
    frame->width = enc->width;
    frame->height = enc->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        m_run.Fail(E_OUTOFMEMORY, "Out of memory while making the pictures.");
        return nullptr;
    }
    ptrdiff_t linesizes[4];
    for (int i = 0; i < 4; ++i) linesizes[i] = frame->linesize[i];
    av_image_fill_black(frame->data, linesizes, enc->pix_fmt, AVCOL_RANGE_MPEG, enc->width, enc->height);
    frame->sample_aspect_ratio = m_sampleAspect;
    return frame;
}

void VideoStage::EncodeLoop()
{
    for (;;) {
        std::optional<AVFramePtr> frame = m_encode.Pop();
        if (!frame) break;
        // A fixed quantiser is asked per picture.
        if (m_quantiser > 0) (*frame)->quality = FF_QP2LAMBDA * m_quantiser;
        int64_t index = (*frame)->pts;
        if (!Encode(std::move(*frame))) break;
        m_run.ReportProgress(0, GridTime(index + 1, m_rate));
        if (m_run.Stopping()) break;
    }
    // Whatever happened, what was encoded is written out so the file stays whole.
    Encode(nullptr);
}
