// The pure rules under a Pswright job: the output grid that cuts ranges, MPEG picture timing read
// back from an elementary stream, the picture shape, and what each target type becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PswrightTarget.h"
#include "media/pipeline/transcode_rules.h"

namespace {

TEST(TranscodeRules, GridIndexForgivesTheRoundingOfTheMultiplication)
{
    struct Case {
        double seconds;
        AVRational rate;
        int64_t index;
    };
    // The index is seconds times rate, rounded up to the next frame: 10.01 s at 25 is 250.25 and
    // gives 251, and 10 s at 30000/1001 is about 299.7 and gives 300. Where the product is whole
    // on paper, as 3603.6 s at 30000/1001 is 108000, floating point may land a hair above it, and
    // a bare ceiling would then skip one frame.
    const Case cases[] = {
        {0.0, {25, 1}, 0},
        {10.0, {25, 1}, 250},
        {10.01, {25, 1}, 251},
        {10.0, {30000, 1001}, 300},
        {3603.6, {30000, 1001}, 108000},
        {7207.2, {30000, 1001}, 216000},
        {0.5, {44100, 1}, 22050},
        {2155.3, {25, 1}, 53883},
        {0.1, {10, 1}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GridIndexAtOrAfter(c.seconds, c.rate), c.index) << c.seconds;
}

TEST(TranscodeRules, ToleranceIsHalfTheShorterFrame)
{
    // The second argument is the other stream's rate, and 0 means it is unknown, so only the 25
    // fps frame counts: half of 0.04 s is 0.02.
    EXPECT_DOUBLE_EQ(FrameMatchTolerance({25, 1}, 0.0), 0.02);
    EXPECT_DOUBLE_EQ(FrameMatchTolerance({25, 1}, 50.0), 0.01);
    // The order of the two rates does not matter. Here the first one is the faster, and half of
    // its 0.02 s frame is 0.01.
    EXPECT_DOUBLE_EQ(FrameMatchTolerance({50, 1}, 25.0), 0.01);
}

TEST(TranscodeRules, ShapeOfTheOutputPicture)
{
    // Odd sizes go up, never down, and even ones stay. Zero becomes 2, so the result can always
    // serve as a picture size.
    EXPECT_EQ(EvenSize(175), 176);
    EXPECT_EQ(EvenSize(98), 98);
    EXPECT_EQ(EvenSize(0), 2);
    struct Case {
        AVRational display;
        int width, height;
        AVRational sample;
    };
    // A pixel's shape is the display shape times height over width: 4:3 at 352x240 is (4 x 240) :
    // (3 x 352) = 960:1056 = 10:11. The last row has an unknown display shape, 0:1, and falls back
    // to square pixels.
    const Case cases[] = {
        {{4, 3}, 352, 240, {10, 11}}, {{4, 3}, 352, 288, {12, 11}}, {{4, 3}, 720, 480, {8, 9}},
        {{4, 3}, 720, 576, {16, 15}}, {{4, 3}, 480, 480, {4, 3}},   {{0, 1}, 320, 240, {1, 1}},
    };
    for (const Case& c : cases) {
        AVRational sar = SampleAspectFor(c.display, c.width, c.height);
        // Compared as values and not field by field, so an unreduced fraction such as 960:1056
        // would also pass for 10:11.
        EXPECT_EQ(av_cmp_q(sar, c.sample), 0) << c.width << "x" << c.height << " got " << sar.num << ":" << sar.den;
    }
    // The way back: (720 x 16) : (576 x 15) = 11520:8640 = 4:3.
    AVRational dar = DisplayAspectOf(720, 576, {16, 15});
    EXPECT_EQ(av_cmp_q(dar, AVRational{4, 3}), 0);
}

TEST(TranscodeRules, APictureFitsItsFrameWithoutStretching)
{
    struct Case {
        AVRational picture, frame;
        int width, height;
        // Left, top, width and height of the area that the picture fills; what remains of the
        // frame is bars.
        PictureRect fit;
    };
    // The fitted side is the frame's side times the ratio of the two shapes, taken to the nearest
    // even number. 16:9 in a 4:3 frame 288 high keeps 3/4 of it, 216, with 36 above and below.
    // 11:9 in 352 wide gives 322.67, so 322; half of the 30 left over is 15, which becomes 14.
    // 2.35:1 in 480 high gives 363.1, so 364. Note that frame is the display shape, not width over
    // height: 480x480 can be a 16:9 frame.
    const Case cases[] = {
        {{16, 9}, {4, 3}, 352, 288, {0, 36, 352, 216}},  // wide into VCD: letterboxed
        {{16, 9}, {4, 3}, 352, 240, {0, 30, 352, 180}},
        {{11, 9}, {4, 3}, 352, 240, {14, 0, 322, 240}},  // narrow: pillarboxed
        {{4, 3}, {16, 9}, 720, 576, {90, 0, 540, 576}},
        {{235, 100}, {16, 9}, 720, 480, {0, 58, 720, 364}},
        {{16, 9}, {16, 9}, 720, 576, {0, 0, 720, 576}},    // same shape: the whole frame
        {{351, 263}, {4, 3}, 352, 288, {0, 0, 352, 288}},  // within 1 %
        {{16, 9}, {16, 9}, 480, 480, {0, 0, 480, 480}},
        {{0, 1}, {4, 3}, 352, 288, {0, 0, 352, 288}},  // unknown shape: as before
        {{16, 9}, {0, 1}, 352, 288, {0, 0, 352, 288}},
    };
    for (const Case& c : cases) {
        PictureRect got = FitPicture(c.picture, c.frame, c.width, c.height);
        EXPECT_TRUE(got == c.fit) << c.picture.num << ":" << c.picture.den << " in " << c.width << "x" << c.height
                                  << " got " << got.x << "," << got.y << " " << got.width << "x" << got.height;
        // Inside the frame, on even pixels.
        EXPECT_LE(got.x + got.width, c.width);
        EXPECT_LE(got.y + got.height, c.height);
        // OR-ing the four numbers gives an odd result if any one of them is odd, so a single test
        // covers them all. Positions and sizes need to be even because 4:2:0 video has one colour
        // sample for every two pixels each way.
        EXPECT_EQ((got.x | got.y | got.width | got.height) & 1, 0);
    }
}

// Builds the smallest input that ParseMpegPicture has to understand: an optional group header,
// then a picture header, each behind its 00 00 01 start code.
std::vector<uint8_t> PictureBytes(bool group, int temporalReference, int type)
{
    std::vector<uint8_t> bytes;
    if (group) bytes.insert(bytes.end(), {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40});
    // The temporal reference has ten bits: the upper eight fill one byte, the lower two lead the
    // next, and the three type bits follow. Reference 5 with type 2 gives 0x01 and 0x50; 1023 with
    // type 3 gives 0xFF and 0xD8.
    bytes.insert(bytes.end(), {0, 0, 1, 0x00, uint8_t(temporalReference >> 2),
                               uint8_t(((temporalReference & 3) << 6) | (type << 3)), 0xFF, 0xF8});
    return bytes;
}

TEST(TranscodeRules, PictureHeadersAreRead)
{
    // The values exercise both halves of the split field: 1 sits in the low two bits alone, 5 sets
    // bits on both sides, and 1023 is the largest that ten bits hold. Reference 0 also gets a
    // group header in front, so the parser has to read on past it to the picture.
    for (int tr : {0, 1, 5, 1023}) {
        for (int type : {1, 2, 3}) {
            std::vector<uint8_t> bytes = PictureBytes(tr == 0, tr, type);
            MpegPictureInfo info = ParseMpegPicture(bytes.data(), bytes.size());
            EXPECT_EQ(info.groupStart, tr == 0);
            EXPECT_EQ(info.temporalReference, tr);
            EXPECT_EQ(info.codingType, type);
        }
    }
    const uint8_t none[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // There is no start code in these bytes. A coding type of 0 is how the parser says that it
    // found no picture, since real types are 1 for I, 2 for P and 3 for B.
    EXPECT_EQ(ParseMpegPicture(none, sizeof none).codingType, 0);
}

TEST(TranscodeRules, PictureTimingFollowsDisplayOrder)
{
    // Decoding order I0 P3 B1 B2 | I2 B0 B1 P5 B3 B4 (an open group after a closed one).
    const std::vector<MpegPictureInfo> pictures = {
        {true, 0, 1},  {false, 3, 2}, {false, 1, 3}, {false, 2, 3}, {true, 2, 1},
        {false, 0, 3}, {false, 1, 3}, {false, 5, 2}, {false, 3, 3}, {false, 4, 3},
    };
    std::vector<MpegPictureTimes> times = MpegPictureTiming(pictures);
    // Times count in frame periods. A picture's pts is the number of pictures in the groups before
    // it plus its temporal reference: the first group has four pictures, so I2 of the second is
    // shown at 4 + 2 = 6 and its B0 at 4.
    const int64_t pts[] = {0, 3, 1, 2, 6, 4, 5, 9, 7, 8};
    // Must be fatal, because the loop indexes pts by the size of the result.
    ASSERT_EQ(times.size(), std::size(pts));
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].pts, pts[i]) << i;
        // Decoding runs one period ahead of the file order. B1 shows why: it is third in the file
        // and shown at 1, so a dts of 2 would put decoding after display, while 2 - 1 = 1 just
        // meets it.
        EXPECT_EQ(times[i].dts, int64_t(i) - 1) << i;
        EXPECT_LE(times[i].dts, times[i].pts) << i;
    }
    // Without B pictures each picture is still decoded one period before it is shown, as a
    // decoder holds it until the next: readers that find no time on a picture count on that.
    std::vector<MpegPictureTimes> plain = MpegPictureTiming({{true, 0, 1}, {false, 1, 2}, {true, 0, 1}});
    for (size_t i = 0; i < plain.size(); ++i) {
        // The third picture has reference 0 again, but it starts a new group after two pictures,
        // so it is shown at 2.
        EXPECT_EQ(plain[i].pts, int64_t(i));
        EXPECT_EQ(plain[i].dts, int64_t(i) - 1);
    }
}

TEST(PswrightRules, QualityLowersTheQuantiserMonotonically)
{
    // Low quantisers mean fine pictures, so the scale is turned round: 100 gives 2 and 0 gives 31,
    // and qualities outside that range are held to the ends. The inner values fit a straight line,
    // rounded: 31 - 29 x 0.9 = 4.9 gives 5, and 31 - 29 x 0.2 = 25.2 gives 25.
    EXPECT_EQ(QualityToQuantiser(100), 2);
    EXPECT_EQ(QualityToQuantiser(0), 31);
    EXPECT_EQ(QualityToQuantiser(-5), 31);
    EXPECT_EQ(QualityToQuantiser(150), 2);
    EXPECT_EQ(QualityToQuantiser(90), 5);
    EXPECT_EQ(QualityToQuantiser(20), 25);
    // Neighbours may be equal: 101 qualities share the 30 quantisers from 2 to 31, so a strict
    // comparison would fail.
    for (int q = 1; q <= 100; ++q) EXPECT_LE(QualityToQuantiser(q), QualityToQuantiser(q - 1)) << q;
    for (int q = 1; q <= 100; ++q) EXPECT_GE(AudioBitrateForQuality(q), AudioBitrateForQuality(q - 1)) << q;
}

TEST(PswrightRules, VbrAudioBitrateStepsAtItsQualityBoundaries)
{
    // Each boundary from both sides: a boundary moved by one changes a row.
    const std::pair<int, int> cases[] = {{-1, 96},  {0, 96},   {24, 96},  {25, 128}, {49, 128},
                                         {50, 192}, {74, 192}, {75, 224}, {100, 224}};
    for (auto [quality, kbps] : cases) {
        EXPECT_EQ(AudioBitrateForQuality(quality), kbps) << quality;
        // And what a VBR job's audio is encoded at.
        PswrightSettings settings;
        settings.targetType = kTargetMpeg1;
        settings.variableBitrate = true;
        settings.quality = quality;
        PswrightPlan plan = MakePswrightPlan(settings, {25.0, 44100}, "/in/a.wmv", "/out/a.mpg", 0, 1);
        // The rule speaks in kbit/s and the plan in bit/s, so 224 has to arrive as 224000.
        EXPECT_EQ(plan.encode.audio.bitRate, kbps * 1000) << quality;
    }
}

TEST(PswrightRules, WideSourcesAreMarkedWideWhereTheFormatCanSayIt)
{
    struct Case {
        int target;
        int width, height;     // asked (MPEG-1/2)
        MediaRational source;  // the source's display aspect
        MediaRational marked;  // what the output is marked with
        bool fitted;           // the picture keeps its shape inside
    };
    // Television formats carry one of two marks, 4:3 or 16:9, so 2.35:1 is marked 16:9 and the
    // picture is fitted inside. MPEG-1 with a given size is marked with that size itself, after it
    // has been made even: 175 by 99 becomes 176:100. With no size asked there is nothing to fit
    // into, hence 0:1 and no fitting.
    const Case cases[] = {
        {kTargetDvdPal, 0, 0, {16, 9}, {16, 9}, true},
        {kTargetDvdNtsc, 0, 0, {4, 3}, {4, 3}, true},
        {kTargetSvcdPal, 0, 0, {16, 9}, {16, 9}, true},
        {kTargetSvcdNtsc, 0, 0, {235, 100}, {16, 9}, true},
        {kTargetMpeg2, 0, 0, {16, 9}, {16, 9}, true},
        {kTargetMpeg2, 352, 288, {3, 2}, {4, 3}, true},  // nearer 4:3
        {kTargetMpeg2, 0, 0, {0, 1}, {4, 3}, true},      // unknown
        {kTargetVcdPal, 0, 0, {16, 9}, {4, 3}, true},    // VCD says only 4:3
        {kTargetVcdNtsc, 0, 0, {16, 9}, {4, 3}, true},
        {kTargetMpeg1, 352, 288, {16, 9}, {352, 288}, true},  // square pixels
        {kTargetMpeg1, 175, 99, {16, 9}, {176, 100}, true},
        {kTargetMpeg1, 0, 0, {16, 9}, {0, 1}, false},  // the source's own size and pixels
    };
    for (const Case& c : cases) {
        PswrightSettings settings;
        settings.targetType = c.target;
        settings.outputWidth = c.width;
        settings.outputHeight = c.height;
        PswrightSourceFacts facts{25.0, 44100, c.source};
        PswrightPlan plan = MakePswrightPlan(settings, facts, "/in/a.wmv", "/out/a.mpg", 0, 1);
        const TranscodeVideoSettings& v = plan.encode.video;
        EXPECT_TRUE(v.displayAspect == c.marked) << c.target << " " << c.source.num << ":" << c.source.den << " got "
                                                 << v.displayAspect.num << ":" << v.displayAspect.den;
        EXPECT_EQ(v.fitPicture, c.fitted) << c.target;
    }
    // The 16:9 boundary lies between the two shapes.
    EXPECT_TRUE((TelevisionAspectFor({154, 100}) == MediaRational{16, 9}));
    // 1.53 and 1.54 enclose the boundary. That agrees with the geometric mean of the two shapes,
    // about 1.5396; the plain average, about 1.556, would put 1.54 on the 4:3 side and fail the
    // line above.
    EXPECT_TRUE((TelevisionAspectFor({153, 100}) == MediaRational{4, 3}));
}

TEST(PswrightRules, BitratesSnapToLayerTwo)
{
    // The nearest rate of the Layer II table wins: 100 lies 4 from 96 and 12 from 112. Requests
    // beyond the table get its ends, 32 and 384.
    const std::pair<int, int> cases[] = {{128, 128}, {1, 32}, {1000, 384}, {100, 96}, {200, 192}, {225, 224}};
    for (auto [asked, got] : cases) EXPECT_EQ(NearestMp2Bitrate(asked), got) << asked;
}

TEST(PswrightRules, FrameRatesBecomeMpegRates)
{
    struct Case {
        double fps;
        MediaRational rate;
    };
    // The nearest rate that MPEG can state is chosen: 29 is 0.97 from 30000/1001 but 1.0 from 30.
    // Rates below the lowest, such as 1 and 15, become 24000/1001, and 120 becomes 60. Zero means
    // an unknown rate and gives 25.
    const Case cases[] = {
        {0, {25, 1}},        {23.976, {24000, 1001}},
        {24, {24, 1}},       {25, {25, 1}},
        {29, {30000, 1001}}, {29.97, {30000, 1001}},
        {30, {30, 1}},       {50, {50, 1}},
        {60, {60, 1}},       {15, {24000, 1001}},
        {1, {24000, 1001}},  {59.94, {60000, 1001}},
        {120, {60, 1}},      {30000.0 / 1001, {30000, 1001}},
    };
    for (const Case& c : cases) {
        MediaRational got = MpegFrameRate(c.fps);
        EXPECT_TRUE(got == c.rate) << c.fps << " got " << got.num << "/" << got.den;
    }
}

TEST(PswrightRules, ElementaryFilesAreNamedLikeTheOutput)
{
    EXPECT_EQ(VideoStreamFile("/out/holiday_ToVcd.mpg"), "/out/holiday_ToVcd_vid.mpg");
    EXPECT_EQ(AudioStreamFile("/out/holiday_ToVcd.mpg"), "/out/holiday_ToVcd_aud.mpg");
    // The suffix goes before the last dot only, so earlier dots stay part of the name. A name
    // without an extension, as in the next line, gets .mpg added.
    EXPECT_EQ(AudioStreamFile("/out/a.b.mpg"), "/out/a.b_aud.mpg");
    EXPECT_EQ(VideoStreamFile("/out/noext"), "/out/noext_vid.mpg");
}

TEST(PswrightRules, DiscTargetsApplyTheStandard)
{
    struct Case {
        int target;
        const char* encoder;
        int width, height;
        MediaRational rate;
        int gop;
        int64_t bitRate, maxRate, buffer;
        int audioRate;
        const char* muxer;
    };
    // Rates are in bit/s and buffers in bits: 327680 is 40 KiB and 1835008 is 224 KiB. For the VCD
    // targets the average equals the maximum, which leaves no room for variation. The group length
    // keeps a group near 0.6 s at either rate: 15 frames at 25, or 18 at 30000/1001.
    const Case cases[] = {
        {1, "mpeg1video", 352, 240, {30000, 1001}, 18, 1150000, 1150000, 327680, 44100, "vcd"},
        {2, "mpeg1video", 352, 288, {25, 1}, 15, 1150000, 1150000, 327680, 44100, "vcd"},
        {4, "mpeg2video", 480, 480, {30000, 1001}, 18, 2040000, 2516000, 1835008, 44100, "svcd"},
        {5, "mpeg2video", 480, 576, {25, 1}, 15, 2040000, 2516000, 1835008, 44100, "svcd"},
        {6, "mpeg2video", 720, 480, {30000, 1001}, 18, 6000000, 9000000, 1835008, 48000, "dvd"},
        {7, "mpeg2video", 720, 576, {25, 1}, 15, 6000000, 9000000, 1835008, 48000, "dvd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        PswrightSettings settings;
        settings.targetType = c.target;
        // Size, rate, quality and bitrates of the host do not reach a disc job.
        settings.outputWidth = 100;
        settings.outputHeight = 100;
        settings.outputFrameRate = 12;
        settings.variableBitrate = true;
        settings.quality = 3;
        settings.videoBitrate = 500;
        settings.audioBitrate = 64;
        // The source facts are as unfitting as the settings, 15 fps and 22050 Hz, so a value
        // leaking through from either side would show up below.
        PswrightPlan plan = MakePswrightPlan(settings, {15.0, 22050}, "/in/a.wmv", "/out/a.mpg", 1, 2);
        const TranscodeVideoSettings& v = plan.encode.video;
        EXPECT_EQ(v.encoder, c.encoder);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_TRUE(v.frameRate == c.rate);
        EXPECT_EQ(v.gopSize, c.gop);
        EXPECT_EQ(v.maxBFrames, 0);
        // A quantiser of 0 means that the bitrate steers the encoder. Variable bitrate with
        // quality 3 was asked for above, and neither may turn that round.
        EXPECT_EQ(v.quantiser, 0);
        EXPECT_EQ(v.bitRate, c.bitRate);
        EXPECT_EQ(v.rcMaxRate, c.maxRate);
        EXPECT_EQ(v.rcBufferSize, c.buffer);
        EXPECT_TRUE((v.displayAspect == MediaRational{4, 3}));
        EXPECT_TRUE(v.fitPicture);
        EXPECT_TRUE(v.fillWhenMissing);
        EXPECT_EQ(plan.encode.audio.encoder, "mp2");
        EXPECT_EQ(plan.encode.audio.sampleRate, c.audioRate);
        EXPECT_EQ(plan.encode.audio.channels, 2);
        EXPECT_EQ(plan.encode.audio.bitRate, 224000);
        EXPECT_TRUE(plan.encode.audio.fillWhenMissing);
        EXPECT_EQ(plan.encode.videoFile.path, "/out/a_vid.mpg");
        EXPECT_EQ(plan.encode.audioFile.path, "/out/a_aud.mpg");
        EXPECT_EQ(plan.join.output.format, c.muxer);
        // The joiner has to be told the same buffer size that the encoder kept to, since its
        // packet timing is planned against that buffer.
        EXPECT_EQ(plan.join.videoBufferSize, c.buffer);
        EXPECT_EQ(plan.encode.startTime, 1);
        EXPECT_EQ(plan.encode.endTime, 2);
    }
}

TEST(PswrightRules, MpegTargetsTakeWhatTheHostAsks)
{
    PswrightSettings settings;
    settings.targetType = 3;
    settings.outputWidth = 352;
    settings.outputHeight = 288;
    settings.outputFrameRate = 25;
    settings.videoBitrate = 1500;
    settings.audioBitrate = 128;
    settings.multiplex = true;
    PswrightPlan plan = MakePswrightPlan(settings, {29.97, 48000}, "/in/a.wmv", "/out/a.mpg", 0, 10);
    EXPECT_EQ(plan.encode.video.encoder, "mpeg2video");
    EXPECT_EQ(plan.encode.video.width, 352);
    EXPECT_EQ(plan.encode.video.height, 288);
    EXPECT_TRUE((plan.encode.video.frameRate == MediaRational{25, 1}));
    // The host speaks in kbit/s, so 1500 becomes 1500000.
    EXPECT_EQ(plan.encode.video.bitRate, 1500000);
    EXPECT_EQ(plan.encode.audio.bitRate, 128000);
    EXPECT_EQ(plan.encode.audio.sampleRate, 48000);
    EXPECT_EQ(plan.join.output.format, "vob");
    EXPECT_TRUE(plan.multiplex);

    // The same settings object goes on, so the bitrates 1500 and 128 set above are still in it.
    // With variable bitrate on, the quality has to win over them: the audio comes to 224000 and
    // not 128000.
    settings.targetType = 0;
    settings.outputWidth = settings.outputHeight = 0;
    settings.outputFrameRate = 0;
    settings.variableBitrate = true;
    settings.quality = 90;
    plan = MakePswrightPlan(settings, {29.97, 22050}, "/in/a.wmv", "/out/a.mpg", 0, 10);
    EXPECT_EQ(plan.encode.video.encoder, "mpeg1video");
    EXPECT_EQ(plan.encode.video.width, 0);  // the source's
    // With no rate asked, the source's 29.97 is used and matched to the exact MPEG rate.
    EXPECT_TRUE((plan.encode.video.frameRate == MediaRational{30000, 1001}));
    EXPECT_EQ(plan.encode.video.quantiser, QualityToQuantiser(90));
    EXPECT_EQ(plan.encode.audio.bitRate, int64_t(AudioBitrateForQuality(90)) * 1000);
    // 22050 Hz is not a rate that MPEG-1 audio has, so it is raised to 44100; the 48000 Hz source
    // above kept its own.
    EXPECT_EQ(plan.encode.audio.sampleRate, 44100);
    EXPECT_EQ(plan.join.output.format, "mpeg");
}

}  // namespace
