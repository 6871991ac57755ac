#include "media/core/ffmpeg_util.h"

#include <cerrno>

#include "com/registry.h"

void AVFormatFileOutputDeleter::operator()(AVFormatContext* f) const
{
    if (!f) return;
    if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
    avformat_free_context(f);
}

void AVFormatCustomOutputDeleter::operator()(AVFormatContext* f) const
{
    if (!f) return;
    if (f->pb) {
        av_freep(&f->pb->buffer);
        avio_context_free(&f->pb);
    }
    avformat_free_context(f);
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
    return av_rescale_q(t, AVRational{1, 10000000}, timeBase);
}

REFERENCE_TIME TimeBaseToReferenceTime(int64_t t, AVRational timeBase)
{
    return av_rescale_q(t, timeBase, AVRational{1, 10000000});
}
