/*
 * Converts pictures between sizes and pixel formats, and supplies frames whose memory comes from a
 * reusable pool. Both Scale overloads go through Prepare, which keeps the current context while
 * the input and output shapes stay the same. Get and GetDib share Buffer for their memory, then
 * describe the picture in a new frame and hand it over only once every step has succeeded.
 */
#include "media/core/scaler.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

HRESULT Scaler::Prepare(const AVFrame* in, int width, int height, AVPixelFormat format)
{
    Shape from{in->width, in->height, static_cast<AVPixelFormat>(in->format)};
    Shape to{width, height, format};
    if (m_context && from == m_from && to == m_to) return S_OK;
    m_context.reset(sws_alloc_context());
    SwsContext* s = m_context.get();
    if (!s) return E_OUTOFMEMORY;
    av_opt_set_int(s, "srcw", from.width, 0);
    av_opt_set_int(s, "srch", from.height, 0);
    av_opt_set_int(s, "src_format", from.format, 0);
    av_opt_set_int(s, "dstw", to.width, 0);
    av_opt_set_int(s, "dsth", to.height, 0);
    av_opt_set_int(s, "dst_format", to.format, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
    if (m_threads > 1) av_opt_set_int(s, "threads", m_threads, 0);
    // The options above must be set before this call, which builds the conversion from them.
    if (sws_init_context(s, nullptr, nullptr) < 0) {
        // m_from and m_to still describe the previous conversion here. If the failed context
        // stayed, a later request for that old shape would match at the top and use it.
        m_context.reset();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_from = from;
    m_to = to;
    return S_OK;
}

HRESULT Scaler::Scale(const AVFrame* in, AVFrame* out)
{
    if (!in || !out) return E_POINTER;
    auto format = static_cast<AVPixelFormat>(out->format);
    // Bands on several threads need frames whose buffers can be referenced.
    if (m_threads > 1 && in->buf[0] && out->buf[0]) {
        HRESULT hr = Prepare(in, out->width, out->height, format);
        if (FAILED(hr)) return hr;
        return sws_scale_frame(m_context.get(), out, in) < 0 ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
    }
    return Scale(in, out->width, out->height, format, out->data, out->linesize);
}

HRESULT Scaler::Scale(const AVFrame* in, int width, int height, AVPixelFormat format, uint8_t* const planes[],
                      const int linesizes[])
{
    if (!in || !planes || !linesizes) return E_POINTER;
    HRESULT hr = Prepare(in, width, height, format);
    if (FAILED(hr)) return hr;
    // The whole input goes in as one slice starting at row 0; a result of 0 rows counts as
    // failure, like a negative one.
    int rows = sws_scale(m_context.get(), in->data, in->linesize, 0, in->height, planes, linesizes);
    return rows > 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void PicturePool::PoolDeleter::operator()(AVBufferPool* pool) const
{
    av_buffer_pool_uninit(&pool);
}

void PicturePool::Reset()
{
    m_pool.reset();
    m_size = 0;
}

HRESULT PicturePool::Buffer(size_t size, AVFrame* frame)
{
    // Only the byte size matters, so pictures of different shapes but equal size share a pool.
    if (size != m_size || !m_pool) {
        // Some room past the end: libswscale's vector code may write a little beyond a row.
        m_pool.reset(av_buffer_pool_init(size + 64, nullptr));
        m_size = m_pool ? size : 0;
    }
    if (!m_pool) return E_OUTOFMEMORY;
    frame->buf[0] = av_buffer_pool_get(m_pool.get());
    return frame->buf[0] ? S_OK : E_OUTOFMEMORY;
}

HRESULT PicturePool::Get(int width, int height, AVPixelFormat format, int align, AVFramePtr* out)
{
    if (!out) return E_POINTER;
    // `align` rounds up each row: 5 x 2 in RGB24 with align 4 has 15-byte rows stored as 16, 32
    // bytes in all. av_image_fill_arrays below must get the same align, or its planes would not
    // fit this size.
    int size = av_image_get_buffer_size(format, width, height, align);
    if (size <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
    AVFramePtr frame = MakeFrame();
    if (!frame) return E_OUTOFMEMORY;
    HRESULT hr = Buffer(size_t(size), frame.get());
    if (FAILED(hr)) return hr;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, width, height, align) < 0)
        return VFW_E_TYPE_NOT_ACCEPTED;
    *out = std::move(frame);
    return S_OK;
}

HRESULT PicturePool::GetDib(int width, int height, AVPixelFormat format, int stride, AVFramePtr* out)
{
    if (!out) return E_POINTER;
    if (width <= 0 || height <= 0 || stride <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
    AVFramePtr frame = MakeFrame();
    if (!frame) return E_OUTOFMEMORY;
    HRESULT hr = Buffer(size_t(stride) * size_t(height), frame.get());
    if (FAILED(hr)) return hr;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // With stride 8 and height 3 the top row starts at byte 16, and the linesize of -8 leads to
    // the rows at 8 and 0.
    frame->data[0] = frame->buf[0]->data + size_t(stride) * size_t(height - 1);
    frame->linesize[0] = -stride;
    *out = std::move(frame);
    return S_OK;
}
