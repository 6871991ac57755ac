// Media types as values: identities, format blocks, the builders and the partial matching
// the connection protocol uses; and the enumerators' Next/Skip/Reset/Clone.
#include <gtest/gtest.h>

#include "media/core/enumerators.h"
#include "media/core/media_format.h"
#include "media/core/mediatypes.h"

// A FOURCC subtype is the code placed in the first field of a shared base GUID, low byte first: D,
// I, V, X are 44, 49, 56, 58 in hex, so the field reads 58564944. PCM follows the same scheme with
// format tag 1.
TEST(MediaTypes, FourccSubtypesCarryTheirCode)
{
    EXPECT_EQ(MakeGuid("{58564944-0000-0010-8000-00AA00389B71}"), FourccSubtype(FourccFromText("DIVX")));
    EXPECT_EQ(MakeGuid("{00000001-0000-0010-8000-00AA00389B71}"), MEDIASUBTYPE_PCM);
    EXPECT_EQ(MakeGuid("{32595559-0000-0010-8000-00AA00389B71}"), MEDIASUBTYPE_YUY2);
    DWORD fourcc = 0;
    EXPECT_TRUE(IsFourccSubtype(FourccSubtype(FourccFromText("WMV2")), &fourcc));
    EXPECT_EQ("WMV2", FourccToText(fourcc));
    // RGB24 has a GUID of its own that is not built on the shared base, so no code may be read out
    // of it.
    EXPECT_FALSE(IsFourccSubtype(MEDIASUBTYPE_RGB24));
}

// Rows round up to a multiple of four bytes. At 321 pixels and 3 bytes each a row is 963 bytes,
// padded to 964, and 240 rows give 231360. An even multiple such as 320 would not show a missing
// round-up.
TEST(MediaTypes, RgbRowsArePaddedToFourBytes)
{
    AM_MEDIA_TYPE mt = MakeVideoType(MEDIASUBTYPE_RGB24, 321, 240, 333667);
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
    ASSERT_NE(nullptr, vih);
    EXPECT_EQ(231360u, vih->bmiHeader.biSizeImage);  // 964 bytes a row
    EXPECT_EQ(231360u, mt.lSampleSize);
    EXPECT_EQ(24, vih->bmiHeader.biBitCount);
    EXPECT_EQ(BI_RGB, vih->bmiHeader.biCompression);
    EXPECT_EQ(sizeof(VIDEOINFOHEADER), mt.cbFormat);
    // The planar 4:2:0 size is 176 * 144 * 3 / 2 = 38016, and the packed 4:2:2 size is 176 * 144 *
    // 2 = 50688.
    EXPECT_EQ(38016u, VideoSubtypeImageSize(MEDIASUBTYPE_I420, 176, 144));
    EXPECT_EQ(50688u, VideoSubtypeImageSize(MEDIASUBTYPE_YUY2, 176, 144));
}

// The accessors return null unless the format type and the block's size both fit the structure
// asked for. Callers rely on that null instead of checking before they cast.
TEST(MediaTypes, FormatBlocksAreReadOnlyWhenTheyAreWhatTheTypeSays)
{
    AM_MEDIA_TYPE video = MakeVideoType(MEDIASUBTYPE_RGB24, 16, 16, 0);
    EXPECT_NE(nullptr, MediaTypeVideoInfo(video));
    EXPECT_EQ(nullptr, MediaTypeWaveFormat(video));
    AM_MEDIA_TYPE shortBlock = video;
    // One byte less than the header is enough to refuse the block, since its last field would
    // reach past the end.
    SetMediaTypeFormat(shortBlock, video.pbFormat.data(), sizeof(VIDEOINFOHEADER) - 1);
    EXPECT_EQ(nullptr, MediaTypeVideoInfo(shortBlock));
    AM_MEDIA_TYPE noBlock = video;
    FreeMediaType(noBlock);
    EXPECT_EQ(nullptr, MediaTypeVideoInfo(noBlock));
    AM_MEDIA_TYPE otherLayout = video;
    // The block stays long enough here and just the format type changes, so this shows that the
    // size alone does not admit a block.
    otherLayout.formattype = MakeGuid("{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");  // VIDEOINFOHEADER2
    EXPECT_EQ(nullptr, MediaTypeVideoInfo(otherLayout));
    AM_MEDIA_TYPE audio = MakePcmType(44100, 2);
    const WAVEFORMATEX* wfx = MediaTypeWaveFormat(audio);
    ASSERT_NE(nullptr, wfx);
    // 44100 samples * 2 channels * 2 bytes = 176400 bytes a second, with 4 bytes in a block. The
    // 18 below is the plain WAVEFORMATEX with no extra bytes after it.
    EXPECT_EQ(176400u, wfx->nAvgBytesPerSec);
    EXPECT_EQ(4, wfx->nBlockAlign);
    EXPECT_EQ(18u, audio.cbFormat);
}

// The original is freed before the copy is read, so a copy that merely shared the format block
// would fail here. A null target is reported as E_POINTER, and DeleteMediaType releases both the
// block and the heap structure.
TEST(MediaTypes, CopiesOwnTheirFormatBlock)
{
    AM_MEDIA_TYPE* heap = CreateMediaType(nullptr);
    AM_MEDIA_TYPE original = MakePcmType(8000, 1);
    ASSERT_EQ(S_OK, CopyMediaType(heap, &original));
    FreeMediaType(original);
    EXPECT_NE(nullptr, MediaTypeWaveFormat(*heap));
    EXPECT_EQ(E_POINTER, CopyMediaType(nullptr, heap));
    DeleteMediaType(heap);
}

// GUID_NULL in a pattern means that any value will do, so the empty pattern matches the full type.
// A field that is set must be equal, and a format type without a block matches without comparing
// blocks.
TEST(MediaTypes, PartialPatternsMatch)
{
    AM_MEDIA_TYPE full = MakeVideoType(MEDIASUBTYPE_RGB32, 64, 48, 400000);
    struct Case {
        const char* what;
        GUID major, sub, format;
        bool withBlock;
        bool matches;
    };
    const Case cases[] = {
        {"empty", GUID_NULL, GUID_NULL, GUID_NULL, false, true},
        {"major", MEDIATYPE_Video, GUID_NULL, GUID_NULL, false, true},
        {"other major", MEDIATYPE_Audio, GUID_NULL, GUID_NULL, false, false},
        {"major and sub", MEDIATYPE_Video, MEDIASUBTYPE_RGB32, GUID_NULL, false, true},
        {"other sub", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, GUID_NULL, false, false},
        {"format type", MEDIATYPE_Video, MEDIASUBTYPE_RGB32, FORMAT_VideoInfo, false, true},
        {"other format", MEDIATYPE_Video, MEDIASUBTYPE_RGB32, FORMAT_WaveFormatEx, false, false},
        {"same block", MEDIATYPE_Video, MEDIASUBTYPE_RGB32, FORMAT_VideoInfo, true, true},
    };
    for (const auto& c : cases) {
        AM_MEDIA_TYPE p;
        p.majortype = c.major;
        p.subtype = c.sub;
        p.formattype = c.format;
        // Without this call the pattern has a format type but no block, which is how the "format
        // type" and "same block" rows differ.
        if (c.withBlock) SetMediaTypeFormat(p, full.pbFormat.data(), full.pbFormat.size());
        EXPECT_EQ(c.matches, MediaTypeMatchesPartial(p, full)) << c.what;
    }
    // All three GUIDs agree with the full type, so the difference between 48 and 50 rows in the
    // format block must decide the result.
    AM_MEDIA_TYPE otherSize = MakeVideoType(MEDIASUBTYPE_RGB32, 64, 50, 400000);
    EXPECT_FALSE(MediaTypeMatchesPartial(full, otherSize));
}

// Frame times are in units of 100 ns, too coarse to hold the NTSC rates exactly: 1001/30000 s is
// 333666.67 units. Both 333666 and 333667 must therefore give 30000/1001, while 333333 must still
// give plain 30. Zero and negative times fall back to 25.
TEST(MediaFormat, FrameRatesFromFrameTimes)
{
    struct Case {
        REFERENCE_TIME atpf;
        AVRational rate;
    };
    const Case cases[] = {
        {333667, {30000, 1001}}, {333666, {30000, 1001}}, {417083, {24000, 1001}}, {166833, {60000, 1001}},
        {400000, {25, 1}},       {333333, {30, 1}},       {10000000, {1, 1}},      {0, {25, 1}},
        {-5, {25, 1}},
    };
    for (const auto& c : cases) {
        AVRational r = FrameRateFromAvgTimePerFrame(c.atpf);
        // av_cmp_q compares values, so an unreduced fraction of the same rate would pass too.
        EXPECT_EQ(0, av_cmp_q(c.rate, r)) << c.atpf << " gave " << r.num << "/" << r.den;
    }
    // The way back is 10000000 / 25 = 400000, and a rate of 0 gives 0 instead of dividing by it.
    EXPECT_EQ(400000, AvgTimePerFrameFromRate(25));
    EXPECT_EQ(0, AvgTimePerFrameFromRate(0));
}

// The pixel shape that keeps the source's display shape in a picture stretched to another
// size; a square source kept at its size says nothing, as before.
TEST(MediaFormat, PixelShapeKeepsTheDisplayShape)
{
    struct Case {
        int width, height;
        AVRational sourceSar;  // {0, 1}: the source says nothing
        int outWidth, outHeight;
        AVRational expected;
    };
    // The expected shape is the source's display ratio times output height over output width. For
    // the second row, 720 * 64 / (576 * 45) is 16:9, and 16/9 * 240/320 = 4/3. For the fourth, 4/3
    // * 240/352 = 10/11, with the unstated source shape taken as square.
    const Case cases[] = {
        {720, 576, {64, 45}, 720, 576, {64, 45}},  // 16:9 PAL kept
        {720, 576, {64, 45}, 320, 240, {4, 3}},    // 16:9 in a 4:3 grid
        {720, 480, {32, 27}, 720, 576, {64, 45}},  // NTSC 16:9 into a PAL grid
        {320, 240, {0, 1}, 352, 240, {10, 11}},    // square 4:3 stretched wider
        {320, 240, {1, 1}, 320, 240, {0, 1}},      // square, own size: nothing to say
        {320, 240, {0, 1}, 320, 240, {0, 1}},
    };
    for (const Case& c : cases) {
        AM_MEDIA_TYPE source = MakeVideoType(MEDIASUBTYPE_RGB24, c.width, c.height, 400000);
        SetVideoTypeSampleAspect(&source, c.sourceSar);
        // The shape has to read back from the type as it was set, before anything is computed from
        // it. 1:1 reads back as 1:1, and an unstated shape as 0:1.
        EXPECT_EQ(0, av_cmp_q(VideoTypeSampleAspect(source), c.sourceSar.num ? c.sourceSar : AVRational{0, 1}));
        AVRational sar = SampleAspectKeepingDisplay(source, c.outWidth, c.outHeight);
        // Numerator and denominator are compared one by one, unlike the av_cmp_q checks, so the
        // result must come in lowest terms: 128:90 would fail where 64:45 is expected.
        EXPECT_TRUE(sar.num == c.expected.num && sar.den == c.expected.den)
            << c.width << "x" << c.height << " -> " << c.outWidth << "x" << c.outHeight << " gave " << sar.num << ":"
            << sar.den;
    }
    // The shape survives in the bitmap header of a type that carries extra bytes after it.
    AM_MEDIA_TYPE divx = MakeCompressedVideoType(FourccFromText("DIVX"), 720, 576, 24, 400000, 0);
    SetVideoTypeSampleAspect(&divx, AVRational{64, 45});
    EXPECT_EQ(0, av_cmp_q(VideoTypeSampleAspect(divx), AVRational{64, 45}));
    // Setting 0:1 takes an earlier shape away again, so a type can go back to saying nothing.
    SetVideoTypeSampleAspect(&divx, AVRational{0, 1});
    EXPECT_EQ(0, VideoTypeSampleAspect(divx).num);
}

TEST(MediaFormat, UncompressedVideoTypesReadBack)
{
    VideoTypeFacts f;
    // A negative height marks a picture stored top row first. The facts report the plain 240, so
    // the sign must not leak into sizes computed from it.
    ASSERT_TRUE(ReadUncompressedVideoType(MakeVideoType(MEDIASUBTYPE_RGB24, 320, -240, 400000), &f));
    EXPECT_EQ(240, f.height);
    // Windows RGB24 stores blue first in memory, which is FFmpeg's BGR24, not its RGB24. Swapping
    // the names would exchange red and blue.
    EXPECT_EQ(AV_PIX_FMT_BGR24, f.format);
    EXPECT_FALSE(ReadUncompressedVideoType(MakeCompressedVideoType(FourccFromText("DIVX"), 320, 240, 24, 0, 0), &f));
    AM_MEDIA_TYPE wrongDepth = MakeVideoType(MEDIASUBTYPE_RGB24, 320, 240, 0);
    // The subtype still says 24 bits while the header now says 32. Such a contradiction is
    // refused, because row sizes would depend on which of the two is believed.
    reinterpret_cast<VIDEOINFOHEADER*>(wrongDepth.pbFormat.data())->bmiHeader.biBitCount = 32;
    EXPECT_FALSE(ReadUncompressedVideoType(wrongDepth, &f));
    EXPECT_EQ(MEDIASUBTYPE_RGB24, SubtypeFromPixelFormat(AV_PIX_FMT_BGR24));
    // A pixel format with no matching subtype gives GUID_NULL, which callers can test for.
    EXPECT_EQ(GUID_NULL, SubtypeFromPixelFormat(AV_PIX_FMT_YUV444P));
}

TEST(Enumerators, NextSkipResetClone)
{
    std::vector<AM_MEDIA_TYPE> types = {MakePcmType(8000, 1), MakePcmType(22050, 2), MakePcmType(44100, 2)};
    ComPtr<IEnumMediaTypes> e;
    ASSERT_EQ(S_OK, CreateMediaTypeEnumerator(types, e.ReleaseAndGetAddressOf()));
    AM_MEDIA_TYPE* got[3] = {};
    ULONG fetched = 0;
    // When more than one item is asked for, the caller must pass a place for the count, or it
    // could not tell how many arrived. The refused call must not move the position: the next one
    // still returns the 8000 Hz type.
    EXPECT_EQ(E_INVALIDARG, e->Next(2, got, nullptr));
    ASSERT_EQ(S_OK, e->Next(1, got, nullptr));
    EXPECT_EQ(8000u, MediaTypeWaveFormat(*got[0])->nSamplesPerSec);
    // Each type handed out by Next belongs to the caller, which has to delete it.
    DeleteMediaType(got[0]);
    ComPtr<IEnumMediaTypes> clone;
    // The clone starts at the position of the enumerator it came from, here 1, and moves on its
    // own from there. Skipping the original to its end must leave the clone where it was.
    ASSERT_EQ(S_OK, e->Clone(clone.ReleaseAndGetAddressOf()));
    EXPECT_EQ(S_OK, e->Skip(2));
    EXPECT_EQ(S_FALSE, e->Next(1, got, &fetched));
    EXPECT_EQ(0u, fetched);
    // Three are asked for and two are left, so the call returns S_FALSE but still delivers the
    // 22050 and 44100 Hz types. The count, not the result code, says how many entries of the array
    // to use and delete.
    EXPECT_EQ(S_FALSE, clone->Next(3, got, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(44100u, MediaTypeWaveFormat(*got[1])->nSamplesPerSec);
    DeleteMediaType(got[0]);
    DeleteMediaType(got[1]);
    EXPECT_EQ(S_OK, e->Reset());
    // Skipping four of three items runs past the end and says so with S_FALSE.
    EXPECT_EQ(S_FALSE, e->Skip(4));
}
