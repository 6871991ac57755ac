/*
 * Builds, inspects, copies and compares media types. The Make functions fill a format header on
 * the stack and store it through SetMediaTypeFormat, which keeps cbFormat equal to the block's
 * real size; MediaTypeVideoInfo and MediaTypeWaveFormat are the checked way back to a typed
 * header. Bit counts and image sizes are derived from the subtype alone, so a type's header and
 * its sample size agree.
 */
#include "media/core/mediatypes.h"

std::string FourccToText(DWORD fourcc)
{
    std::string s(4, ' ');
    // Lowest byte first: 0x32595559 reads "YUY2".
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    return s;
}

bool IsFourccSubtype(const GUID& subtype, DWORD* fourcc)
{
    // Borrows Data1 from the subtype under test, so equality means that all the other fields are
    // those of the FourCC pattern. Audio format tags placed in Data1 by MakeAudioType match as
    // well.
    GUID base = FourccSubtype(0);
    base.Data1 = subtype.Data1;
    if (!(base == subtype)) return false;
    if (fourcc) *fourcc = subtype.Data1;
    return true;
}

void SetMediaTypeFormat(AM_MEDIA_TYPE& mt, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    mt.pbFormat.assign(bytes, bytes + size);
    mt.cbFormat = static_cast<ULONG>(mt.pbFormat.size());
}

const VIDEOINFOHEADER* MediaTypeVideoInfo(const AM_MEDIA_TYPE& mt)
{
    if (!(mt.formattype == FORMAT_VideoInfo)) return nullptr;
    // Both the stated and the real size must cover the header before the cast. The pointer
    // returned looks into mt's own block and is good only while that block is unchanged.
    if (mt.cbFormat < sizeof(VIDEOINFOHEADER) || mt.pbFormat.size() < sizeof(VIDEOINFOHEADER)) return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat.data());
}

const WAVEFORMATEX* MediaTypeWaveFormat(const AM_MEDIA_TYPE& mt)
{
    if (!(mt.formattype == FORMAT_WaveFormatEx)) return nullptr;
    // A larger block is fine: codec bytes may follow the header.
    if (mt.cbFormat < sizeof(WAVEFORMATEX) || mt.pbFormat.size() < sizeof(WAVEFORMATEX)) return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat.data());
}

void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    mt.pbFormat.clear();
    mt.pbFormat.shrink_to_fit();
    mt.cbFormat = 0;
    // Cleared with the block, so that no reader expects a header there; majortype and subtype
    // stay.
    mt.formattype = GUID_NULL;
    mt.pUnk = nullptr;
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE* src)
{
    if (!dest || !src) return E_POINTER;
    // pbFormat is a container, so the format bytes are copied and the two types share no block.
    if (dest != src) *dest = *src;
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src)
{
    // Null gives a default type, not null. Either result is released with DeleteMediaType.
    return src ? new AM_MEDIA_TYPE(*src) : new AM_MEDIA_TYPE();
}

void DeleteMediaType(AM_MEDIA_TYPE* mt)
{
    delete mt;
}

WORD VideoSubtypeBitCount(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB8) return 8;
    if (subtype == MEDIASUBTYPE_RGB555 || subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_YUY2) return 16;
    if (subtype == MEDIASUBTYPE_RGB24) return 24;
    if (subtype == MEDIASUBTYPE_RGB32) return 32;
    // An average: 8 bits of luma plus two 8-bit chroma planes at a quarter of the size.
    if (subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV) return 12;
    // Zero marks a subtype without a known layout; VideoSubtypeImageSize then comes to 0 too.
    return 0;
}

DWORD VideoSubtypeImageSize(const GUID& subtype, LONG width, LONG height)
{
    // The sign of the height only tells row order, so sizes use magnitudes.
    DWORD w = static_cast<DWORD>(width < 0 ? -width : width);
    DWORD h = static_cast<DWORD>(height < 0 ? -height : height);
    // Chroma planes round up on odd sizes: 5×3 takes 15 + 2·(3·2) = 27 bytes.
    if (subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV)
        return w * h + 2 * (((w + 1) / 2) * ((h + 1) / 2));
    // Two pixels share four bytes, so an odd last pixel takes a whole pair: a row of 5 is 12
    // bytes.
    if (subtype == MEDIASUBTYPE_YUY2) return ((w + 1) / 2) * 4 * h;
    DWORD bits = VideoSubtypeBitCount(subtype);
    // Rows are padded to four bytes: 5 pixels of RGB24 are 120 bits, which round up to 16 bytes.
    return ((w * bits + 31) / 32) * 4 * h;
}

AM_MEDIA_TYPE MakeVideoType(const GUID& subtype, LONG width, LONG height, REFERENCE_TIME avgTimePerFrame)
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = subtype;
    mt.bFixedSizeSamples = TRUE;
    mt.bTemporalCompression = FALSE;
    mt.lSampleSize = VideoSubtypeImageSize(subtype, width, height);
    mt.formattype = FORMAT_VideoInfo;
    VIDEOINFOHEADER vih;
    vih.AvgTimePerFrame = avgTimePerFrame;
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biBitCount = VideoSubtypeBitCount(subtype);
    DWORD fourcc = 0;
    vih.bmiHeader.biCompression = IsFourccSubtype(subtype, &fourcc) ? fourcc : BI_RGB;
    vih.bmiHeader.biSizeImage = mt.lSampleSize;
    // Skipped without a frame time, which would divide by zero. For 640×480 RGB24 at 400000 units:
    // 921600 bytes · 8 · 25 = 184320000 bits per second.
    if (avgTimePerFrame > 0)
        vih.dwBitRate = static_cast<DWORD>(double(mt.lSampleSize) * 8.0 * double(UNITS) / double(avgTimePerFrame));
    SetMediaTypeFormat(mt, &vih, sizeof vih);
    return mt;
}

AM_MEDIA_TYPE MakeCompressedVideoType(DWORD fourcc, LONG width, LONG height, WORD bitCount,
                                      REFERENCE_TIME avgTimePerFrame, DWORD bitRate)
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = FourccSubtype(fourcc);
    mt.bFixedSizeSamples = FALSE;
    mt.bTemporalCompression = TRUE;
    mt.lSampleSize = 0;
    mt.formattype = FORMAT_VideoInfo;
    VIDEOINFOHEADER vih;
    vih.AvgTimePerFrame = avgTimePerFrame;
    vih.dwBitRate = bitRate;
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biBitCount = bitCount;
    vih.bmiHeader.biCompression = fourcc;
    // Compressed samples vary in size, so lSampleSize is 0 and this field holds the size of the
    // picture as RGB24.
    vih.bmiHeader.biSizeImage = VideoSubtypeImageSize(MEDIASUBTYPE_RGB24, width, height);
    SetMediaTypeFormat(mt, &vih, sizeof vih);
    return mt;
}

AM_MEDIA_TYPE MakeAudioType(const WAVEFORMATEX& wfx, const std::vector<uint8_t>& extra)
{
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = FourccSubtype(wfx.wFormatTag);
    mt.bFixedSizeSamples = wfx.wFormatTag == WAVE_FORMAT_PCM ? TRUE : FALSE;
    mt.bTemporalCompression = FALSE;
    mt.lSampleSize = wfx.nBlockAlign;
    mt.formattype = FORMAT_WaveFormatEx;
    WAVEFORMATEX head = wfx;
    // Overrides whatever cbSize the caller's header had, so that it describes the bytes appended
    // here.
    head.cbSize = static_cast<WORD>(extra.size());
    std::vector<uint8_t> block(sizeof head + extra.size());
    std::memcpy(block.data(), &head, sizeof head);
    if (!extra.empty()) std::memcpy(block.data() + sizeof head, extra.data(), extra.size());
    SetMediaTypeFormat(mt, block.data(), block.size());
    return mt;
}

AM_MEDIA_TYPE MakePcmType(DWORD samplesPerSec, WORD channels, WORD bitsPerSample)
{
    WAVEFORMATEX wfx;
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = channels;
    wfx.nSamplesPerSec = samplesPerSec;
    wfx.wBitsPerSample = bitsPerSample;
    // 16-bit stereo gives 4 bytes per block, and at 44100 Hz 176400 bytes per second.
    wfx.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    wfx.nAvgBytesPerSec = samplesPerSec * wfx.nBlockAlign;
    return MakeAudioType(wfx);
}

// GUID_NULL in the pattern matches anything, so the arguments can't be swapped. The format block
// is compared only when the pattern names a formattype and carries a block; under a null
// formattype its block is ignored.
bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& pattern, const AM_MEDIA_TYPE& candidate)
{
    if (!(pattern.majortype == GUID_NULL) && !(pattern.majortype == candidate.majortype)) return false;
    if (!(pattern.subtype == GUID_NULL) && !(pattern.subtype == candidate.subtype)) return false;
    if (!(pattern.formattype == GUID_NULL)) {
        if (!(pattern.formattype == candidate.formattype)) return false;
        if (!pattern.pbFormat.empty() && pattern.pbFormat != candidate.pbFormat) return false;
    }
    return true;
}

bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    // The sample size and the two flags are left out, so types differing only in those count as
    // equal.
    return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype &&
           a.pbFormat == b.pbFormat;
}
