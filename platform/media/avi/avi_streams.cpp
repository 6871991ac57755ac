/*
 * Turns a connected media type into a plain description of an AVI stream, and that description
 * into libavformat codec parameters. DescribeAviStream chooses the video or audio reader from the
 * major type and format type. The reader fills a local AviStreamFormat that is moved to the caller
 * only on success, so a refused type leaves the caller's struct untouched. FillAviCodecParameters
 * later copies the result into AVCodecParameters, and TimeBase derives the matching time unit from
 * the same fields.
 */
#include "media/avi/avi_streams.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "media/core/media_format.h"
#include "media/core/picture_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// Tries the uncompressed layouts first and takes the rest as compressed video named by a FOURCC. A
// refusal may come after some fields of f are set, so the caller must discard f on failure.
HRESULT DescribeVideo(const AM_MEDIA_TYPE& mt, AviStreamFormat* f)
{
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    if (!vih) return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& bmi = vih->bmiHeader;
    if (bmi.biWidth <= 0 || bmi.biHeight == 0) return VFW_E_TYPE_NOT_ACCEPTED;
    f->kind = AVMEDIA_TYPE_VIDEO;
    f->width = bmi.biWidth;
    // A negative biHeight marks a top-down DIB. Only the size is kept, so 480 and -480 both give
    // 480.
    f->height = bmi.biHeight < 0 ? -bmi.biHeight : bmi.biHeight;
    f->frameRate = FrameRateFromAvgTimePerFrame(vih->AvgTimePerFrame);
    f->bitRate = vih->dwBitRate;
    f->sampleAspect = VideoTypeSampleAspect(mt);

    VideoTypeFacts facts;
    if (ReadUncompressedVideoType(mt, &facts)) {
        f->codec = AV_CODEC_ID_RAWVIDEO;
        f->pixelFormat = facts.format;
        f->bitsPerPixel = VideoSubtypeBitCount(mt.subtype);
        if (mt.subtype == MEDIASUBTYPE_RGB24 || mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_RGB555) {
            f->payload = AviPayload::DibRows;
            // Rows are padded to 4 bytes: at 24 bits, 5 pixels take 15 bytes and the stride is 16.
            f->dibStride = DibStride(f->width, f->bitsPerPixel);
            f->tag = 0;
            return S_OK;
        }
        if (mt.subtype == MEDIASUBTYPE_YUY2 || mt.subtype == MEDIASUBTYPE_I420 || mt.subtype == MEDIASUBTYPE_IYUV) {
            f->payload = AviPayload::Picture;
            // These three subtypes are FOURCC GUIDs, so the result needs no check. The tag comes
            // from the subtype here, not from biCompression as for compressed video.
            IsFourccSubtype(mt.subtype, &f->tag);
            return S_OK;
        }
        return VFW_E_TYPE_NOT_ACCEPTED;  // RGB565 needs bit fields, RGB8 a palette
    }
    DWORD fourcc = 0;
    // The subtype only has to have the FOURCC form; codec and tag are then taken from
    // biCompression. BI_RGB and BI_BITFIELDS describe uncompressed pixels and so cannot name a
    // codec.
    if (!IsFourccSubtype(mt.subtype, &fourcc) || bmi.biCompression == BI_RGB || bmi.biCompression == BI_BITFIELDS)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // av_codec_get_id walks a list of tables that must end with a null pointer.
    const AVCodecTag* tables[] = {avformat_get_riff_video_tags(), nullptr};
    f->codec = av_codec_get_id(tables, bmi.biCompression);
    if (f->codec == AV_CODEC_ID_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
    f->tag = bmi.biCompression;
    f->bitsPerPixel = bmi.biBitCount;
    f->payload = AviPayload::Packets;
    size_t headerEnd = offsetof(VIDEOINFOHEADER, bmiHeader) + sizeof(BITMAPINFOHEADER);
    // biSize counts the bitmap header plus the codec bytes after it. With the 40-byte header, a
    // biSize of 70 declares 30 extra bytes; 40 or less declares none.
    size_t declared = bmi.biSize > sizeof(BITMAPINFOHEADER) ? bmi.biSize - sizeof(BITMAPINFOHEADER) : 0;
    if (mt.pbFormat.size() > headerEnd && declared > 0) {
        // The copy is limited to what the format block holds: 30 bytes declared with 20 present
        // gives 20, so the read stays inside pbFormat.
        size_t extra = std::min(declared, mt.pbFormat.size() - headerEnd);
        f->extradata.assign(mt.pbFormat.begin() + headerEnd, mt.pbFormat.begin() + headerEnd + extra);
    }
    return S_OK;
}

// In wave data 8-bit samples are unsigned and wider ones signed little-endian. Another depth, such
// as 12, gives AV_CODEC_ID_NONE, which DescribeAudio refuses.
AVCodecID PcmCodec(int bits)
{
    switch (bits) {
        case 8:
            return AV_CODEC_ID_PCM_U8;
        case 16:
            return AV_CODEC_ID_PCM_S16LE;
        case 24:
            return AV_CODEC_ID_PCM_S24LE;
        case 32:
            return AV_CODEC_ID_PCM_S32LE;
        default:
            return AV_CODEC_ID_NONE;
    }
}

// Samples per packet of the codecs whose packets are fixed frames.
int FixedFrameSize(AVCodecID codec, int sampleRate)
{
    switch (codec) {
        case AV_CODEC_ID_MP3:
            return sampleRate >= 32000 ? 1152 : 576;  // MPEG-2 and 2.5 halve the frame
        case AV_CODEC_ID_MP2:
            return 1152;
        case AV_CODEC_ID_AC3:
            return 1536;
        default:
            // Zero means no fixed size is known, and FillAviCodecParameters then keeps the wave
            // header's block align.
            return 0;
    }
}

HRESULT DescribeAudio(const AM_MEDIA_TYPE& mt, AviStreamFormat* f)
{
    const WAVEFORMATEX* wfx = MediaTypeWaveFormat(mt);
    // A zero rate would give TimeBase a zero denominator, and zero channels have no layout.
    if (!wfx || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0) return VFW_E_TYPE_NOT_ACCEPTED;
    f->kind = AVMEDIA_TYPE_AUDIO;
    f->tag = wfx->wFormatTag;
    f->sampleRate = int(wfx->nSamplesPerSec);
    f->channels = wfx->nChannels;
    f->blockAlign = wfx->nBlockAlign;
    f->bitsPerSample = wfx->wBitsPerSample;
    // Widened before multiplying so that a large byte rate cannot overflow 32 bits; 176400 bytes
    // per second gives 1411200 bits.
    f->bitRate = int64_t(wfx->nAvgBytesPerSec) * 8;
    if (wfx->wFormatTag == WAVE_FORMAT_PCM) {
        f->codec = PcmCodec(wfx->wBitsPerSample);
        // Samples must be tightly packed: 16-bit stereo needs a block align of 4, and 24-bit
        // stereo needs 6, so 24-bit samples held in 4-byte slots (8) are refused.
        if (f->codec == AV_CODEC_ID_NONE || wfx->nBlockAlign != wfx->nChannels * wfx->wBitsPerSample / 8)
            return VFW_E_TYPE_NOT_ACCEPTED;
        // Our PCM comes as frames of 16-bit interleaved samples.
        f->payload = wfx->wBitsPerSample == 16 ? AviPayload::PcmFrames : AviPayload::Packets;
        return S_OK;
    }
    const AVCodecTag* tables[] = {avformat_get_riff_audio_tags(), nullptr};
    f->codec = av_codec_get_id(tables, wfx->wFormatTag);
    if (f->codec == AV_CODEC_ID_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
    f->payload = AviPayload::Packets;
    f->frameSize = FixedFrameSize(f->codec, f->sampleRate);
    // cbSize is a claim of the header, so it is limited to the bytes that follow the structure: 22
    // claimed with 12 present copies 12.
    size_t extra = std::min<size_t>(wfx->cbSize, mt.pbFormat.size() - sizeof(WAVEFORMATEX));
    if (extra > 0)
        f->extradata.assign(mt.pbFormat.begin() + sizeof(WAVEFORMATEX),
                            mt.pbFormat.begin() + sizeof(WAVEFORMATEX) + extra);
    return S_OK;
}

}  // namespace

AVRational AviStreamFormat::TimeBase() const
{
    if (kind == AVMEDIA_TYPE_AUDIO) return AVRational{1, sampleRate};
    // 30000/1001 frames per second becomes a time base of 1001/30000.
    return av_inv_q(frameRate);
}

HRESULT DescribeAviStream(const AM_MEDIA_TYPE& mt, AviStreamFormat* format)
{
    if (!format) return E_POINTER;
    AviStreamFormat f;
    HRESULT hr = VFW_E_TYPE_NOT_ACCEPTED;
    // Both GUIDs must match, so video described by another format block, such as VIDEOINFOHEADER2,
    // keeps the initial refusal.
    if (mt.majortype == MEDIATYPE_Video && mt.formattype == FORMAT_VideoInfo)
        hr = DescribeVideo(mt, &f);
    else if (mt.majortype == MEDIATYPE_Audio && mt.formattype == FORMAT_WaveFormatEx)
        hr = DescribeAudio(mt, &f);
    if (FAILED(hr)) return hr;
    *format = std::move(f);
    return S_OK;
}

HRESULT FillAviCodecParameters(const AviStreamFormat& f, AVCodecParameters* par)
{
    if (!par) return E_POINTER;
    par->codec_type = f.kind;
    par->codec_id = f.codec;
    par->codec_tag = f.tag;
    par->bit_rate = f.bitRate;
    if (f.kind == AVMEDIA_TYPE_VIDEO) {
        par->width = f.width;
        par->height = f.height;
        par->bits_per_coded_sample = f.bitsPerPixel;
        par->sample_aspect_ratio = f.sampleAspect;
        if (f.pixelFormat != AV_PIX_FMT_NONE) par->format = f.pixelFormat;
    } else {
        par->sample_rate = f.sampleRate;
        // Frees what an earlier layout may own before it is overwritten. The new layout follows
        // from the channel count alone, 2 giving stereo.
        av_channel_layout_uninit(&par->ch_layout);
        av_channel_layout_default(&par->ch_layout, f.channels);
        // Frame-coded audio (MPEG audio, AC-3) is counted in frames: no sample size, the length
        // in frames, and the wave header's block align the frame's, which libavformat writes
        // itself for these codecs. A block align carried over from the compressor's wave format
        // (1 for MP3) would make the stream count bytes, and readers that trust the header read
        // hours from a frame-scaled rate.
        par->block_align = f.frameSize > 0 ? 0 : f.blockAlign;
        par->bits_per_coded_sample = f.bitsPerSample;
        par->frame_size = f.frameSize;
    }
    // Drops earlier extradata and its size together, so a failed allocation below leaves a null
    // pointer with size 0.
    av_freep(&par->extradata);
    par->extradata_size = 0;
    if (!f.extradata.empty()) {
        // libav's parsers may read past the end, so zeroed padding follows the data but is not
        // counted in extradata_size. The block must come from av_malloc's family because libav
        // frees it.
        par->extradata = static_cast<uint8_t*>(av_mallocz(f.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) return E_OUTOFMEMORY;
        std::memcpy(par->extradata, f.extradata.data(), f.extradata.size());
        par->extradata_size = int(f.extradata.size());
    }
    return S_OK;
}
