/*
 * Convert tries three routes in order: the stored result when a picture is the last one again, a
 * new reference when it already fits a non-DIB target, and otherwise a scale into a pooled frame.
 * SetTarget fixes size, format and stride for the calls after it, so it must come first.
 * IsDibLayout is the receiving side's check that a frame's first buffer can be taken whole as a
 * DIB.
 */
#include "media/core/picture_converter.h"

#include <cstring>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

int DibStride(int width, int bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes.
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool IsDibLayout(const AVFrame* frame, int stride, const uint8_t** bottom, int* size)
{
    if (!frame || !frame->buf[0] || frame->linesize[0] != -stride || frame->height <= 0) return false;
    const uint8_t* start = frame->buf[0]->data;
    size_t bytes = size_t(stride) * size_t(frame->height);
    if (frame->buf[0]->size < bytes) return false;
    // The top row must be the buffer's last: with stride 16 and height 3, data[0] is start + 32,
    // and two steps of -16 end at start.
    if (frame->data[0] != start + size_t(stride) * size_t(frame->height - 1)) return false;
    if (bottom) *bottom = start;
    if (size) *size = int(bytes);
    return true;
}

void PictureConverter::SetTarget(int width, int height, AVPixelFormat format, bool dibLayout)
{
    Reset();
    m_pool.Reset();
    m_width = width;
    m_height = height;
    m_format = format;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // A DIB holds packed RGB, so for planar RGB or a non-RGB format the request is dropped without
    // an error and Convert takes the ordinary route.
    m_dib = dibLayout && d && (d->flags & AV_PIX_FMT_FLAG_RGB) && !(d->flags & AV_PIX_FMT_FLAG_PLANAR);
    m_dibStride = m_dib ? DibStride(width, av_get_padded_bits_per_pixel(d)) : 0;
}

void PictureConverter::Reset()
{
    m_scaler.Reset();
    m_scratch.reset();
    m_lastIn.reset();
    m_lastOut.reset();
}

HRESULT PictureConverter::Convert(const AVFrame* picture, AVFramePtr* result)
{
    if (!picture || !result) return E_POINTER;
    // The same picture again: what we made of it last time.
    if (m_lastIn && m_lastOut && m_lastIn->data[0] == picture->data[0] && m_lastIn->buf[0] && picture->buf[0] &&
        m_lastIn->buf[0]->buffer == picture->buf[0]->buffer) {
        AVFramePtr again = MakeFrame();
        if (!again || av_frame_ref(again.get(), m_lastOut.get()) < 0) return E_OUTOFMEMORY;
        *result = std::move(again);
        return S_OK;
    }
    auto format = static_cast<AVPixelFormat>(picture->format);
    if (!m_dib && format == m_format && picture->width == m_width && picture->height == m_height && picture->buf[0]) {
        AVFramePtr same = MakeFrame();
        if (!same || av_frame_ref(same.get(), picture) < 0) return E_OUTOFMEMORY;
        *result = std::move(same);
        return S_OK;
    }
    AVFramePtr out;
    HRESULT hr = m_dib ? m_pool.GetDib(m_width, m_height, m_format, m_dibStride, &out)
                       : m_pool.Get(m_width, m_height, m_format, 32, &out);
    if (FAILED(hr)) return hr;
    if (m_dib) {
        if (!m_scratch) {
            m_scratch = MakeFrame();
            if (!m_scratch) return E_OUTOFMEMORY;
            m_scratch->format = m_format;
            m_scratch->width = m_width;
            m_scratch->height = m_height;
            // Rows padded well past what the vector code may overrun.
            if (av_frame_get_buffer(m_scratch.get(), 64) < 0) {
                m_scratch.reset();
                return E_OUTOFMEMORY;
            }
        }
        hr = m_scaler.Scale(picture, m_scratch.get());
        if (FAILED(hr)) return hr;
        // Pixel bytes without padding: 5 pixels of 24 bits give 15, so with a stride of 16 one
        // byte per row is zeroed below.
        int rowBytes = m_width * av_get_padded_bits_per_pixel(av_pix_fmt_desc_get(m_format)) / 8;
        for (int y = 0; y < m_height; ++y) {
            uint8_t* row = out->data[0] + ptrdiff_t(y) * out->linesize[0];
            std::memcpy(row, m_scratch->data[0] + ptrdiff_t(y) * m_scratch->linesize[0], size_t(rowBytes));
            std::memset(row + rowBytes, 0, size_t(m_dibStride - rowBytes));
        }
    } else {
        hr = m_scaler.Scale(picture, out.get());
        if (FAILED(hr)) return hr;
    }
    out->pts = picture->pts;
    // Holding a reference keeps the input buffer alive, so a new picture cannot turn up at the
    // same address and pass for a repeat.
    m_lastIn = MakeFrame();
    m_lastOut = MakeFrame();
    // Failing to remember the picture does not fail the call: both are cleared, and a repeat is
    // converted afresh.
    if (!m_lastIn || !m_lastOut || av_frame_ref(m_lastIn.get(), picture) < 0 ||
        av_frame_ref(m_lastOut.get(), out.get()) < 0) {
        m_lastIn.reset();
        m_lastOut.reset();
    }
    *result = std::move(out);
    return S_OK;
}
