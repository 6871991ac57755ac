// Converts pictures to one size and pixel format with libswscale, once per picture: a picture
// handed in again (another reference to the same frame, as a repeated frame is) gets the
// previous result back, and a picture already of the target's size and format (not a DIB) is
// passed on as it is. Results come from a buffer pool of the converter's own. RGB results
// may be laid out as a DIB: rows bottom-up in one buffer with the 4-byte-aligned stride, the
// AVFrame pointing at the top row with a negative linesize, so a writer of DIB streams can take
// the buffer as it is (IsDibLayout). libswscale's vector code may write a little past a row's
// end, which in a bottom-up buffer is the start of the row above: DIB results are therefore
// converted top-down into a padded scratch picture and copied into place row by row.
//
// Ownership: the converter owns its scaler, pool and the last picture it saw; results are new
// references for the caller. Threads: one thread at a time (the streaming thread converting).
#pragma once

#include "media/core/ffmpeg_util.h"
#include "media/core/scaler.h"

class PictureConverter {
public:
    PictureConverter() = default;
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // What every result is; forgets the last picture.
    void SetTarget(int width, int height, AVPixelFormat format, bool dibLayout);
    // The last picture and scaler go (before the stream starts again).
    void Reset();

    // E_OUTOFMEMORY, or VFW_E_TYPE_NOT_ACCEPTED for a picture libswscale cannot read.
    HRESULT Convert(const AVFrame* picture, AVFramePtr* result);

private:
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    bool m_dib = false;
    int m_dibStride = 0;
    PicturePool m_pool;
    Scaler m_scaler;
    AVFramePtr m_scratch;  // DIB targets: the top-down conversion
    AVFramePtr m_lastIn;
    AVFramePtr m_lastOut;
};

// Bytes per row of a DIB: width x bits, padded to 4 bytes.
int DibStride(int width, int bitsPerPixel);
// True when `frame` is a whole DIB (see above) of `stride`-byte rows in its first buffer;
// *bottom then points at the buffer's start (the bottom row) and *size is stride x height.
bool IsDibLayout(const AVFrame* frame, int stride, const uint8_t** bottom, int* size);
