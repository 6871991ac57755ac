// What the graph tests add to the shared test pins (common/filter_harness.h): filters of the
// layer's own classes made with their references, and marked pictures to push.
#pragma once

#include <cstring>

#include "common/filter_harness.h"

// A new filter of a layer class that answers more than IBaseFilter: the object (borrowed) and
// the one reference, held as its IBaseFilter.
template <class T>
struct MadeFilter {
    T* raw = nullptr;
    ComPtr<IBaseFilter> filter;
};
template <class T, class... Args>
MadeFilter<T> MakeFilter(Args&&... args)
{
    MadeFilter<T> m;
    ComObject<T>::Create(&m.raw, std::forward<Args>(args)...);
    m.filter.Attach(static_cast<IBaseFilter*>(m.raw));
    return m;
}

// A picture of `format` whose every byte of plane 0 is `value` (a distinct mark per frame).
inline AVFramePtr MarkedPicture(int width, int height, AVPixelFormat format, uint8_t value)
{
    AVFramePtr f = MakeFrame();
    f->format = format;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f.get(), 0);
    for (int p = 0; p < 4 && f->data[p]; ++p) {
        int rows = p == 0 ? height : (format == AV_PIX_FMT_YUV420P ? (height + 1) / 2 : height);
        for (int y = 0; y < rows; ++y)
            std::memset(f->data[p] + ptrdiff_t(y) * f->linesize[p], p == 0 ? value : 128, size_t(f->linesize[p]));
    }
    return f;
}
