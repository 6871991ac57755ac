// The front end's filters, each between test pins: frames pushed from the test thread, what
// comes out collected from the filter's own delivery thread.
#include <gtest/gtest.h>

#include "graph/test_filters.h"
#include "media/core/media_format.h"
#include "media/graph/passthrough_filters.h"
#include "media/timeline/audio_format_filter.h"
#include "media/timeline/frame_rate_converter.h"
#include "media/timeline/video_stretch.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

constexpr REFERENCE_TIME kMs = 10000;

// Source -> filter -> sink, connected and active for the test's life.
struct Chain {
    ComPtr<PushSource> source;
    ComPtr<CollectSink> sink;
    ComPtr<IBaseFilter> filter;

    // `in` is the type the source offers. `accept` and `preferred` shape what the sink agrees to
    // and asks for first, so a test can steer what the filter under test negotiates.
    Chain(AM_MEDIA_TYPE in, IBaseFilter* f, std::function<bool(const AM_MEDIA_TYPE&)> accept = nullptr,
          std::vector<GUID> preferred = {})
        : source(Make<PushSource>(std::move(in))), sink(Make<CollectSink>()), filter(f)
    {
        sink->m_pin.accept = std::move(accept);
        sink->m_pin.preferred = std::move(preferred);
        ComPtr<IEnumPins> pins;
        f->EnumPins(pins.ReleaseAndGetAddressOf());
        ComPtr<IPin> fin, fout;
        ULONG n = 0;
        // The first pin listed is taken as the input and the second as the output, so a filter
        // tested here must enumerate them in that order.
        pins->Next(1, fin.ReleaseAndGetAddressOf(), &n);
        pins->Next(1, fout.ReleaseAndGetAddressOf(), &n);
        // Upstream is connected first, so the filter knows its input type when its output is
        // negotiated.
        EXPECT_EQ(source->m_pin.Connect(fin.Get(), nullptr), S_OK);
        EXPECT_EQ(fout->Connect(&sink->m_pin, nullptr), S_OK);
        // Started from the sink upwards: each filter is ready before the one that feeds it can
        // send anything.
        EXPECT_EQ(sink->Run(0), S_OK);
        EXPECT_EQ(f->Run(0), S_OK);
        EXPECT_EQ(source->Run(0), S_OK);
        in_ = fin;
        out_ = fout;
    }
    // Stops in the same order as it started, then disconnects all four ends, since Disconnect on a
    // pin frees that pin's side only. The filters must be stopped first, because a pin cannot be
    // disconnected while its filter is active.
    ~Chain()
    {
        sink->Stop();
        filter->Stop();
        source->Stop();
        for (IPin* p : {static_cast<IPin*>(&source->m_pin), in_.Get(), out_.Get(), static_cast<IPin*>(&sink->m_pin)})
            p->Disconnect();
    }
    ComPtr<IPin> in_, out_;
};

// ---- Frame-rate conversion ----

struct RateCase {
    const char* name;
    double sourceFps;
    double outputFps;
    int frames;  // pushed, the first at `firstFrame`
    REFERENCE_TIME firstFrame;
    // The first two values are the clip's place on the timeline and the last two the part of the
    // source it shows. {0, 0.08 s, 0.08 s, 0.16 s} plays source time 0.08 s at output time 0,
    // which at 25 fps is frame 3.
    ClipPlacement clip;
    RenderRange range;
    std::vector<int> shown;  // frame number per picture (1-based), 0 black
};

void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, ShowsTheFrameDueAtEachPictureOfTheGrid)
{
    const RateCase& k = GetParam();
    // `raw` reaches the concrete class for calls such as SetTiming; `filter` is the counted
    // interface that the chain connects and runs.
    auto [raw, filter] = MakeFilter<FrameRateConverterFilter>();
    GroupTiming t;
    t.range = k.range;
    t.hasClip = true;
    t.clip = k.clip;
    t.rate = GroupFrameRate(k.outputFps);
    t.sourceRate = k.sourceFps;
    t.width = 8;
    t.height = 8;
    raw->SetTiming(t);
    Chain chain(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, AvgTimePerFrameFromRate(k.sourceFps)), filter.Get());

    REFERENCE_TIME step = AvgTimePerFrameFromRate(k.sourceFps);
    std::vector<AVFramePtr> frames;
    FlowResult last = FlowResult::Ok;
    // Stops pushing as soon as the filter answers anything but Ok, as an upstream filter would
    // once the group is complete.
    for (int i = 0; i < k.frames && last == FlowResult::Ok; ++i) {
        // The mark starts at 1, so that 0 is left to mean black. The vector owns every frame until
        // the test ends, so no two of them can share an address when buffers are compared below.
        frames.push_back(MarkedPicture(8, 8, AV_PIX_FMT_BGR24, uint8_t(i + 1)));
        last = chain.source->Push(frames.back().get(), k.firstFrame + i * step, k.firstFrame + (i + 1) * step);
    }
    // After EndOfStream the filter has closed the output by itself. The end is sent only when it
    // still wants frames, as it does when the source is shorter than the range.
    if (last == FlowResult::Ok) chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());

    std::vector<MediaSample> got = chain.sink->Samples();
    std::vector<int> shown;
    // The first byte of the picture carries the mark that MarkedPicture put there.
    for (const auto& s : got) shown.push_back(s.Frame()->data[0][0]);
    EXPECT_EQ(shown, k.shown);
    EXPECT_EQ(chain.sink->Ends(), 1);
    for (size_t n = 0; n < got.size(); ++n) {
        // Times are counted from the start of the range, not of the source, and each picture stops
        // where the next one starts.
        EXPECT_EQ(got[n].Start(), PictureTime(int64_t(n), t.rate)) << n;
        EXPECT_EQ(got[n].Stop(), PictureTime(int64_t(n) + 1, t.rate)) << n;
        // A repeated frame is the same picture again, not a copy.
        if (n > 0 && shown[n] == shown[n - 1] && shown[n] != 0) {
            EXPECT_EQ(got[n].Frame()->data[0], got[n - 1].Frame()->data[0]);
        }
    }
}

// Seconds to 100 ns units. Adding a half rounds to the nearest unit instead of cutting off, so
// S(0.04) is 400000 even if the product lands just below it; this suits values from zero up.
constexpr REFERENCE_TIME S(double seconds)
{
    return REFERENCE_TIME(seconds * 10000000 + 0.5);
}

// RenderRangeInside starts at 0.12 s, so its first picture is frame 4. LengthJustPastTheLastFrame
// has room for a sixth picture, 0.211 s x 25 = 5.275, but the source ends after five. In
// HoldsTheFirstFrameBack the pictures at 0 and 0.04 s both show frame 1, which starts at 0.06 s,
// and the one at 0.08 s shows frame 2 from 0.10 s: "due" is not the same as "already started".
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRate,
    ::testing::Values(
        RateCase{"SameRate", 25, 25, 5, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 2, 3, 4, 5}},
        RateCase{"DropsToHalf", 50, 25, 10, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 3, 5, 7, 9}},
        RateCase{"RepeatsToDouble", 25, 50, 5, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        RateCase{"TrimsToTheClip", 25, 25, 8, 0, {0, S(0.08), S(0.08), S(0.16)}, {0, S(0.08)}, {3, 4}},
        RateCase{"BlackOutsideTheClip", 25, 25, 5, 0, {S(0.04), S(0.12), 0, S(0.08)}, {0, S(0.2)}, {0, 1, 2, 0, 0}},
        // The group ends with the source's last frame, not at the clip's (the container's) end.
        RateCase{"EndsWithTheLastFrame", 25, 25, 3, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 2, 3}},
        RateCase{
            "LengthJustPastTheLastFrame", 25, 25, 5, 0, {0, S(0.211), 0, S(0.211)}, {0, S(0.211)}, {1, 2, 3, 4, 5}},
        RateCase{"SlideshowEndsWithItsLastFrame", 1, 1, 3, 0, {0, S(4), 0, S(4)}, {0, S(4)}, {1, 2, 3}},
        RateCase{"RepeatsUpToTheLastFramesEnd", 25, 50, 3, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 1, 2, 2, 3, 3}},
        RateCase{"NoFrameAtAllIsBlack", 25, 25, 0, 0, {0, S(0.12), 0, S(0.12)}, {0, S(0.12)}, {0, 0, 0}},
        RateCase{"HoldsTheFirstFrameBack", 25, 25, 5, S(0.06), {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 1, 2, 3, 4}},
        RateCase{"RenderRangeInside", 25, 25, 10, 0, {0, S(0.4), 0, S(0.4)}, {S(0.12), S(0.2)}, {4, 5}},
        RateCase{"NtscFromPal", 25, 29.97, 5, 0, {0, S(0.2), 0, S(0.2)}, {0, S(0.2)}, {1, 2, 3, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRate, TellsUpstreamOnceTheGroupIsComplete)
{
    auto [raw, filter] = MakeFilter<FrameRateConverterFilter>();
    GroupTiming t;
    t.range = {0, S(0.08)};
    t.hasClip = true;
    // The clip is much longer than the range, so it is the range of two pictures that ends the
    // group.
    t.clip = {0, S(1), 0, S(1)};
    t.rate = {25, 1};
    raw->SetTiming(t);
    Chain chain(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 400000), filter.Get());
    AVFramePtr f = MarkedPicture(8, 8, AV_PIX_FMT_BGR24, 1);
    EXPECT_EQ(chain.source->Push(f.get(), 0, S(0.04)), FlowResult::Ok);
    EXPECT_EQ(chain.source->Push(f.get(), S(0.04), S(0.08)), FlowResult::Ok);
    // The frame after the last picture decides it: the group is done.
    EXPECT_EQ(chain.source->Push(f.get(), S(0.08), S(0.12)), FlowResult::EndOfStream);
    // The answer must stay the same for every later frame, without another picture or a second end
    // going downstream.
    EXPECT_EQ(chain.source->Push(f.get(), S(0.12), S(0.16)), FlowResult::EndOfStream);
    // The source never sends its own end in this test; the one that arrives comes from the filter.
    ASSERT_TRUE(chain.sink->WaitForEnd());
    EXPECT_EQ(chain.sink->Samples().size(), 2u);
    EXPECT_EQ(chain.sink->Ends(), 1);
}

// ---- Stretch and format ----

TEST(Stretch, ConvertsOncePerPictureIntoUprightBottomUpRows)
{
    auto [raw, filter] = MakeFilter<VideoStretchFilter>();
    AM_MEDIA_TYPE group = MakeVideoType(MEDIASUBTYPE_RGB24, 10, 6, 0);
    // The output type is set before the chain is built, since the connection downstream offers it.
    ASSERT_EQ(raw->SetOutputType(group), S_OK);
    GroupTiming t;
    t.rate = {25, 1};
    t.range = {0, S(1)};
    raw->SetTiming(t);
    Chain chain(MakeVideoType(MEDIASUBTYPE_RGB24, 4, 4, 400000), filter.Get());

    // Top half white, bottom half black.
    AVFramePtr in = MarkedPicture(4, 4, AV_PIX_FMT_BGR24, 0);
    // 12 bytes are 4 pixels of 3 bytes. Rows are reached through linesize because FFmpeg may pad
    // them.
    for (int y = 0; y < 2; ++y) std::memset(in->data[0] + y * in->linesize[0], 255, 12);
    chain.source->Push(in.get(), 0, S(0.04));
    chain.source->Push(in.get(), S(0.04), S(0.08));  // the same picture again
    chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());
    auto got = chain.sink->Samples();
    ASSERT_EQ(got.size(), 2u);
    const AVFrame* out = got[0].Frame();
    EXPECT_EQ(out->width, 10);
    EXPECT_EQ(out->height, 6);
    EXPECT_EQ(out->format, AV_PIX_FMT_BGR24);
    EXPECT_EQ(out->data[0][0], 255) << "top row first in the frame";
    // Row 5 is the last of the six and comes from the black half.
    EXPECT_EQ(out->data[0][5 * out->linesize[0]], 0);
    // Stored as a DIB: the bottom row first in memory, 4-byte aligned rows.
    const uint8_t* bottom = nullptr;
    int size = 0;
    // 10 pixels x 3 bytes = 30, rounded up to the next multiple of 4, gives rows of 32 bytes and a
    // picture of 192. The frame's data pointer is at the top row while memory begins with the
    // bottom one, so the line size is negative.
    ASSERT_TRUE(IsDibLayout(out, 32, &bottom, &size));
    EXPECT_EQ(size, 32 * 6);
    EXPECT_EQ(bottom[0], 0);
    // An equal pointer proves that the result was kept and not computed twice.
    EXPECT_EQ(got[1].Frame()->data[0], out->data[0]) << "a repeated picture is converted once";
    LONGLONG position = 0;
    EXPECT_EQ(raw->GetCurrentPosition(&position), S_OK);
    // The position is the end of the last picture delivered, not its start.
    EXPECT_EQ(position, S(0.08));
}

// A receiver that asks for I420 first (a compressor coding 4:2:0) gets the group's picture in
// I420, and a decoded picture already of that size and format passes as it is; any other
// receiver gets the group's own type.
TEST(Stretch, HandsYuvToAReceiverThatPrefersIt)
{
    struct Case {
        const char* name;
        std::vector<GUID> preferred;
        int inWidth, inHeight;
        GUID connected;
        AVPixelFormat delivered;
        // True when the input's own buffer has to come out, with no conversion and no copy.
        bool sameBuffer;
    } cases[] = {
        {"as it is", {MEDIASUBTYPE_I420, MEDIASUBTYPE_RGB24}, 10, 6, MEDIASUBTYPE_I420, AV_PIX_FMT_YUV420P, true},
        {"stretched", {MEDIASUBTYPE_I420}, 4, 4, MEDIASUBTYPE_I420, AV_PIX_FMT_YUV420P, false},
        {"RGB first", {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_I420}, 10, 6, MEDIASUBTYPE_RGB24, AV_PIX_FMT_BGR24, false},
        {"no preference", {}, 10, 6, MEDIASUBTYPE_RGB24, AV_PIX_FMT_BGR24, false},
    };
    for (const Case& k : cases) {
        auto [raw, filter] = MakeFilter<VideoStretchFilter>();
        AM_MEDIA_TYPE group = MakeVideoType(MEDIASUBTYPE_RGB24, 10, 6, 0);
        // A pixel shape that is not square, so that losing it on the way to the negotiated type
        // would show.
        SetVideoTypeSampleAspect(&group, AVRational{16, 11});
        ASSERT_EQ(raw->SetOutputType(group), S_OK);
        GroupTiming t;
        t.rate = {25, 1};
        raw->SetTiming(t);
        AVFramePtr in = MarkedPicture(k.inWidth, k.inHeight, AV_PIX_FMT_YUV420P, 200);
        {
            Chain chain(MakeVideoType(MEDIASUBTYPE_I420, k.inWidth, k.inHeight, 400000), filter.Get(), nullptr,
                        k.preferred);
            // Refers to the type held by the filter's pin, so it is read while the chain is still
            // connected.
            const AM_MEDIA_TYPE& mt = raw->Output().CurrentType();
            EXPECT_EQ(mt.subtype, k.connected) << k.name;
            const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt);
            ASSERT_TRUE(vih) << k.name;
            EXPECT_EQ(vih->bmiHeader.biWidth, 10) << k.name;
            // The sign of biHeight only tells the row order, so the size is compared without it.
            EXPECT_EQ(std::abs(vih->bmiHeader.biHeight), 6) << k.name;
            EXPECT_EQ(vih->AvgTimePerFrame, 400000) << k.name;
            EXPECT_EQ(av_cmp_q(VideoTypeSampleAspect(mt), AVRational{16, 11}), 0) << k.name << ": the pixel shape";
            chain.source->Push(in.get(), 0, S(0.04));
            chain.source->End();
            ASSERT_TRUE(chain.sink->WaitForEnd()) << k.name;
            auto got = chain.sink->Samples();
            ASSERT_EQ(got.size(), 1u) << k.name;
            const AVFrame* out = got[0].Frame();
            EXPECT_EQ(out->format, k.delivered) << k.name;
            EXPECT_EQ(out->width, 10) << k.name;
            EXPECT_EQ(out->height, 6) << k.name;
            // Must be equal only in the first case, where size and format already fit; stretching
            // or a change to RGB needs a buffer of its own.
            EXPECT_EQ(out->data[0] == in->data[0], k.sameBuffer) << k.name;
        }
        // The timeline's group type is what it was.
        EXPECT_EQ(raw->OutputType().subtype, MEDIASUBTYPE_RGB24) << k.name;
    }
}

TEST(Stretch, OffersExactlyTheGroupType)
{
    auto [raw, filter] = MakeFilter<VideoStretchFilter>();
    // Each accepted call replaces the type set before, so the RGB24 set last is the one that is
    // offered. A type that is not video is refused.
    EXPECT_EQ(raw->SetOutputType(MakeVideoType(MEDIASUBTYPE_YUY2, 8, 8, 0)), S_OK);
    EXPECT_EQ(raw->SetOutputType(MakeAudioType(WAVEFORMATEX{})), VFW_E_INVALIDMEDIATYPE);
    ASSERT_EQ(raw->SetOutputType(MakeVideoType(MEDIASUBTYPE_RGB24, 8, 8, 0)), S_OK);
    GroupTiming t;
    t.rate = {30000, 1001};
    raw->SetTiming(t);
    AM_MEDIA_TYPE offered;
    ASSERT_EQ(raw->Output().GetMediaType(0, &offered), S_OK);
    // 10000000 x 1001 / 30000 = 333666.67, rounded to 333667. The duration comes from the timing,
    // not from the 0 given with the type.
    EXPECT_EQ(MediaTypeVideoInfo(offered)->AvgTimePerFrame, 333667);
    EXPECT_EQ(offered.subtype, MEDIASUBTYPE_RGB24);
    // Index 1 is past the end of the list: there is exactly one type to choose.
    EXPECT_EQ(raw->Output().GetMediaType(1, &offered), S_FALSE);
}

// ---- Audio format ----

// 16-bit stereo at 44.1 kHz whose sample n (both channels) is n & 0x7FFF: placement is exact.
AVFramePtr Ramp(int64_t first, int count, int rate = 44100, int channels = 2)
{
    AVFramePtr f = MakeFrame();
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = rate;
    f->nb_samples = count;
    // Sample format, count and channel layout have to be set before av_frame_get_buffer, which
    // works out the buffer size from them.
    av_channel_layout_default(&f->ch_layout, channels);
    av_frame_get_buffer(f.get(), 0);
    auto* d = reinterpret_cast<int16_t*>(f->data[0]);
    // The stored value is the sample's index plus one, so sample 0 is 1 and cannot be taken for
    // silence. The mask keeps it within a positive 16-bit number. The samples are interleaved, so
    // both channels lie in data[0].
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c) d[i * channels + c] = int16_t((first + i + 1) & 0x7FFF);
    return f;
}

struct AudioCase {
    const char* name;
    ClipPlacement clip;
    RenderRange range;
    // Leaving out a stretch between two entries makes a gap in the source; an empty list is a
    // source without any sound.
    std::vector<std::pair<int64_t, int>> pushes;  // (first sample in the file, count)
    // Expected: the file sample (0-based) at each of these output positions; -1 silence.
    std::vector<std::pair<int64_t, int64_t>> at;
    // Set where the group ends with the source's sound, short of the range.
    int64_t samples = -1;  // the group's length; -1: the whole range
};

void PrintTo(const AudioCase& c, std::ostream* os)
{
    *os << c.name;
}

class AudioGrid : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioGrid, PlacesEverySampleOnTheGroupsGrid)
{
    const AudioCase& k = GetParam();
    auto [raw, filter] = MakeFilter<AudioFormatFilter>();
    GroupTiming t;
    t.range = k.range;
    t.hasClip = true;
    t.clip = k.clip;
    raw->SetTiming(t);
    Chain chain(MakePcmType(44100, 2), filter.Get());
    for (auto [first, count] : k.pushes) {
        AVFramePtr f = Ramp(first, count);
        // Times are derived from the sample index, so a gap in the indices is a gap in time too.
        if (chain.source->Push(f.get(), SampleTime(first, 44100), SampleTime(first + count, 44100)) != FlowResult::Ok)
            break;
    }
    chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());

    std::vector<int16_t> out;
    REFERENCE_TIME expectStart = 0;
    for (const auto& s : chain.sink->Samples()) {
        const AVFrame* f = s.Frame();
        ASSERT_EQ(f->format, AV_SAMPLE_FMT_S16);
        ASSERT_EQ(f->ch_layout.nb_channels, 2);
        ASSERT_EQ(f->sample_rate, 44100);
        // Every buffer must start where the last one stopped, from zero on, whatever the start of
        // the range: a gap in the source has to come out as samples, not as a jump in the
        // timestamps.
        EXPECT_EQ(s.Start(), expectStart);
        expectStart = s.Stop();
        auto* d = reinterpret_cast<const int16_t*>(f->data[0]);
        // Takes the first channel only; Ramp writes the same value to both.
        for (int i = 0; i < f->nb_samples; ++i) out.push_back(d[2 * i]);
    }
    EXPECT_EQ(int64_t(out.size()), k.samples >= 0 ? k.samples : SampleCount(k.range.Length(), 44100));
    for (auto [position, fileSample] : k.at) {
        // Fatal, because the next line reads at this position.
        ASSERT_LT(size_t(position), out.size());
        // Adds one to the file index as Ramp does, so only real silence compares equal to 0.
        EXPECT_EQ(out[size_t(position)], fileSample < 0 ? 0 : int16_t((fileSample + 1) & 0x7FFF)) << position;
    }
    EXPECT_EQ(chain.sink->Ends(), 1);
}

// 0.1 s is 4410 samples. In LateSoundStartsWithSilenceAndEndsWithItsLastSample 2205 samples of
// silence and 2205 of sound make 4410, though the range has room for 8820. With no sound at all
// the range is filled to its full 4410. In RenderRangeInside output sample 0 is file sample 4410,
// and sample 2204 is 6614.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioGrid,
    ::testing::Values(
        AudioCase{"Whole", {0, S(0.1), 0, S(0.1)}, {0, S(0.1)}, {{0, 2205}, {2205, 2205}}, {{0, 0}, {4409, 4409}}},
        // The group ends with the source's last sample, not at the clip's (the container's) end.
        AudioCase{
            "EndsWithTheSourcesLastSample", {0, S(0.1), 0, S(0.1)}, {0, S(0.1)}, {{0, 2205}}, {{2204, 2204}}, 2205},
        AudioCase{"LateSoundStartsWithSilenceAndEndsWithItsLastSample",
                  {0, S(0.2), 0, S(0.2)},
                  {0, S(0.2)},
                  {{2205, 2205}},
                  {{0, -1}, {2204, -1}, {2205, 2205}, {4409, 4409}},
                  4410},
        AudioCase{"NoSoundAtAllIsSilence", {0, S(0.1), 0, S(0.1)}, {0, S(0.1)}, {}, {{0, -1}, {4409, -1}}},
        AudioCase{
            "TrimmedToTheClip", {0, S(0.05), S(0.05), S(0.1)}, {0, S(0.05)}, {{0, 4410}}, {{0, 2205}, {2204, 4409}}},
        AudioCase{"SilenceBeforeTheClip",
                  {S(0.05), S(0.1), 0, S(0.05)},
                  {0, S(0.1)},
                  {{0, 2205}},
                  {{0, -1}, {2204, -1}, {2205, 0}, {4409, 2204}}},
        AudioCase{"GapInTheSource",
                  {0, S(0.3), 0, S(0.3)},
                  {0, S(0.3)},
                  {{0, 4410}, {8820, 4410}},
                  {{4409, 4409}, {4410, -1}, {8819, -1}, {8820, 8820}}},
        AudioCase{
            "RenderRangeInside", {0, S(0.2), 0, S(0.2)}, {S(0.1), S(0.15)}, {{0, 8820}}, {{0, 4410}, {2204, 6614}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioGrid, ResamplesToTheGroupsFormat)
{
    auto [raw, filter] = MakeFilter<AudioFormatFilter>();
    GroupTiming t;
    t.range = {0, S(0.5)};
    t.hasClip = true;
    t.clip = {0, S(0.5), 0, S(0.5)};
    raw->SetTiming(t);
    Chain chain(MakePcmType(22050, 1), filter.Get());
    // Twelve buffers, the last with only 25 samples, so the resampler meets an input that is not a
    // round number of blocks.
    for (int64_t first = 0; first < 11025; first += 1000) {
        AVFramePtr f = Ramp(first, int(std::min<int64_t>(1000, 11025 - first)), 22050, 1);
        chain.source->Push(f.get(), SampleTime(first, 22050), SampleTime(first + f->nb_samples, 22050));
    }
    chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());
    int64_t total = 0;
    for (const auto& s : chain.sink->Samples()) total += s.Frame()->nb_samples;
    // 11025 samples at 22050 Hz are 0.5 s, which is exactly 22050 at 44100 Hz. A resampler that
    // kept its last samples at the end of the stream would fall short.
    EXPECT_EQ(total, 22050);
    AM_MEDIA_TYPE offered;
    ASSERT_EQ(raw->Output().GetMediaType(0, &offered), S_OK);
    EXPECT_TRUE(MediaTypesEqual(offered, MakePcmType(44100, 2)));
}

// ---- Colour converter and sample grabber ----

TEST(ColourConverter, ConvertsToTheFormatDownstreamTakes)
{
    auto [raw, filter] = MakeFilter<ColourConverterFilter>();
    // The sink refuses everything but RGB32, so the filter cannot simply pass its RGB24 input on.
    Chain chain(MakeVideoType(MEDIASUBTYPE_RGB24, 6, 4, 400000), filter.Get(),
                [](const AM_MEDIA_TYPE& mt) { return mt.subtype == MEDIASUBTYPE_RGB32; });
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(chain.out_->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_RGB32);
    EXPECT_EQ(MediaTypeVideoInfo(connected)->bmiHeader.biWidth, 6);
    AVFramePtr in = MarkedPicture(6, 4, AV_PIX_FMT_BGR24, 0);
    // Three different values, so that swapped colour channels would show.
    in->data[0][0] = 10;  // B, G, R of the top-left pixel
    in->data[0][1] = 20;
    in->data[0][2] = 30;
    chain.source->Push(in.get(), 0, 1);
    chain.source->Push(in.get(), 1, 2);
    chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());
    auto got = chain.sink->Samples();
    ASSERT_EQ(got.size(), 2u);
    const AVFrame* out = got[0].Frame();
    EXPECT_EQ(out->format, AV_PIX_FMT_BGR0);
    EXPECT_EQ(out->data[0][0], 10);
    EXPECT_EQ(out->data[0][1], 20);
    EXPECT_EQ(out->data[0][2], 30);
    // Rows of 6 pixels x 4 bytes = 24.
    EXPECT_TRUE(IsDibLayout(out, 24, nullptr, nullptr));
    // The same picture pushed twice is converted once, and both samples share the result.
    EXPECT_EQ(got[1].Frame()->data[0], out->data[0]);
}

TEST(SampleGrabber, TakesOnlyItsTypeAndPassesSamplesUnchanged)
{
    auto [raw, filter] = MakeFilter<SampleGrabberFilter>();
    auto grabber = filter.As<ISampleGrabber>();
    AM_MEDIA_TYPE pattern;
    pattern.majortype = MEDIATYPE_Video;
    pattern.subtype = MEDIASUBTYPE_RGB32;
    // Only the major type and subtype are filled in; size and format block stay open, and the 4 x
    // 4 RGB32 type below still matches.
    ASSERT_EQ(grabber->SetMediaType(&pattern), S_OK);
    ComPtr<IPin> in;
    filter->FindPin(u"Input", in.ReleaseAndGetAddressOf());
    AM_MEDIA_TYPE rgb24 = MakeVideoType(MEDIASUBTYPE_RGB24, 4, 4, 0),
                  rgb32 = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 4, 0);
    EXPECT_EQ(in->QueryAccept(&rgb24), S_FALSE);
    EXPECT_EQ(in->QueryAccept(&rgb32), S_OK);
    AM_MEDIA_TYPE connected;
    // There is no connected type to report until the chain below is built.
    EXPECT_EQ(grabber->GetConnectedMediaType(&connected), VFW_E_NOT_CONNECTED);
    {
        Chain chain(rgb32, filter.Get());
        EXPECT_EQ(grabber->GetConnectedMediaType(&connected), S_OK);
        EXPECT_TRUE(MediaTypesEqual(connected, rgb32));
        // The pattern decides what may connect, so it is fixed while a connection exists.
        EXPECT_EQ(grabber->SetMediaType(&pattern), VFW_E_ALREADY_CONNECTED);
        AVFramePtr f = MarkedPicture(4, 4, AV_PIX_FMT_BGR0, 7);
        EXPECT_EQ(chain.source->Push(f.get(), 5, 6), FlowResult::Ok);
        chain.source->End();
        // Read without waiting for the end, unlike in the other tests: this holds only as long as
        // the grabber hands samples on within the Push call.
        auto got = chain.sink->Samples();
        ASSERT_EQ(got.size(), 1u);
        // The same buffer comes out, so the grabber has neither copied nor converted the picture.
        EXPECT_EQ(got[0].Frame()->data[0], f->data[0]);
        EXPECT_EQ(got[0].Start(), 5);
        EXPECT_EQ(chain.sink->Ends(), 1);
    }
}

// ---- Flush through a queue ----

TEST(OutputQueue, FlushDropsWhatWaitsAndStartsAfresh)
{
    auto [raw, filter] = MakeFilter<VideoStretchFilter>();
    raw->SetOutputType(MakeVideoType(MEDIASUBTYPE_RGB24, 4, 4, 0));
    Chain chain(MakeVideoType(MEDIASUBTYPE_RGB24, 4, 4, 400000), filter.Get());
    AVFramePtr f = MarkedPicture(4, 4, AV_PIX_FMT_BGR24, 3);
    EXPECT_EQ(chain.source->Push(f.get(), 0, 1), FlowResult::Ok);
    // From here until the end of the flush, pushed pictures are turned away with Flushing. Without
    // the second call the queue would go on refusing them.
    chain.source->m_pin.DeliverBeginFlush();
    EXPECT_EQ(chain.source->Push(f.get(), 1, 2), FlowResult::Flushing);
    chain.source->m_pin.DeliverEndFlush();
    EXPECT_EQ(chain.sink->Flushes(), 1);
    // The stream is usable again straight after the flush, without a new connection or another
    // Run.
    EXPECT_EQ(chain.source->Push(f.get(), 2, 3), FlowResult::Ok);
    chain.source->End();
    ASSERT_TRUE(chain.sink->WaitForEnd());
    auto got = chain.sink->Samples();
    ASSERT_EQ(got.size(), 1u);  // what came before the flush went with it
    // The start time tells the pictures apart: 0 was pushed before the flush, 1 was refused during
    // it, and only 2 came after.
    EXPECT_EQ(got[0].Start(), 2);
}

}  // namespace
