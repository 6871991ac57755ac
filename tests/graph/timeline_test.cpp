// Timeline objects, the render engine's front end, and the pure rules of both.
#include <sys/stat.h>

#include "graph/graph_test_util.h"
#include "media/avi/avi_streams.h"
#include "media/timeline/group_timing.h"
#include "media/timeline/media_source.h"

namespace {

// Seconds as REFERENCE_TIME, in units of 100 ns. The cast cuts towards zero, so the half is added
// with the sign of the value: S(1.5) is 15000000, and a negative argument rounds away from zero in
// the same way.
constexpr REFERENCE_TIME S(double seconds)
{
    return REFERENCE_TIME(seconds * 10000000 + (seconds >= 0 ? 0.5 : -0.5));
}

// ---- Rules ----

struct RangeCase {
    REFERENCE_TIME duration;
    // When false, `start` and `stop` are ignored: the first case passes 10 and 20 s and still
    // expects 0 to 60 s.
    bool set;
    REFERENCE_TIME start, stop;
    RenderRange expected;
};

TEST(GroupTiming, RenderRangeStaysOnTheTimeline)
{
    // The result stays within 0 and the duration, with start no later than stop. A stop of 0 means
    // the end, and a range wholly past the end collapses to an empty one at 60 s instead of
    // failing.
    const RangeCase cases[] = {
        {S(60), false, S(10), S(20), {0, S(60)}},      // no range set: all of it
        {S(60), true, S(10), S(20), {S(10), S(20)}},   // inside
        {S(60), true, S(10), 0, {S(10), S(60)}},       // no stop: to the end
        {S(60), true, S(10), S(100), {S(10), S(60)}},  // past the end: cut
        {S(60), true, S(70), S(80), {S(60), S(60)}},   // wholly past the end: empty
        {S(60), true, -S(5), S(20), {0, S(20)}},       // before the start
    };
    for (const auto& c : cases) {
        RenderRange r = ResolveRenderRange(c.duration, c.set, c.start, c.stop);
        EXPECT_EQ(r.start, c.expected.start) << c.start << ".." << c.stop;
        EXPECT_EQ(r.stop, c.expected.stop) << c.start << ".." << c.stop;
    }
}

TEST(GroupTiming, FrameRateCountsAndPlacement)
{
    // The rate given as a double is matched to an exact fraction: 29.969999313354492 is 29.97 as a
    // float holds it, and must still become 30000/1001. Frame times round to the nearest unit, so
    // 10000000 * 1001 / 30000 = 333666.67 gives 333667 and 417083.33 gives 417083. A rate of 0
    // falls back to 15 pictures a second.
    struct {
        double fps;
        AVRational rate;
        REFERENCE_TIME frameTime;
    } rates[] = {{25.0, {25, 1}, 400000}, {29.969999313354492, {30000, 1001}, 333667},
                 {15.0, {15, 1}, 666667}, {23.976, {24000, 1001}, 417083},
                 {12.5, {25, 2}, 800000}, {0.0, {15, 1}, 666667}};
    for (const auto& r : rates) {
        AVRational got = GroupFrameRate(r.fps);
        EXPECT_EQ(got.num, r.rate.num) << r.fps;
        EXPECT_EQ(got.den, r.rate.den) << r.fps;
        EXPECT_EQ(GroupFrameTime(got), r.frameTime) << r.fps;
    }
    // A picture that is only begun counts in full: 1.5 s at 25 a second is 37.5 and gives 38, and
    // 0.01 s is a quarter of a picture and gives 1. A length of zero gives none.
    struct {
        REFERENCE_TIME length;
        AVRational rate;
        int64_t pictures;
    } counts[] = {{S(10), {25, 1}, 250},
                  {S(1.5), {25, 1}, 38},
                  {S(10), {30000, 1001}, 300},
                  {0, {25, 1}, 0},
                  {S(0.01), {25, 1}, 1}};
    for (const auto& c : counts) EXPECT_EQ(PictureCount(c.length, c.rate), c.pictures) << c.length;
    // Worked out from the fraction, not from the rounded frame time: 3 * 1001 / 30000 s is exactly
    // 1001000 units, while three times 333667 would be 1001001 and the error would grow along the
    // file.
    EXPECT_EQ(PictureTime(3, {30000, 1001}), 1001000);
    EXPECT_EQ(SampleCount(S(1.5), 44100), 66150);
    EXPECT_EQ(SampleTime(44100, 44100), S(1));
    // A time between two samples goes to the later one: 1 unit is 0.00441 of a sample and gives 1.
    // A time just before zero gives sample 0, not a negative index.
    EXPECT_EQ(SampleAt(1, 44100), 1);
    EXPECT_EQ(SampleAt(-5, 44100), 0);

    // The clip runs at double speed, so 5 s into it on the timeline is 10 s into the file: 30 +
    // (15 - 10) * 2 = 40, and the way back gives 15. Its end is exclusive, so that two clips that
    // touch at 20 s do not both cover that moment.
    ClipPlacement clip{S(10), S(20), S(30), S(50)};  // 20 s of the file shown in 10
    EXPECT_TRUE(clip.Covers(S(10)));
    EXPECT_FALSE(clip.Covers(S(20)));
    EXPECT_EQ(clip.MediaTimeAt(S(15)), S(40));
    EXPECT_EQ(clip.TimelineTimeAt(S(40)), S(15));
}

// One stream type and what DescribeAviStream makes of it. In rows with a failing `result` the last
// three fields are fillers that the test does not compare.
struct AviCase {
    const char* name;
    AM_MEDIA_TYPE type;
    HRESULT result;
    AVCodecID codec;
    AviPayload payload;
    int stride;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside AviCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const AviCase& c, std::ostream* os)
{
    *os << c.name;
}

// A compressed video type with codec bytes behind its bitmap header. `biSize` has to count them as
// well: three extra bytes make it 40 + 3 = 43, which is how a reader of the format tells header
// from extra data.
AM_MEDIA_TYPE CompressedWithExtra(DWORD fourcc, std::vector<uint8_t> extra)
{
    AM_MEDIA_TYPE mt = MakeCompressedVideoType(fourcc, 32, 16, 24, 400000, 0);
    // Taken as a copy, because SetMediaTypeFormat below gives `mt` a new format block.
    VIDEOINFOHEADER vih = *MediaTypeVideoInfo(mt);
    vih.bmiHeader.biSize = DWORD(sizeof(BITMAPINFOHEADER) + extra.size());
    std::vector<uint8_t> block(sizeof vih);
    std::memcpy(block.data(), &vih, sizeof vih);
    // BITMAPINFOHEADER is the last member of VIDEOINFOHEADER, so bytes appended to the struct
    // directly follow the bitmap header.
    block.insert(block.end(), extra.begin(), extra.end());
    SetMediaTypeFormat(mt, block.data(), block.size());
    return mt;
}

// Builds an audio type from the raw fields, for formats that MakePcmType does not make. The MP3
// rows pass 0 bits per sample, as a compressed stream has no fixed sample size.
AM_MEDIA_TYPE Wave(WORD tag, WORD channels, DWORD rate, WORD bits, WORD align)
{
    WAVEFORMATEX wfx;
    wfx.wFormatTag = tag;
    wfx.nChannels = channels;
    wfx.nSamplesPerSec = rate;
    wfx.wBitsPerSample = bits;
    wfx.nBlockAlign = align;
    wfx.nAvgBytesPerSec = rate * align;
    return MakeAudioType(wfx);
}

// The instance below is named "Cases/AviStreamType". That keeps these tests in a different suite
// from the plain TEST of AviStreamType further down, which GoogleTest requires since the two use
// different fixture classes.
class AviStreamType : public ::testing::TestWithParam<AviCase> {};

TEST_P(AviStreamType, BecomesTheRightStream)
{
    const AviCase& k = GetParam();
    AviStreamFormat f;
    EXPECT_EQ(DescribeAviStream(k.type, &f), k.result);
    // A refused type has no description to compare.
    if (FAILED(k.result)) return;
    EXPECT_EQ(f.codec, k.codec);
    EXPECT_EQ(f.payload, k.payload);
    EXPECT_EQ(f.dibStride, k.stride);
}

// DIB rows are padded to four bytes: 321 pixels of RGB24 take 963 bytes and give a stride of 964,
// while 10 pixels of RGB32 take 40 and need no padding. The lambda at the end turns `name` into
// part of the test's name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AviStreamType,
    ::testing::Values(AviCase{"Rgb24", MakeVideoType(MEDIASUBTYPE_RGB24, 321, 240, 0), S_OK, AV_CODEC_ID_RAWVIDEO,
                              AviPayload::DibRows, 964},
                      AviCase{"Rgb32", MakeVideoType(MEDIASUBTYPE_RGB32, 10, 10, 0), S_OK, AV_CODEC_ID_RAWVIDEO,
                              AviPayload::DibRows, 40},
                      AviCase{"Rgb565", MakeVideoType(MEDIASUBTYPE_RGB565, 10, 10, 0), VFW_E_TYPE_NOT_ACCEPTED,
                              AV_CODEC_ID_NONE, AviPayload::Packets, 0},
                      AviCase{"Palette", MakeVideoType(MEDIASUBTYPE_RGB8, 10, 10, 0), VFW_E_TYPE_NOT_ACCEPTED,
                              AV_CODEC_ID_NONE, AviPayload::Packets, 0},
                      AviCase{"Yuy2", MakeVideoType(MEDIASUBTYPE_YUY2, 10, 10, 0), S_OK, AV_CODEC_ID_RAWVIDEO,
                              AviPayload::Picture, 0},
                      AviCase{"Divx", CompressedWithExtra(FourccFromText("DIVX"), {0, 0, 1, 0xB0}), S_OK,
                              AV_CODEC_ID_MPEG4, AviPayload::Packets, 0},
                      AviCase{"UnknownFourcc", MakeCompressedVideoType(FourccFromText("ZZZZ"), 8, 8, 24, 0, 0),
                              VFW_E_TYPE_NOT_ACCEPTED, AV_CODEC_ID_NONE, AviPayload::Packets, 0},
                      AviCase{"Pcm16", MakePcmType(44100, 2), S_OK, AV_CODEC_ID_PCM_S16LE, AviPayload::PcmFrames, 0},
                      AviCase{"Mp3", Wave(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 1), S_OK, AV_CODEC_ID_MP3,
                              AviPayload::Packets, 0},
                      AviCase{"ImaAdpcm", Wave(WAVE_FORMAT_IMA_ADPCM, 1, 22050, 4, 512), S_OK,
                              AV_CODEC_ID_ADPCM_IMA_WAV, AviPayload::Packets, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviStreamType, CarriesTheCodecsExtraBytesAndFixedFrames)
{
    AviStreamFormat f;
    ASSERT_EQ(DescribeAviStream(CompressedWithExtra(FourccFromText("DIVX"), {1, 2, 3}), &f), S_OK);
    EXPECT_EQ(f.extradata, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(f.tag, FourccFromText("DIVX"));
    // From the 400000 units per frame that CompressedWithExtra puts into the header.
    EXPECT_EQ(f.frameRate.num, 25);
    ASSERT_EQ(DescribeAviStream(Wave(WAVE_FORMAT_MPEGLAYER3, 1, 22050, 0, 1), &f), S_OK);
    // Layer III holds 576 samples a frame at the low sampling rates such as 22050 Hz, against 1152
    // at 44100 Hz, so the size has to follow the rate.
    EXPECT_EQ(f.frameSize, 576);
    // The front end's decoded types are for its own filters only.
    AM_MEDIA_TYPE decoded;
    // Channels and rate are ordinary ones, so the refusal has to come from the subtype.
    decoded.majortype = MEDIATYPE_Audio;
    decoded.subtype = MEDIASUBTYPE_DecodedAudio;
    decoded.formattype = FORMAT_WaveFormatEx;
    WAVEFORMATEX wfx;
    wfx.nChannels = 2;
    wfx.nSamplesPerSec = 44100;
    SetMediaTypeFormat(decoded, &wfx, sizeof wfx);
    EXPECT_EQ(DescribeAviStream(decoded, &f), VFW_E_TYPE_NOT_ACCEPTED);
}

// ---- Timeline objects ----

TEST(Timeline, NodesHoldWhatTheirKindAllows)
{
    auto timeline = Create<IAMTimeline>(CLSID_AMTimeline);
    ASSERT_TRUE(timeline);
    ComPtr<IAMTimelineObj> group, track, source, other;
    ASSERT_EQ(timeline->CreateEmptyNode(group.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP), S_OK);
    ASSERT_EQ(timeline->CreateEmptyNode(track.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRACK), S_OK);
    ASSERT_EQ(timeline->CreateEmptyNode(source.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_SOURCE), S_OK);
    // Transitions are a kind of node that the timeline knows by number but does not make.
    EXPECT_EQ(timeline->CreateEmptyNode(other.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRANSITION), E_NOTIMPL);
    EXPECT_TRUE(group.As<IAMTimelineGroup>() && group.As<IAMTimelineComp>());
    EXPECT_FALSE(group.As<IAMTimelineSrc>());
    EXPECT_TRUE(track.As<IAMTimelineTrack>());
    EXPECT_TRUE(source.As<IAMTimelineSrc>());
    EXPECT_FALSE(source.As<IAMTimelineGroup>());

    // The order matters here: the source is refused as a track, the track is taken, and the same
    // track is then refused because it already has a place.
    EXPECT_EQ(group.As<IAMTimelineComp>()->VTrackInsBefore(source.Get(), -1), E_INVALIDARG);
    EXPECT_EQ(group.As<IAMTimelineComp>()->VTrackInsBefore(track.Get(), -1), S_OK);
    EXPECT_EQ(group.As<IAMTimelineComp>()->VTrackInsBefore(track.Get(), -1), E_INVALIDARG) << "held once";
    EXPECT_EQ(track.As<IAMTimelineTrack>()->SrcAdd(track.Get()), E_INVALIDARG);
    EXPECT_EQ(source->SetStartStop(S(2), S(1)), E_INVALIDARG);
    EXPECT_EQ(source->SetStartStop(S(1), S(4)), S_OK);
    // Cropping is refused openly instead of being stored and ignored, so a caller learns that the
    // picture would not be cropped.
    EXPECT_EQ(source.As<IAMTimelineSrc>()->SetStretchMode(RESIZEF_CROP), E_NOTIMPL);
    EXPECT_EQ(source.As<IAMTimelineSrc>()->SetStretchMode(RESIZEF_STRETCH), S_OK);
    EXPECT_EQ(track.As<IAMTimelineTrack>()->SrcAdd(source.Get()), S_OK);
    // A group has no times of its own. It reports the span of what it holds, here the one source
    // from 1 to 4 s, so the source must be timed and added before this is read.
    EXPECT_EQ(group->SetStartStop(0, 1), E_NOTIMPL);
    REFERENCE_TIME start = 0, stop = 0;
    group->GetStartStop(&start, &stop);
    EXPECT_EQ(start, S(1));
    EXPECT_EQ(stop, S(4));

    EXPECT_EQ(timeline->AddGroup(track.Get()), E_INVALIDARG);
    EXPECT_EQ(timeline->AddGroup(group.Get()), S_OK);
    EXPECT_EQ(timeline->AddGroup(group.Get()), E_INVALIDARG);
    LONG count = 0;
    timeline->GetGroupCount(&count);
    EXPECT_EQ(count, 1);
    // The duration is the latest stop, 4 s, and not the 3 s that the source lasts: the empty first
    // second is part of the timeline.
    timeline->GetDuration(&stop);
    EXPECT_EQ(stop, S(4));
}

TEST(Timeline, GroupsTakeTheirKindsOfMediaType)
{
    auto timeline = Create<IAMTimeline>(CLSID_AMTimeline);
    ComPtr<IAMTimelineObj> node;
    timeline->CreateEmptyNode(node.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP);
    auto group = node.As<IAMTimelineGroup>();
    AM_MEDIA_TYPE mt;
    // A new group has no media type, and asking for one is an error, not an empty answer.
    EXPECT_EQ(group->GetMediaType(&mt), VFW_E_INVALIDMEDIATYPE);
    // The cases run one after another on the same group, so a refusal must also work when an
    // accepted type is already set. An odd width such as 321 is fine, while YUY2 and compressed
    // audio are not group formats.
    struct {
        AM_MEDIA_TYPE type;
        HRESULT result;
    } cases[] = {
        {VideoGroupType(320, 240), S_OK},
        {VideoGroupType(321, 240), S_OK},
        {VideoGroupType(0, 240), E_INVALIDARG},  // a source without video has no width
        {MakeVideoType(MEDIASUBTYPE_YUY2, 320, 240, 0), E_INVALIDARG},
        {AudioGroupType(), S_OK},
        {MakePcmType(22050, 1), S_OK},
        {Wave(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 1), E_INVALIDARG},
    };
    for (const auto& c : cases) EXPECT_EQ(group->SetMediaType(&c.type), c.result) << c.type.subtype.Data1;
    // The refused 0 leaves the rate as it was, which for a new group is 15.
    EXPECT_EQ(group->SetOutputFPS(0), E_INVALIDARG);
    double fps = 0;
    group->GetOutputFPS(&fps);
    EXPECT_EQ(fps, 15.0);
}

// ---- Render engine ----

struct Built {
    // The timeline is declared first and so released last, after the engine that was pointed at
    // it.
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
};

// A timeline with a video group and an audio group, each with one track and one clip, both clips
// naming the same file.
Built TwoGroups(const std::string& file, REFERENCE_TIME start, REFERENCE_TIME stop, bool withTypes = true)
{
    Built b;
    b.timeline = Create<IAMTimeline>(CLSID_AMTimeline);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IAMTimelineObj> group, track, clip;
        b.timeline->CreateEmptyNode(group.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_GROUP);
        AM_MEDIA_TYPE mt = i == 0 ? VideoGroupType(64, 48) : AudioGroupType();
        // Without types the groups are still complete otherwise, so ConnectFrontEnd fails for that
        // reason alone.
        if (withTypes) group.As<IAMTimelineGroup>()->SetMediaType(&mt);
        group.As<IAMTimelineGroup>()->SetOutputFPS(10);
        b.timeline->AddGroup(group.Get());
        b.timeline->CreateEmptyNode(track.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_TRACK);
        group.As<IAMTimelineComp>()->VTrackInsBefore(track.Get(), -1);
        b.timeline->CreateEmptyNode(clip.ReleaseAndGetAddressOf(), TIMELINE_MAJOR_TYPE_SOURCE);
        // Timeline and media times are equal, so the clip plays at normal speed and starts at the
        // same place in the file.
        clip->SetStartStop(start, stop);
        clip.As<IAMTimelineSrc>()->SetMediaTimes(start, stop);
        clip.As<IAMTimelineSrc>()->SetMediaName(BSTR::FromUtf8(file));
        track.As<IAMTimelineTrack>()->SrcAdd(clip.Get());
    }
    b.engine = Create<IRenderEngine>(CLSID_RenderEngine);
    // This only hands over the timeline. There is no graph until ConnectFrontEnd, unless the
    // caller sets one.
    b.engine->SetTimelineObject(b.timeline.Get());
    return b;
}

TEST(RenderEngine, ReadsAFileBothGroupsUseOnce)
{
    Built b = TwoGroups(Fixture("wmv2-wmav2.wmv"), 0, S(1.5));
    ComPtr<IPin> pin;
    EXPECT_EQ(b.engine->GetGroupOutputPin(0, pin.ReleaseAndGetAddressOf()), E_UNEXPECTED);
    ComPtr<IGraphBuilder> graph;
    // S_FALSE is a success code, so a caller that tests with SUCCEEDED would take the missing
    // graph for a real one. Compare with S_OK.
    EXPECT_EQ(b.engine->GetFilterGraph(graph.ReleaseAndGetAddressOf()), S_FALSE);
    ASSERT_EQ(b.engine->ConnectFrontEnd(), S_OK);
    ASSERT_EQ(b.engine->GetFilterGraph(graph.ReleaseAndGetAddressOf()), S_OK);
    int sources = 0;
    ComPtr<IEnumFilters> filters;
    graph->EnumFilters(filters.ReleaseAndGetAddressOf());
    ComPtr<IBaseFilter> f;
    ULONG n = 0;
    // Next answers S_FALSE once the filters run out. Each pass drops the reference of the pass
    // before.
    while (filters->Next(1, f.ReleaseAndGetAddressOf(), &n) == S_OK) {
        CLSID clsid;
        f.As<IMediaFilter>()->GetClassID(&clsid);
        // Adds 1 for a media source. Two here would mean that the file is opened and read once per
        // group.
        sources += clsid == CLSID_MediaSource;
    }
    EXPECT_EQ(sources, 1);

    ASSERT_EQ(b.engine->GetGroupOutputPin(0, pin.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IEnumMediaTypes> types;
    pin->EnumMediaTypes(types.ReleaseAndGetAddressOf());
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(types->Next(1, &mt, &n), S_OK);
    EXPECT_EQ(mt->subtype, MEDIASUBTYPE_RGB24);
    // Points into the format block of `mt`, so it is used before DeleteMediaType frees that.
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(*mt);
    EXPECT_EQ(vih->bmiHeader.biWidth, 64);
    EXPECT_EQ(vih->bmiHeader.biHeight, 48) << "bottom-up rows";
    // 10 pictures a second, as TwoGroups sets it, is 1000000 units of 100 ns each.
    EXPECT_EQ(vih->AvgTimePerFrame, 1000000);
    DeleteMediaType(mt);
    ASSERT_EQ(b.engine->GetGroupOutputPin(1, pin.ReleaseAndGetAddressOf()), S_OK);
    pin->EnumMediaTypes(types.ReleaseAndGetAddressOf());
    ASSERT_EQ(types->Next(1, &mt, &n), S_OK);
    EXPECT_TRUE(MediaTypesEqual(*mt, MakePcmType(44100, 2)));
    DeleteMediaType(mt);
    EXPECT_EQ(b.engine->GetGroupOutputPin(2, pin.ReleaseAndGetAddressOf()), E_INVALIDARG);
    auto seeking = pin.As<IMediaSeeking>();
    EXPECT_FALSE(seeking) << "seeking is the filter's, not the pin's";
    EXPECT_EQ(b.engine->ScrapIt(), S_OK);
    // After ScrapIt the engine is back where it was before ConnectFrontEnd.
    EXPECT_EQ(b.engine->GetFilterGraph(graph.ReleaseAndGetAddressOf()), S_FALSE);
}

TEST(RenderEngine, FailuresLeaveNothingInTheGraph)
{
    // Each case fails for another reason: a file that is not there (the Win32 code for it, as an
    // HRESULT), a file of no known kind, and a good file whose groups lack a media type.
    struct {
        const char* name;
        std::string file;
        bool types;
        HRESULT result;
    } cases[] = {{"Missing", Fixture("missing.wmv"), true, HRESULT_FROM_WIN32(2)},
                 {"Text", Fixture("text.asf"), true, VFW_E_UNKNOWN_FILE_TYPE},
                 {"NoGroupType", Fixture("wmv2-wmav2.wmv"), false, VFW_E_INVALIDMEDIATYPE}};
    for (const auto& c : cases) {
        Built b = TwoGroups(c.file, 0, S(1), c.types);
        auto graph = Create<IGraphBuilder>(CLSID_FilterGraph);
        // Set before ConnectFrontEnd, so that the engine builds in the test's own graph and the
        // test can look into it after the failure.
        b.engine->SetFilterGraph(graph.Get());
        EXPECT_EQ(b.engine->ConnectFrontEnd(), c.result) << c.name;
        ComPtr<IEnumFilters> filters;
        graph->EnumFilters(filters.ReleaseAndGetAddressOf());
        ComPtr<IBaseFilter> f;
        ULONG n = 0;
        // S_FALSE on the very first call means an empty graph: filters added before the failure
        // were taken out again.
        EXPECT_EQ(filters->Next(1, f.ReleaseAndGetAddressOf(), &n), S_FALSE) << c.name;
    }
    auto engine = Create<IRenderEngine>(CLSID_RenderEngine);
    // An engine that never got a timeline refuses to connect.
    EXPECT_EQ(engine->ConnectFrontEnd(), E_UNEXPECTED);
}

TEST(RenderEngine, ValidatesSourceNames)
{
    Built present = TwoGroups(Fixture("wmv2-wmav2.wmv"), 0, S(1));
    // With the file present the extra flags change nothing. The missing file below gives S_FALSE,
    // which is again a success code and has to be compared, not tested with SUCCEEDED.
    EXPECT_EQ(present.timeline->ValidateSourceNames(SFN_VALIDATEF_CHECK | SFN_VALIDATEF_POPUP | SFN_VALIDATEF_REPLACE,
                                                    nullptr, 0),
              S_OK);
    Built missing = TwoGroups(Fixture("missing.wmv"), 0, S(1));
    EXPECT_EQ(missing.timeline->ValidateSourceNames(SFN_VALIDATEF_CHECK, nullptr, 0), S_FALSE);
}

// The render range cuts the run: 10 to 20 s of a minute-long file.
TEST(RenderEngine, RendersTheRangeSetAfterTheFrontEnd)
{
    // Declared first, so the folder outlives the conversion that writes into it.
    TempDir dir;
    ConversionSetup setup;
    setup.source = Fixture("long-60s.wmv");
    setup.output = dir.File("range.avi");
    setup.width = 160;
    setup.height = 120;
    setup.fps = 10;
    setup.start = S(10);
    setup.stop = S(20);
    setup.renderRange = true;
    Conversion c;
    ASSERT_EQ(BuildConversion(setup, &c), S_OK);
    // The muxer already reports the cut length before the run starts, 20 - 10 = 10 s and not the
    // minute of the file.
    LONGLONG duration = 0;
    c.muxSeeking->GetDuration(&duration);
    EXPECT_EQ(duration, S(10));
    // Made before Run, so that it is in place when the completion event arrives.
    EventWindow window(c.events.Get());
    ASSERT_EQ(c.control->Run(), S_OK);
    ASSERT_TRUE(window.WaitFor(EC_COMPLETE, 60000));
    c.Release();
    probe::File f = probe::Probe(setup.output);
    // 10 s at 10 pictures a second.
    EXPECT_EQ(f.video.frames, 100);
    EXPECT_NEAR(f.duration, 10.0, 0.1);
    // The first picture is the source's at 10 s.
    auto ours = probe::Pictures(setup.output, "bgr24", 160, 120, 3, dir.Path().string());
    ASSERT_FALSE(ours.empty());
    // The command does not scale, so the bytes can match only while 160 x 120 is the source's own
    // size.
    testkit::Run({testkit::kFfmpeg, "-v", "error", "-y", "-ss", "10", "-i", setup.source, "-frames:v", "1", "-pix_fmt",
                  "bgr24", "-f", "rawvideo", dir.File("at10.raw")});
    FILE* raw = std::fopen(dir.File("at10.raw").c_str(), "rb");
    ASSERT_TRUE(raw);
    // One picture of 160 * 120 * 3 = 57600 bytes. A short read fails the test here.
    std::string at10(ours[0].size(), '\0');
    ASSERT_EQ(std::fread(at10.data(), 1, at10.size(), raw), at10.size());
    std::fclose(raw);
    // Compared as a bool, since EXPECT_EQ would print both pictures as text on a mismatch.
    EXPECT_TRUE(ours[0] == at10);
}

}  // namespace
