// The value rules of a conversion's set-up, by tables: times, the output frame rate, the
// converted and the render range, the group and grabber types.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ConversionRules.h"

namespace {

// Reference time counts units of 100 ns, so one second is 10000000. The two tiny rows pin the
// direction of the cut: 0.00000019 s is 1.9 units and must give 1, where rounding would give 2;
// -1.9 must give -1, where rounding down would give -2.
TEST(ConversionRulesTest, SecondsBecomeReferenceTimeTruncatedTowardZero)
{
    struct Case {
        double seconds;
        REFERENCE_TIME expected;
    } cases[] = {{0.0, 0}, {1.0, 10000000}, {10.5, 105000000}, {0.00000019, 1}, {-0.00000019, -1}, {60.0, 600000000}};
    for (const Case& c : cases) EXPECT_EQ(SecondsToReferenceTime(c.seconds), c.expected) << c.seconds;
}

// The comparison is exact, so the function must return the very float that the two-decimal literal
// has: 23.976023976 gives 23.98f and 14.999 gives 15.0f. Zero stays zero, which GroupFrameRate
// then takes as no rate known. Widening 29.97f to double is what makes the group's rate
// 29.969999313354492 and not 29.97.
TEST(ConversionRulesTest, SourceRateIsRoundedToTwoDecimalsAsAFloat)
{
    struct Case {
        double reported;
        float expected;
    } cases[] = {{0.0, 0.0f}, {29.97002997, 29.97f}, {25.0, 25.0f}, {23.976023976, 23.98f},
                 {1.0, 1.0f}, {14.999, 15.0f}};
    for (const Case& c : cases) EXPECT_EQ(RoundSourceFrameRate(c.reported), c.expected) << c.reported;
    // What the group receives from a source of 29.97002997 frames per second.
    EXPECT_DOUBLE_EQ(GroupFrameRate(0.0f, RoundSourceFrameRate(29.97002997)), 29.969999313354492);
}

// Zero stands for "not given" in both arguments. A requested 30 wins over a source of 15; with no
// request the 15 is used; with neither, 25.
TEST(ConversionRulesTest, GroupRateIsTheRequestedElseTheSourcesElse25)
{
    struct Case {
        float requested, source;
        double expected;
    } cases[] = {{0.0f, 0.0f, 25.0}, {0.0f, 15.0f, 15.0}, {30.0f, 15.0f, 30.0}, {29.97f, 0.0f, 29.969999313354492}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GroupFrameRate(c.requested, c.source), c.expected) << c.requested << " " << c.source;
}

// Inputs are seconds, results reference times. An end of 0 means that no end was asked for, which
// is why 10 to 0 on a 60 s source gives a clip of 10 to 60 s.
TEST(ConversionRulesTest, ClipAndRenderRanges)
{
    constexpr REFERENCE_TIME s = 10000000;
    struct Case {
        double start, end, length;
        REFERENCE_TIME clipStart, clipStop;
        bool renderSet;
        REFERENCE_TIME renderStart, renderStop;
    } cases[] = {
        {0, 0, 60, 0, 60 * s, false, 0, 0},  // the whole source, no render range
        {10, 20, 60, 10 * s, 20 * s, true, 10 * s, 20 * s},
        {0, 90, 60, 0, 60 * s, true, 0, 90 * s},  // the clip stops at the length, the range does not
        {0, 60, 60, 0, 60 * s, true, 0, 60 * s},
        {10, 0, 60, 10 * s, 60 * s, true, 10 * s, 60 * s},  // no end: the range ends with the clip
    };
    for (const Case& c : cases) {
        ConversionRange clip = ClipRange(c.start, c.end, c.length);
        EXPECT_EQ(clip.start, c.clipStart) << c.start << "-" << c.end;
        EXPECT_EQ(clip.stop, c.clipStop) << c.start << "-" << c.end;
        // The rule takes the finished clip as well as the raw times because a missing end is
        // filled from the clip's stop. A given end is kept as it is, even past the source: 90
        // stays 90 while the clip stops at 60.
        RenderRangeRule render = RenderRange(c.start, c.end, clip);
        EXPECT_EQ(render.set, c.renderSet) << c.start << "-" << c.end;
        // Without a range the start and stop carry no meaning, so the zeros in the first row are
        // not compared.
        if (render.set) {
            EXPECT_EQ(render.start, c.renderStart) << c.start << "-" << c.end;
            EXPECT_EQ(render.stop, c.renderStop) << c.start << "-" << c.end;
        }
    }
}

// Rows are padded to a multiple of four bytes: 321 pixels need 963 bytes and take 964, and 240
// such rows make 231360. A negative height keeps its sign in the header but counts by its absolute
// value in the image size: 480 times 120 is 57600.
TEST(ConversionRulesTest, VideoGroupTypeIsRgb24WithPaddedRows)
{
    struct Case {
        LONG width, height;
        LONG stride;
        DWORD imageSize;
    } cases[] = {{321, 240, 964, 231360}, {320, 240, 960, 230400}, {160, -120, 480, 57600}, {1, 1, 4, 4}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rgb24Stride(c.width), c.stride) << c.width;
        AM_MEDIA_TYPE mt = MakeVideoGroupType(c.width, c.height);
        EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
        EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB24);
        EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
        EXPECT_EQ(mt.bTemporalCompression, FALSE);
        // 48 bytes of video fields and the 40 of the bitmap header. This check and the null check
        // are fatal because the lines after them read through the pointer.
        ASSERT_EQ(mt.cbFormat, 88u);
        const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
        ASSERT_NE(vih, nullptr);
        EXPECT_EQ(vih->bmiHeader.biSize, 40u);
        EXPECT_EQ(vih->bmiHeader.biWidth, c.width);
        EXPECT_EQ(vih->bmiHeader.biHeight, c.height);
        EXPECT_EQ(vih->bmiHeader.biPlanes, 1);
        EXPECT_EQ(vih->bmiHeader.biBitCount, 24);
        EXPECT_EQ(vih->bmiHeader.biCompression, BI_RGB);
        EXPECT_EQ(vih->bmiHeader.biSizeImage, c.imageSize) << c.width << "x" << c.height;
        EXPECT_EQ(vih->AvgTimePerFrame, 0);
        EXPECT_EQ(vih->dwBitRate, 0u);
        // Fixed-size samples of the picture's size; a picture of no size has variable ones.
        EXPECT_EQ(mt.bFixedSizeSamples, c.imageSize ? TRUE : FALSE);
        EXPECT_EQ(mt.lSampleSize, c.imageSize ? c.imageSize : 1u);
    }
}

// Only the major type is named; the subtype and format stay GUID_NULL, and no format block is
// attached.
TEST(ConversionRulesTest, AudioGroupLeavesTheFormatToTheEditingService)
{
    AM_MEDIA_TYPE mt = MakeAudioGroupType();
    EXPECT_EQ(mt.majortype, MEDIATYPE_Audio);
    EXPECT_EQ(mt.subtype, GUID_NULL);
    EXPECT_EQ(mt.formattype, GUID_NULL);
    EXPECT_EQ(mt.cbFormat, 0u);
    EXPECT_EQ(mt.bFixedSizeSamples, TRUE);
    EXPECT_EQ(mt.lSampleSize, 1u);
}

// Depth 16 means RGB555 here, not RGB565. A depth outside the four known ones, 15 included, gives
// GUID_NULL and no nearest match.
TEST(ConversionRulesTest, GrabberTypesFollowTheDisplayDepth)
{
    struct Case {
        int depth;
        GUID subtype;
    } cases[] = {{8, MEDIASUBTYPE_RGB8},   {16, MEDIASUBTYPE_RGB555},
                 {24, MEDIASUBTYPE_RGB24}, {32, MEDIASUBTYPE_RGB32},
                 {4, GUID_NULL},           {15, GUID_NULL}};
    for (const Case& c : cases) EXPECT_EQ(GrabberVideoSubtype(c.depth), c.subtype) << c.depth;

    // The grabber's video type has no format block, so unlike the group's type it states neither
    // size nor stride.
    AM_MEDIA_TYPE video = MakeVideoGrabberType(MEDIASUBTYPE_RGB32);
    EXPECT_EQ(video.majortype, MEDIATYPE_Video);
    EXPECT_EQ(video.subtype, MEDIASUBTYPE_RGB32);
    EXPECT_EQ(video.formattype, GUID_NULL);
    EXPECT_EQ(video.cbFormat, 0u);
    AM_MEDIA_TYPE audio = MakeAudioGrabberType();
    EXPECT_EQ(audio.majortype, MEDIATYPE_Audio);
    EXPECT_EQ(audio.subtype, MEDIASUBTYPE_PCM);
    // The audio type names the wave format kind but attaches no block, so sample rate and channels
    // stay open.
    EXPECT_EQ(audio.formattype, FORMAT_WaveFormatEx);
    EXPECT_EQ(audio.cbFormat, 0u);
}

}  // namespace
