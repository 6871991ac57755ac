// Media types: the description of a stream that two pins agree on, the format blocks that
// describe video and audio, the well-known type identities and the media layer's status codes.
//
// Ownership: AM_MEDIA_TYPE is a value type that owns its format block and holds one reference
// to pUnk; copying copies the block and adds a reference. The heap forms (CreateMediaType,
// what enumerators and stream configuration hand out through AM_MEDIA_TYPE**) belong to the
// caller, who frees them with DeleteMediaType.
// Threads: pure values; safe on any thread as long as one value is not shared while written.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "com/unknown.h"

// ---- Status codes of the media layer (DirectShow's values) ----
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0x80040200);
constexpr HRESULT VFW_E_INVALIDSUBTYPE = static_cast<HRESULT>(0x80040201);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204);
constexpr HRESULT VFW_E_NO_TYPES = static_cast<HRESULT>(0x80040206);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207);
constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<HRESULT>(0x80040208);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209);
constexpr HRESULT VFW_E_RUNTIME_ERROR = static_cast<HRESULT>(0x8004020B);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<HRESULT>(0x80040224);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022A);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022F);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265);

// ---- Format blocks (the layouts a media type's format block carries) ----

// The Windows bitmap header: picture size, bit depth and compression (a FOURCC, or 0 for
// uncompressed RGB). A positive biHeight is a bottom-up picture for RGB.
struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;

// FORMAT_VideoInfo.
struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate = 0;
    DWORD dwBitErrorRate = 0;
    REFERENCE_TIME AvgTimePerFrame = 0;  // 100 ns units per frame; 0 when unknown
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

// FORMAT_WaveFormatEx. Packed as on disk (18 bytes); cbSize extra bytes follow it in the
// format block.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;
constexpr WORD WAVE_FORMAT_MPEG = 0x0050;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr WORD WAVE_FORMAT_DOLBY_AC3 = 0x2000;

// ---- The media type ----

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples = FALSE;
    BOOL bTemporalCompression = FALSE;
    ULONG lSampleSize = 0;
    GUID formattype;
    ComPtr<IUnknown> pUnk;  // unused by our filters; kept because types may carry one
    ULONG cbFormat = 0;     // always pbFormat.size()
    std::vector<uint8_t> pbFormat;
};

// ---- Identities ----

// A FOURCC as the little-endian DWORD of its four characters ("DIVX" -> 'D' | 'I' << 8 ...).
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d)
{
    return DWORD(uint8_t(a)) | (DWORD(uint8_t(b)) << 8) | (DWORD(uint8_t(c)) << 16) | (DWORD(uint8_t(d)) << 24);
}
constexpr DWORD FourccFromText(const char* text)
{
    return MAKEFOURCC(text[0], text[1], text[2], text[3]);
}
std::string FourccToText(DWORD fourcc);

// The subtype built from a FOURCC or a wave format tag: {XXXXXXXX-0000-0010-8000-00AA00389B71}.
constexpr GUID FourccSubtype(DWORD fourcc)
{
    GUID g = MakeGuid("{00000000-0000-0010-8000-00AA00389B71}");
    g.Data1 = fourcc;
    return g;
}
// True for a subtype of that form; *fourcc receives Data1.
bool IsFourccSubtype(const GUID& subtype, DWORD* fourcc = nullptr);

inline constexpr GUID MEDIATYPE_Video = MakeGuid("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Audio = MakeGuid("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Stream = MakeGuid("{E436EB83-524F-11CE-9F53-0020AF0BA770}");

inline constexpr GUID MEDIASUBTYPE_RGB8 = MakeGuid("{E436EB7A-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB565 = MakeGuid("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB555 = MakeGuid("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = MakeGuid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = MakeGuid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_YUY2 = FourccSubtype(MAKEFOURCC('Y', 'U', 'Y', '2'));
inline constexpr GUID MEDIASUBTYPE_I420 = FourccSubtype(MAKEFOURCC('I', '4', '2', '0'));
inline constexpr GUID MEDIASUBTYPE_IYUV = FourccSubtype(MAKEFOURCC('I', 'Y', 'U', 'V'));
inline constexpr GUID MEDIASUBTYPE_PCM = FourccSubtype(WAVE_FORMAT_PCM);
inline constexpr GUID MEDIASUBTYPE_Avi = MakeGuid("{E436EB88-524F-11CE-9F53-0020AF0BA770}");

inline constexpr GUID FORMAT_None = MakeGuid("{0F6417D6-C318-11D0-A43F-00A0C9223196}");
inline constexpr GUID FORMAT_VideoInfo = MakeGuid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_WaveFormatEx = MakeGuid("{05589F81-C356-11CE-BF01-00AA0055595A}");

// Device categories of the system device enumerator.
inline constexpr GUID CLSID_VideoCompressorCategory = MakeGuid("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr GUID CLSID_AudioCompressorCategory = MakeGuid("{33D9A761-90C8-11D0-BD43-00A0C911CE86}");

// ---- Helpers ----

// Replaces the format block (cbFormat follows).
void SetMediaTypeFormat(AM_MEDIA_TYPE& mt, const void* data, size_t size);
// The format block read as T when the type says it is of that layout and it is large enough;
// null otherwise (absent, short, or another format type).
const VIDEOINFOHEADER* MediaTypeVideoInfo(const AM_MEDIA_TYPE& mt);
const WAVEFORMATEX* MediaTypeWaveFormat(const AM_MEDIA_TYPE& mt);

// Frees what a type holds (format block, pUnk); the type itself stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE* src);
// A heap copy for an AM_MEDIA_TYPE** out-parameter (null: an empty type). (transfer full:
// the caller frees it with DeleteMediaType)
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);
void DeleteMediaType(AM_MEDIA_TYPE* mt);

// Builders of the types our filters offer and accept.
// Uncompressed video: RGB8/555/565/24/32, YUY2, I420, IYUV; height > 0 is bottom-up for RGB.
// AvgTimePerFrame in 100 ns units (0: unknown).
AM_MEDIA_TYPE MakeVideoType(const GUID& subtype, LONG width, LONG height, REFERENCE_TIME avgTimePerFrame);
// Compressed video: subtype from the FOURCC, biCompression the FOURCC.
AM_MEDIA_TYPE MakeCompressedVideoType(DWORD fourcc, LONG width, LONG height, WORD bitCount,
                                      REFERENCE_TIME avgTimePerFrame, DWORD bitRate);
// Any audio type from a wave format and its extra bytes (subtype from the tag).
AM_MEDIA_TYPE MakeAudioType(const WAVEFORMATEX& wfx, const std::vector<uint8_t>& extra = {});
AM_MEDIA_TYPE MakePcmType(DWORD samplesPerSec, WORD channels, WORD bitsPerSample = 16);

// Bits per pixel of an uncompressed video subtype; 0 for any other subtype.
WORD VideoSubtypeBitCount(const GUID& subtype);
// Bytes of one picture of an uncompressed video subtype (RGB rows padded to 4 bytes).
DWORD VideoSubtypeImageSize(const GUID& subtype, LONG width, LONG height);

// True when `candidate` satisfies the partial type `pattern`: every identity of the pattern
// that is not GUID_NULL must be equal; a pattern with a format block must match it exactly.
bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& pattern, const AM_MEDIA_TYPE& candidate);
bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

// 100 ns units.
constexpr REFERENCE_TIME UNITS = 10000000;
