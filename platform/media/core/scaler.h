// Picture size and pixel format conversion with libswscale, and the buffers converted pictures
// live in.
//
// Scaler: one libswscale context, made again only when what it reads or writes changes; always
// bicubic. Made with threads > 1 it works in bands on that many threads for pictures whose
// buffers are reference-counted (elsewhere on one). PicturePool: buffers for pictures of one
// size and format, reused once every frame referring to one lets go of it, so that a picture an
// encoder still holds keeps its own.
//
// Ownership: each owns its context or pool; frames handed out are new references for the
// caller and keep their buffers alive past the pool. Threads: one thread at a time.
#pragma once

#include "media/core/ffmpeg_util.h"

struct AVBufferPool;

class Scaler {
public:
    explicit Scaler(int threads = 1) : m_threads(threads > 1 ? threads : 1) {}

    // Scales the whole of `in` into `out`, whose size, format and buffers are set.
    // VFW_E_TYPE_NOT_ACCEPTED for a conversion libswscale cannot do.
    HRESULT Scale(const AVFrame* in, AVFrame* out);
    // Scales the whole of `in` into a width x height picture of `format` whose planes start at
    // `planes` (a part of a larger picture, or a buffer of the caller's).
    HRESULT Scale(const AVFrame* in, int width, int height, AVPixelFormat format, uint8_t* const planes[],
                  const int linesizes[]);
    // The context goes (made again at the next Scale).
    void Reset() { m_context.reset(); }

private:
    HRESULT Prepare(const AVFrame* in, int width, int height, AVPixelFormat format);

    int m_threads;
    SwsContextPtr m_context;
    struct Shape {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        bool operator==(const Shape&) const = default;
    };
    Shape m_from, m_to;  // what m_context reads and writes
};

class PicturePool {
public:
    PicturePool() = default;
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // A width x height picture of `format`, its planes laid out with rows aligned to `align`.
    HRESULT Get(int width, int height, AVPixelFormat format, int align, AVFramePtr* out);
    // A packed RGB picture laid out as a DIB: rows bottom-up in one buffer of `stride`-byte rows,
    // the frame pointing at the top row with a negative linesize.
    HRESULT GetDib(int width, int height, AVPixelFormat format, int stride, AVFramePtr* out);
    // Forgets the pool (buffers still referenced are freed when they return).
    void Reset();

private:
    HRESULT Buffer(size_t size, AVFrame* frame);

    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const;
    };
    std::unique_ptr<AVBufferPool, PoolDeleter> m_pool;
    size_t m_size = 0;  // each buffer's bytes
};
