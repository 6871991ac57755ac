// Compressor filters between test pins: the types their pins take and offer, the audio
// stream capabilities, the settings and dialogs, and that frames really come out encoded.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/factory.h"
#include "com/moniker.h"
#include "com/registry.h"
#include "common/filter_harness.h"
#include "common/tempdir.h"
#include "media/core/media_module.h"
#include "media/core/property_frame.h"
#include "media/devices/compressor.h"
#include "media/devices/compressor_catalog.h"
#include "media/devices/compressor_settings.h"
#include "media_test_util.h"

namespace {

// Finds the catalogue entry by its FFmpeg encoder name. The result refers into the table
// AllCompressors() hands out, so it is good only while that table stands. An unknown name throws,
// which makes a misspelt encoder fail its test at once.
const CompressorDescriptor& Entry(const char* encoder)
{
    // Wrapping one side in std::string makes this a comparison of characters; two bare C strings
    // would be compared by address.
    for (const auto& d : AllCompressors())
        if (std::string(d.encoderName) == encoder) return d;
    throw std::runtime_error(encoder);
}

// Makes a new filter the way an application does, by parsing its display name into a moniker and
// binding that. The result is empty if the name does not parse, which is how
// InputPinsListThePartialTypesTheyTake notices an encoder that is not there.
ComPtr<IBaseFilter> Bind(const char* encoder)
{
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.ReleaseAndGetAddressOf());
    std::u16string name = Entry(encoder).DisplayName();
    ComPtr<IMoniker> m;
    ULONG eaten = 0;
    ComPtr<IBaseFilter> f;
    if (SUCCEEDED(MkParseDisplayName(ctx.Get(), name.c_str(), &eaten, m.ReleaseAndGetAddressOf())))
        m->BindToObject(ctx.Get(), nullptr, IID_IBaseFilter, f.ReleaseAndGetVoidAddressOf());
    return f;
}

// Collects what a pin offers, in the pin's order. A pin that refuses to enumerate gives an empty
// list, so callers cannot tell that case from a pin with nothing to offer.
std::vector<AM_MEDIA_TYPE> Types(IPin* pin)
{
    std::vector<AM_MEDIA_TYPE> result;
    ComPtr<IEnumMediaTypes> e;
    if (FAILED(pin->EnumMediaTypes(e.ReleaseAndGetAddressOf()))) return result;
    AM_MEDIA_TYPE* mt = nullptr;
    while (e->Next(1, &mt, nullptr) == S_OK) {
        // The enumerator's structure is deleted right after this, so the stored copy must have a
        // format block of its own; later tests read that block from the returned list.
        result.push_back(*mt);
        DeleteMediaType(mt);
    }
    return result;
}

// Fetches one capability as a value, so the caller has nothing to delete. The check is EXPECT_EQ
// because gtest's fatal assertions need a function returning void.
AM_MEDIA_TYPE Cap(IAMStreamConfig* config, int index)
{
    AM_MEDIA_TYPE* mt = nullptr;
    AUDIO_STREAM_CONFIG_CAPS caps;
    EXPECT_EQ(S_OK, config->GetStreamCaps(index, &mt, reinterpret_cast<BYTE*>(&caps)));
    AM_MEDIA_TYPE copy = *mt;
    DeleteMediaType(mt);
    return copy;
}

// Needs a type that carries a wave format, since the pointer is dereferenced unchecked. Treat the
// result as living no longer than mt: a temporary argument is fine only when the field is read in
// the same expression.
const WAVEFORMATEX& Wave(const AM_MEDIA_TYPE& mt)
{
    return *MediaTypeWaveFormat(mt);
}

// A compressor wired between a test source and a test sink.
struct Chain {
    ComPtr<PushSource> source;
    ComPtr<IBaseFilter> compressor;
    ComPtr<CollectSink> sink;
    ComPtr<IPin> in, out;

    // Only builds the parts. A test then calls ConnectInput, ConnectOutput and Run in that order,
    // because a video compressor's output has no type to offer before its input is connected.
    Chain(const char* encoder, AM_MEDIA_TYPE input) : source(Make<PushSource>(std::move(input)))
    {
        compressor = Bind(encoder);
        sink = Make<CollectSink>();
        in = PinOf(compressor.Get(), PINDIR_INPUT);
        out = PinOf(compressor.Get(), PINDIR_OUTPUT);
    }
    // Both connections pass a null type, which leaves the two pins to agree on one themselves.
    HRESULT ConnectInput() { return source->m_pin.Connect(in.Get(), nullptr); }
    HRESULT ConnectOutput() { return out->Connect(&sink->m_pin, nullptr); }
    // Starts from the sink back to the source, so each filter is ready to receive before the one
    // feeding it starts. A failed assertion here leaves Run but not the test that called it.
    void Run()
    {
        ASSERT_EQ(S_OK, sink->Run(0));
        ASSERT_EQ(S_OK, compressor->Run(0));
        ASSERT_EQ(S_OK, source->Run(0));
    }
    // The opposite order to Run: the source stops first, so it no longer pushes into filters that
    // are stopping. The destructor calls this as well, so it also runs for chains that were never
    // started.
    void Stop()
    {
        source->Stop();
        compressor->Stop();
        sink->Stop();
    }
    ~Chain()
    {
        // Stopping has to come first, since a compressor pin refuses to disconnect while its
        // filter is paused or running. Connected pins hold references to each other, so without
        // the disconnects below the filters would outlive the chain.
        Stop();
        DisconnectBoth(out.Get());
        DisconnectBoth(in.Get());
    }
    // The packets the sink holds now; they stay valid until the next call.
    std::vector<const AVPacket*> Packets()
    {
        // The returned pointers are borrowed from these samples. They are copied into the member
        // because a local copy would be gone when the function returns.
        kept = sink->Samples();
        std::vector<const AVPacket*> p;
        for (const auto& s : kept) p.push_back(s.Packet());
        return p;
    }
    std::vector<MediaSample> kept;
};

// Counts what has reached the sink so far, so it gives the final number only after the end of the
// stream has been delivered.
int KeyFrames(const Chain& c)
{
    int n = 0;
    for (const auto& s : c.sink->Samples()) n += s.IsSyncPoint() ? 1 : 0;
    return n;
}

// Pushes `count` pictures at 25 frames per second and ends the stream.
void PushPictures(Chain& c, int width, int height, int count)
{
    for (int i = 0; i < count; ++i) {
        // RGB24 in DirectShow is stored blue first, which FFmpeg calls BGR24. The chain must
        // therefore have been built with an RGB24 input type.
        AVFramePtr pic = MakePicture(width, height, AV_PIX_FMT_BGR24, i);
        // Times are in units of 100 ns, so 400000 is 40 ms, one frame at 25 per second. Picture 2
        // runs from 800000 to 1200000, and each stop equals the next start.
        ASSERT_EQ(FlowResult::Ok,
                  c.source->m_pin.Deliver(MediaSample::FromFrame(pic.get(), i * 400000LL, (i + 1) * 400000LL)));
    }
    // An encoder may hold pictures back to look ahead; the end of the stream makes it give them
    // up. Without this call a test could find fewer packets than pictures.
    ASSERT_EQ(FlowResult::Ok, c.source->m_pin.DeliverEndOfStream());
}

// One row of the acceptance table. The height keeps its sign, because for RGB a negative height
// means the rows are stored top-down.
struct InputCase {
    const char* encoder;
    GUID subtype;
    LONG width;
    LONG height;
    bool accepted;
};

}  // namespace

TEST(Compressor, VideoInputTakesUncompressedPicturesTheEncoderCanEncode)
{
    // The dvvideo rows show that the whole size counts: 640x480 has the height of the accepted
    // 720x480 and is still refused. For cinepak, 176x144 is 44 by 36 blocks of four, while neither
    // 175 nor 99 divides by four.
    const InputCase cases[] = {
        {"mpeg4", MEDIASUBTYPE_RGB24, 320, 240, true},
        {"mpeg4", MEDIASUBTYPE_RGB32, 320, 240, true},
        {"mpeg4", MEDIASUBTYPE_YUY2, 320, 240, true},
        {"mpeg4", MEDIASUBTYPE_I420, 320, 240, true},
        {"mpeg4", MEDIASUBTYPE_IYUV, 320, 240, true},
        {"mpeg4", MEDIASUBTYPE_RGB24, 320, -240, true},  // top-down RGB
        {"mpeg4", MEDIASUBTYPE_I420, 320, -240, false},  // YUV is never top-down
        {"mpeg4", MEDIASUBTYPE_RGB8, 320, 240, false},
        {"mpeg4", MEDIASUBTYPE_RGB565, 320, 240, false},
        {"mpeg4", FourccSubtype(FourccFromText("WMV2")), 320, 240, false},
        {"dvvideo", MEDIASUBTYPE_RGB24, 720, 480, true},
        {"dvvideo", MEDIASUBTYPE_RGB24, 720, 576, true},
        {"dvvideo", MEDIASUBTYPE_YUY2, 720, 576, true},
        {"dvvideo", MEDIASUBTYPE_RGB24, 640, 480, false},
        {"dvvideo", MEDIASUBTYPE_RGB24, 352, 288, false},
        {"cinepak", MEDIASUBTYPE_RGB24, 176, 144, true},
        {"cinepak", MEDIASUBTYPE_RGB24, 175, 99, false},  // multiples of four only
    };
    for (const auto& c : cases) {
        // Rows of an encoder this FFmpeg lacks are passed over, so a filter that cannot be made is
        // not mistaken for one that refuses the type.
        if (!IsCompressorAvailable(Entry(c.encoder))) continue;
        // The filter returned by Bind is released at the end of this statement; the pin's own hold
        // on its filter keeps it usable afterwards.
        ComPtr<IPin> in = PinOf(Bind(c.encoder).Get(), PINDIR_INPUT);
        // An uncompressed picture, or a compressed one described by its FOURCC.
        AM_MEDIA_TYPE mt = VideoSubtypeBitCount(c.subtype)
                               ? MakeVideoType(c.subtype, c.width, c.height, 400000)
                               : MakeCompressedVideoType(c.subtype.Data1, c.width, c.height, 24, 400000, 0);
        // The exact codes are compared because S_FALSE is a success code too: SUCCEEDED would be
        // true for both answers.
        EXPECT_EQ(c.accepted ? S_OK : S_FALSE, in->QueryAccept(&mt))
            << c.encoder << " " << FourccToText(c.subtype.Data1) << " " << c.width << "x" << c.height;
    }
}

TEST(Compressor, AudioInputTakesPcm16Only)
{
    ComPtr<IPin> in = PinOf(Bind("libmp3lame").Get(), PINDIR_INPUT);
    AM_MEDIA_TYPE pcm16 = MakePcmType(44100, 2, 16);
    AM_MEDIA_TYPE pcm8 = MakePcmType(44100, 2, 8);
    AM_MEDIA_TYPE video = MakeVideoType(MEDIASUBTYPE_RGB24, 320, 240, 400000);
    // Freeing the format of this copy leaves a type that still says PCM audio but has no wave
    // format to read. The original pcm16 must stay whole, as it is the accepted case below.
    AM_MEDIA_TYPE noFormat = pcm16;
    FreeMediaType(noFormat);
    EXPECT_EQ(S_OK, in->QueryAccept(&pcm16));
    // Differs from pcm16 in rate and channels but not in sample size, while pcm8 differs from it
    // in sample size alone. Together they pin the refusal to the 8 bits.
    AM_MEDIA_TYPE mono = MakePcmType(22050, 1, 16);
    EXPECT_EQ(S_OK, in->QueryAccept(&mono));
    EXPECT_EQ(S_FALSE, in->QueryAccept(&pcm8));
    EXPECT_EQ(S_FALSE, in->QueryAccept(&video));
    EXPECT_EQ(S_FALSE, in->QueryAccept(&noFormat));
}

TEST(Compressor, InputPinsListThePartialTypesTheyTake)
{
    // Encoders of 4:2:0 pictures ask for I420 first, so that decoded YUV needs no conversion;
    // the others keep RGB first (a lossless RGB coder must not be handed subsampled colour),
    // and so does DV, whose NTSC form codes 4:1:1.
    const std::vector<GUID> yuvFirst{MEDIASUBTYPE_I420, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_YUY2,
                                     MEDIASUBTYPE_IYUV};
    const std::vector<GUID> rgbFirst{MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_I420,
                                     MEDIASUBTYPE_IYUV};
    const std::pair<const char*, const std::vector<GUID>*> cases[] = {
        {"mpeg4", &yuvFirst}, {"mjpeg", &yuvFirst}, {"huffyuv", &rgbFirst}, {"dvvideo", &rgbFirst}};
    for (const auto& [encoder, expected] : cases) {
        ComPtr<IBaseFilter> filter = Bind(encoder);
        if (!filter) continue;  // not in this FFmpeg
        std::vector<GUID> video;
        for (const auto& t : Types(PinOf(filter.Get(), PINDIR_INPUT).Get())) {
            EXPECT_EQ(MEDIATYPE_Video, t.majortype);
            video.push_back(t.subtype);
        }
        // Comparing vectors checks order as well as content, and the order matters because a
        // connecting pin tries the types from the front.
        EXPECT_EQ(*expected, video) << encoder;
    }
    auto audio = Types(PinOf(Bind("libmp3lame").Get(), PINDIR_INPUT).Get());
    // A single PCM entry covers formats as different as 44100 Hz stereo and 22050 Hz mono, both of
    // which QueryAccept takes.
    ASSERT_EQ(1u, audio.size());
    EXPECT_EQ(MEDIASUBTYPE_PCM, audio[0].subtype);
}

TEST(Compressor, VideoOutputOffersTheCompressedTypeOnceTheInputIsConnected)
{
    Chain c("mpeg4", MakeVideoType(MEDIASUBTYPE_RGB24, 320, 240, 400000));
    // The picture size and frame time of the compressed type come from the input's type, so there
    // is nothing to list yet and connecting the output fails for the same reason.
    EXPECT_TRUE(Types(c.out.Get()).empty());
    EXPECT_EQ(VFW_E_NOT_CONNECTED, c.ConnectOutput());
    ASSERT_EQ(S_OK, c.ConnectInput());
    auto types = Types(c.out.Get());
    ASSERT_EQ(1u, types.size());
    // A reference into types, which has to stay unchanged until the comparison with the connected
    // type further down.
    const AM_MEDIA_TYPE& t = types[0];
    EXPECT_EQ(MEDIATYPE_Video, t.majortype);
    EXPECT_EQ(FourccSubtype(FourccFromText("DIVX")), t.subtype);
    EXPECT_TRUE(t.bTemporalCompression);
    const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(t);
    ASSERT_NE(nullptr, vih);
    EXPECT_EQ(320, vih->bmiHeader.biWidth);
    EXPECT_EQ(240, vih->bmiHeader.biHeight);
    // The same FOURCC as in the subtype. The two must agree, since a reader may go by either.
    EXPECT_EQ(FourccFromText("DIVX"), vih->bmiHeader.biCompression);
    EXPECT_EQ(400000, vih->AvgTimePerFrame);
    // The DataRate setting counts thousands of bits per second: its default of 1000 becomes 1000 *
    // 1000 = 1000000 here.
    EXPECT_EQ(1000000u, vih->dwBitRate);  // the default data rate
    ASSERT_EQ(S_OK, c.ConnectOutput());
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    EXPECT_TRUE(MediaTypesEqual(t, connected));
    // A second attempt is refused; it does not replace the connection that is already there.
    EXPECT_EQ(VFW_E_ALREADY_CONNECTED, c.ConnectOutput());
}

TEST(Compressor, DvOutputIsFixedSizeFrames)
{
    Chain c("dvvideo", MakeVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000));
    ASSERT_EQ(S_OK, c.ConnectInput());
    auto types = Types(c.out.Get());
    ASSERT_EQ(1u, types.size());
    EXPECT_EQ(FourccSubtype(FourccFromText("dvsd")), types[0].subtype);
    EXPECT_TRUE(types[0].bFixedSizeSamples);
    // A 576-line DV frame is 12 sequences of 150 blocks of 80 bytes, and 12 * 150 * 80 = 144000
    // whatever the picture shows.
    EXPECT_EQ(144000u, types[0].lSampleSize);
}

TEST(Compressor, ConnectionsChangeOnlyWhileStopped)
{
    Chain c("mpeg4", MakeVideoType(MEDIASUBTYPE_RGB24, 160, 120, 400000));
    // A filter with nothing connected may still be paused, so the refusal that follows comes from
    // its state and not from a failed start.
    ASSERT_EQ(S_OK, c.compressor->Pause());
    EXPECT_EQ(VFW_E_NOT_STOPPED, c.ConnectInput());
    FILTER_STATE state;
    EXPECT_EQ(S_OK, c.compressor->GetState(0, &state));
    EXPECT_EQ(State_Paused, state);
    ASSERT_EQ(S_OK, c.compressor->Stop());
    EXPECT_EQ(S_OK, c.ConnectInput());
    EXPECT_EQ(S_OK, c.compressor->Pause());
    // The test ends with the filter paused and its input connected. Chain's destructor stops it
    // before disconnecting, so the refusal here does not leave the connection behind.
    EXPECT_EQ(VFW_E_NOT_STOPPED, c.in->Disconnect());
}

// Holds no state of its own; the parameter is an encoder name as Entry knows it.
class VideoEncoding : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoEncoding, PicturesComeOutAsDecodablePacketsWithTheirTimes)
{
    const CompressorDescriptor& d = Entry(GetParam());
    if (!IsCompressorAvailable(d)) GTEST_SKIP() << "not in this FFmpeg";
    // The size must suit the encoder. 176x144 divides by four in both directions, as cinepak
    // needs; entries marked softwareFilter get 720x576, one of the two sizes the DV encoder takes.
    int w = d.softwareFilter ? 720 : 176, h = d.softwareFilter ? 576 : 144;
    const int frames = 8;
    Chain c(GetParam(), MakeVideoType(MEDIASUBTYPE_RGB24, w, h, 400000));
    ASSERT_EQ(S_OK, c.ConnectInput());
    ASSERT_EQ(S_OK, c.ConnectOutput());
    c.Run();
    // The sink is examined straight after this returns, with no wait, so the chain has to pass on
    // the last packet before DeliverEndOfStream comes back.
    PushPictures(c, w, h, frames);
    EXPECT_EQ(1, c.sink->Ends());
    // Fatal, because front() on an empty list below would be undefined.
    ASSERT_FALSE(c.sink->Samples().empty());
    // A decoder can start only at a key frame, so the first packet has to be marked as one.
    EXPECT_TRUE(c.sink->Samples().front().IsSyncPoint());
    std::vector<REFERENCE_TIME> starts;
    for (const auto& s : c.sink->Samples()) starts.push_back(s.Start());
    // Encoders that use B-frames write packets in decoding order, so start times may arrive out of
    // sequence. Sorting leaves just the question whether each picture's time came through once.
    std::sort(starts.begin(), starts.end());
    std::vector<REFERENCE_TIME> expected;
    // For eight pictures this is 0, 400000 and so on up to 2800000. A lost, doubled or shifted
    // time makes the lists differ.
    for (int i = 0; i < frames; ++i) expected.push_back(i * 400000LL);
    EXPECT_EQ(expected, starts);
    // Decoded from what the connection's type tells, as a reader of the written file would.
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    // The codec is looked up from the encoder because several encoders can share one: libxvid and
    // mpeg4 both write MPEG-4 video. The temporary parameters live until the call returns.
    DecodedFacts facts = DecodePackets(
        ParamsFromVideoType(avcodec_find_encoder_by_name(d.encoderName)->id, connected).get(), c.Packets());
    EXPECT_EQ(frames, facts.frames);
    EXPECT_EQ(w, facts.width);
    EXPECT_EQ(h, facts.height);
    // After the end, more data is refused.
    AVFramePtr pic = MakePicture(w, h, AV_PIX_FMT_BGR24, 0);
    // The sample is a valid one, so the answer is about the ended stream and not about the data.
    EXPECT_EQ(FlowResult::EndOfStream, c.source->m_pin.Deliver(MediaSample::FromFrame(pic.get(), 0, 1)));
}

// Each name must be in the catalogue, or Entry throws before the availability check can skip the
// test.
INSTANTIATE_TEST_SUITE_P(EveryVideoCompressor, VideoEncoding,
                         ::testing::Values("cinepak", "mpeg4", "libxvid", "msmpeg4v2", "msmpeg4", "mjpeg", "huffyuv",
                                           "ffv1", "libx264", "dvvideo"));

TEST(Compressor, StoppedOrFlushingInputRefusesSamples)
{
    Chain c("mpeg4", MakeVideoType(MEDIASUBTYPE_RGB24, 160, 120, 400000));
    AVFramePtr pic = MakePicture(160, 120, AV_PIX_FMT_BGR24, 0);
    MediaSample sample = MediaSample::FromFrame(pic.get(), 0, 400000);
    // Samples go straight to the compressor's input pin instead of through the source, so the
    // results are the pin's own answers.
    ComPtr<ISampleInput> input = c.in.As<ISampleInput>();
    ASSERT_TRUE(input);
    EXPECT_EQ(FlowResult::NotConnected, input->Receive(sample));
    ASSERT_EQ(S_OK, c.ConnectInput());
    ASSERT_EQ(S_OK, c.ConnectOutput());
    // Being connected is not enough: until the filter runs, the pin answers as it does during a
    // flush.
    EXPECT_EQ(FlowResult::Flushing, input->Receive(sample));  // stopped
    c.Run();
    input->BeginFlush();
    EXPECT_EQ(FlowResult::Flushing, input->Receive(sample));
    input->EndFlush();
    // The very sample refused three times before is taken now, which shows that the refusals
    // depended on the pin's state alone.
    EXPECT_EQ(FlowResult::Ok, input->Receive(sample));
}

TEST(Compressor, KeyFrameIntervalSettingReachesTheEncoder)
{
    // The tests here that change settings declare their TempDir before the first Bind, so it
    // outlives the filters they make.
    TempDir temp;
    for (int interval : {250, 4}) {
        ComPtr<IBaseFilter> probe = Bind("mpeg4");
        // The probe stores the values and the chain's own filter, made afterwards, has to pick
        // them up. The list is positional: data rate first, then key frame interval.
        ASSERT_EQ(S_OK, probe.As<ICompressorConfig>()->SetSettings({1000, interval}, TRUE));
        Chain c("mpeg4", MakeVideoType(MEDIASUBTYPE_RGB24, 160, 120, 400000));  // a new instance
        ASSERT_EQ(S_OK, c.ConnectInput());
        ASSERT_EQ(S_OK, c.ConnectOutput());
        c.Run();
        PushPictures(c, 160, 120, 12);
        // With an interval of 4, the twelve pictures have key frames at 0, 4 and 8, which makes
        // three. With 250 only the first picture is one.
        EXPECT_EQ(interval == 4 ? 3 : 1, KeyFrames(c)) << interval;
    }
}

TEST(Compressor, SettingsAreStoredUnderTheUsersKeyAndReadByNewInstances)
{
    TempDir temp;
    const CompressorDescriptor& d = Entry("mpeg4");
    // The filter pointer returned by Bind is gone after this line; the interface obtained from it
    // keeps the object alive.
    ComPtr<ICompressorConfig> first = Bind("mpeg4").As<ICompressorConfig>();
    std::vector<int32_t> values;
    ASSERT_EQ(S_OK, first->GetSettings(&values));
    EXPECT_EQ(d.DefaultSettings(), values);
    ASSERT_EQ(S_OK, first->SetSettings({640, 12}, TRUE));
    // The key is spelt out here instead of taken from CompressorSettingsKey, so a change to that
    // function that moves the stored values makes this check fail.
    EXPECT_EQ(640u,
              RegistryGetDword(HKEY_CURRENT_USER, "Software\\Morvane\\Compressors\\DivX MPEG-4 Codec", "DataRate"));
    EXPECT_EQ(12u, RegistryGetDword(HKEY_CURRENT_USER, "Software\\Morvane\\Compressors\\DivX MPEG-4 Codec",
                                    "KeyFrameInterval"));
    ASSERT_EQ(S_OK, Bind("mpeg4").As<ICompressorConfig>()->GetSettings(&values));
    EXPECT_EQ((std::vector<int32_t>{640, 12}), values);

    // Values that do not fit are refused, and nothing is written.
    EXPECT_EQ(E_INVALIDARG, first->SetSettings({10, 12}, TRUE));
    EXPECT_EQ(E_INVALIDARG, first->SetSettings({640}, TRUE));
    EXPECT_EQ(640u, RegistryGetDword(HKEY_CURRENT_USER, CompressorSettingsKey(d), "DataRate"));
    // Not persisted: this instance only.
    ASSERT_EQ(S_OK, first->SetSettings({700, 12}, FALSE));
    EXPECT_EQ(640u, RegistryGetDword(HKEY_CURRENT_USER, CompressorSettingsKey(d), "DataRate"));
    // A stored value out of range is ignored for the default.
    RegistrySetDword(HKEY_CURRENT_USER, CompressorSettingsKey(d), "DataRate", 999999);
    // Each stored value is judged by itself: 999999 falls back to the default 1000, while the
    // valid interval of 12 beside it is kept.
    EXPECT_EQ((std::vector<int32_t>{1000, 12}), LoadCompressorSettings(d));
}

TEST(Compressor, AudioCapabilitiesDescribeEachFormat)
{
    struct Case {
        const char* encoder;
        int index;
        DWORD rate;
        WORD channels;
        // Bytes per second, so a bit rate has to be divided by eight.
        DWORD avgBytes;
    };
    // Worked out: 128000 bits / 8 = 16000 for MP3 and 192000 / 8 = 24000 for AC-3. PCM is 44100 *
    // 2 channels * 2 bytes = 176400, A-law is one byte for each of 8000 samples, and GSM is 13000
    // / 8 = 1625.
    const Case cases[] = {
        {"libmp3lame", 0, 44100, 2, 16000},  // Stereo - 44 kHz - 128 kbps
        {"ac3", 0, 48000, 2, 24000},        {"pcm_s16le", 0, 44100, 2, 176400},
        {"pcm_alaw", 4, 8000, 1, 8000},     {"libgsm_ms", 0, 8000, 1, 1625},
    };
    for (const auto& c : cases) {
        if (!IsCompressorAvailable(Entry(c.encoder))) continue;
        ComPtr<IAMStreamConfig> config = PinOf(Bind(c.encoder).Get(), PINDIR_OUTPUT).As<IAMStreamConfig>();
        ASSERT_TRUE(config) << c.encoder;
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps;
        ASSERT_EQ(S_OK, config->GetStreamCaps(c.index, &mt, reinterpret_cast<BYTE*>(&caps))) << c.encoder;
        // Points into the type fetched above, which is why that type is deleted only after the
        // last check.
        const WAVEFORMATEX* wfx = MediaTypeWaveFormat(*mt);
        ASSERT_NE(nullptr, wfx);
        EXPECT_EQ(Entry(c.encoder).formatTag, wfx->wFormatTag);
        // Audio subtypes are built like the video ones, with the wave format tag in the place of
        // the FOURCC.
        EXPECT_EQ(FourccSubtype(wfx->wFormatTag), mt->subtype);
        EXPECT_EQ(c.rate, wfx->nSamplesPerSec) << c.encoder;
        EXPECT_EQ(c.channels, wfx->nChannels) << c.encoder;
        EXPECT_EQ(c.avgBytes, wfx->nAvgBytesPerSec) << c.encoder;
        EXPECT_EQ(MEDIATYPE_Audio, caps.guid);
        // Minimum and maximum are the same in rate and in channels: a capability stands for one
        // exact format, not for a range to choose from.
        EXPECT_EQ(c.rate, caps.MinimumSampleFrequency);
        EXPECT_EQ(c.rate, caps.MaximumSampleFrequency);
        EXPECT_EQ(c.channels, caps.MinimumChannels);
        EXPECT_EQ(c.channels, caps.MaximumChannels);
        DeleteMediaType(mt);
    }
}

TEST(Compressor, EveryAudioCompressorListsDistinctReadableCapabilities)
{
    // This list holds only encoders that are present, so no availability check is needed in the
    // loop.
    for (const CompressorDescriptor* d : AvailableCompressors(CLSID_AudioCompressorCategory)) {
        ComPtr<IAMStreamConfig> config = PinOf(Bind(d->encoderName).Get(), PINDIR_OUTPUT).As<IAMStreamConfig>();
        ASSERT_TRUE(config) << d->friendlyName;
        int count = 0, size = 0;
        ASSERT_EQ(S_OK, config->GetNumberOfCapabilities(&count, &size));
        EXPECT_GT(count, 0);
        EXPECT_EQ(int(sizeof(AUDIO_STREAM_CONFIG_CAPS)), size);
        // Rate, channels and bytes per second of the formats met so far. Two capabilities alike in
        // all three would look the same to a user choosing one.
        std::vector<std::tuple<DWORD, WORD, DWORD>> seen;
        for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE mt = Cap(config.Get(), i);
            const WAVEFORMATEX& w = Wave(mt);
            EXPECT_EQ(d->formatTag, w.wFormatTag);
            EXPECT_GT(w.nAvgBytesPerSec, 0u);
            auto key = std::make_tuple(w.nSamplesPerSec, w.nChannels, w.nAvgBytesPerSec);
            EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), key)) << d->friendlyName << " " << i;
            seen.push_back(key);
        }
        // A marker that is never dereferenced. It is neither null nor a real address, so the last
        // check can tell that the failed calls left the output pointer untouched.
        AM_MEDIA_TYPE* mt = reinterpret_cast<AM_MEDIA_TYPE*>(0x1);
        // Valid indexes run from 0 to count - 1, so count is the first one past the end and -1 the
        // first one before the start.
        EXPECT_EQ(E_INVALIDARG, config->GetStreamCaps(count, &mt, nullptr));
        EXPECT_EQ(E_INVALIDARG, config->GetStreamCaps(-1, &mt, nullptr));
        EXPECT_EQ(reinterpret_cast<AM_MEDIA_TYPE*>(0x1), mt);
    }
    // A video compressor's output pin does not have the interface at all, so asking for it gives
    // an empty pointer.
    EXPECT_FALSE(PinOf(Bind("mpeg4").Get(), PINDIR_OUTPUT).As<IAMStreamConfig>());
}

TEST(Compressor, StreamConfigIsTheOutputPinsOwnFace)
{
    ComPtr<IBaseFilter> filter = Bind("pcm_s16le");
    ComPtr<IPin> out = PinOf(filter.Get(), PINDIR_OUTPUT);
    ComPtr<IAMStreamConfig> config = out.As<IAMStreamConfig>();
    ASSERT_TRUE(config);
    // The same object: back to the pin, and one identity.
    EXPECT_EQ(out.Get(), config.As<IPin>().Get());
    // COM's identity rule: asking any interface of an object for IUnknown must give the same
    // pointer.
    EXPECT_EQ(out.As<IUnknown>().Get(), config.As<IUnknown>().Get());
    // One count, the filter's: a reference taken through the configuration is the filter's too.
    ULONG throughConfig = config->AddRef();
    ULONG throughFilter = filter->AddRef();
    // If the first AddRef returns n, the second returns n + 1, and the Release through the
    // configuration brings it back to n. With separate counts the numbers would have no such
    // relation.
    EXPECT_EQ(throughConfig + 1, throughFilter);
    EXPECT_EQ(throughFilter - 1, config->Release());
    // Balances the AddRef made through the filter; with one release missing the object would never
    // go away.
    filter->Release();
    // Holding only the configuration keeps filter and pin usable.
    out = nullptr;
    filter = nullptr;
    int count = 0, size = 0;
    EXPECT_EQ(S_OK, config->GetNumberOfCapabilities(&count, &size));
    EXPECT_GT(count, 0);
}

TEST(Compressor, SetFormatSelectsWhatTheEncoderWrites)
{
    Chain c("libmp3lame", MakePcmType(44100, 2));
    ComPtr<IAMStreamConfig> config = c.out.As<IAMStreamConfig>();
    int count = 0, size = 0;
    ASSERT_EQ(S_OK, config->GetNumberOfCapabilities(&count, &size));
    int mono = -1;
    // Ends with the last mono format in the list. Its rate is not fixed here, so the checks on the
    // decoded sound compare with the chosen type instead of a constant.
    for (int i = 0; i < count; ++i)
        if (Wave(Cap(config.Get(), i)).nChannels == 1) mono = i;
    ASSERT_GE(mono, 0);
    AM_MEDIA_TYPE wanted = Cap(config.Get(), mono);
    AM_MEDIA_TYPE pcm = MakePcmType(44100, 2);
    // PCM is what goes into this encoder, not what it writes, so it cannot be chosen for the
    // output.
    EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, config->SetFormat(&pcm));
    ASSERT_EQ(S_OK, config->SetFormat(&wanted));
    AM_MEDIA_TYPE* current = nullptr;
    ASSERT_EQ(S_OK, config->GetFormat(&current));
    EXPECT_TRUE(MediaTypesEqual(wanted, *current));
    DeleteMediaType(current);

    ASSERT_EQ(S_OK, c.ConnectInput());
    ASSERT_EQ(S_OK, c.ConnectOutput());
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    EXPECT_TRUE(MediaTypesEqual(wanted, connected));

    c.Run();
    // 4410 samples at 44100 Hz last 100 ms, which is 1000000 units of 100 ns. Ten such chunks make
    // one second.
    const int rate = 44100, chunk = 4410;
    for (int i = 0; i < 10; ++i) {
        AVFramePtr tone = MakeTone(rate, 2, chunk, int64_t(i) * chunk);
        ASSERT_EQ(FlowResult::Ok,
                  c.source->m_pin.Deliver(MediaSample::FromFrame(tone.get(), i * 1000000LL, (i + 1) * 1000000LL)));
    }
    ASSERT_EQ(FlowResult::Ok, c.source->m_pin.DeliverEndOfStream());
    // The codec id is enough here because MP3 frames carry their rate and channel count in their
    // own headers.
    DecodedFacts facts = DecodePackets(AV_CODEC_ID_MP3, c.Packets());
    EXPECT_EQ(int(Wave(wanted).nSamplesPerSec), facts.sampleRate);
    // Stereo went in, so the compressor has to mix the channels down before it encodes.
    EXPECT_EQ(1, facts.channels);
    // One second in; what comes out is one second at the new rate, give or take the codec's
    // padding.
    EXPECT_NEAR(double(facts.samples) / facts.sampleRate, 1.0, 0.15);
}

TEST(Compressor, SetFormatOnAConnectedPinRemakesTheConnection)
{
    Chain c("pcm_s16le", MakePcmType(44100, 2));
    ComPtr<IAMStreamConfig> config = c.out.As<IAMStreamConfig>();
    ASSERT_EQ(S_OK, c.ConnectInput());
    ASSERT_EQ(S_OK, c.ConnectOutput());
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    EXPECT_TRUE(MediaTypesEqual(Cap(config.Get(), 0), connected));  // no choice made: capability 0
    // Index 5 has to exist and to differ from capability 0, or the change below would show
    // nothing.
    AM_MEDIA_TYPE last = Cap(config.Get(), 5);
    // The connection is remade within this call: the sink reports the new type right afterwards,
    // with no reconnecting by the test.
    ASSERT_EQ(S_OK, config->SetFormat(&last));
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    EXPECT_TRUE(MediaTypesEqual(last, connected));
    ComPtr<IPin> peer;
    ASSERT_EQ(S_OK, c.out->ConnectedTo(peer.ReleaseAndGetAddressOf()));
    EXPECT_EQ(static_cast<IPin*>(&c.sink->m_pin), peer.Get());

    // A sink that refuses the new format keeps the old connection.
    c.sink->m_pin.accept = [&](const AM_MEDIA_TYPE& mt) { return MediaTypesEqual(mt, last); };
    AM_MEDIA_TYPE first = Cap(config.Get(), 0);
    // The sink now takes nothing but the type held in last, so the new type fails and the old one
    // can still be put back.
    EXPECT_EQ(VFW_E_TYPE_NOT_ACCEPTED, config->SetFormat(&first));
    ASSERT_EQ(S_OK, c.sink->m_pin.ConnectionMediaType(&connected));
    EXPECT_TRUE(MediaTypesEqual(last, connected));

    c.Run();
    // While stopped, this same call failed because of the sink. Now the answer is about the state,
    // so that is checked before the sink is asked.
    EXPECT_EQ(VFW_E_NOT_STOPPED, config->SetFormat(&first));
}

TEST(Compressor, PropertyPagesListTheAboutPageFirst)
{
    CAUUID pages;
    ASSERT_EQ(S_OK, Bind("libmp3lame").As<ISpecifyPropertyPages>()->GetPages(&pages));
    EXPECT_EQ(2u, pages.cElems);
    EXPECT_EQ((std::vector<GUID>{CLSID_CompressorAboutPage, CLSID_CompressorConfigPage}), pages.pElems);
    // The same structure is filled again, so the single entry expected below also shows that the
    // earlier two were replaced.
    ASSERT_EQ(S_OK, Bind("dvvideo").As<ISpecifyPropertyPages>()->GetPages(&pages));
    EXPECT_EQ((std::vector<GUID>{CLSID_CompressorAboutPage}), pages.pElems);
}

TEST(Compressor, ConfigurationPageEditsAndStoresTheDeclaredSettings)
{
    TempDir temp;
    ComPtr<IBaseFilter> filter = Bind("libmp3lame");
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CompressorConfigPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                     page.ReleaseAndGetVoidAddressOf()));
    IUnknown* objects[] = {filter.Get()};
    ASSERT_EQ(S_OK, page->SetObjects(1, objects));
    ComPtr<IPropertyPageContent> content = page.As<IPropertyPageContent>();
    LONG count = 0;
    ASSERT_EQ(S_OK, content->GetSettingCount(&count));
    ASSERT_EQ(1, count);
    PROPERTY_SETTING_INFO info;
    ASSERT_EQ(S_OK, content->GetSettingInfo(0, &info));
    EXPECT_EQ("Quality", info.name.ToUtf8());
    EXPECT_EQ(PageSettingKind::Range, info.kind);
    EXPECT_EQ(0, info.minimum);
    EXPECT_EQ(9, info.maximum);
    EXPECT_EQ(E_INVALIDARG, content->GetSettingInfo(1, &info));
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    // One above the maximum of 9. A refused value must leave the page clean, or Apply would be
    // offered with nothing to store.
    EXPECT_EQ(E_INVALIDARG, content->SetValue(0, 10));
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    ASSERT_EQ(S_OK, content->SetValue(0, 7));
    EXPECT_EQ(S_OK, page->IsPageDirty());
    // Not applied yet: the filter and the registry still have the old value.
    std::vector<int32_t> values;
    filter.As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ(std::vector<int32_t>{3}, values);
    // Passes the edited value to the filter and stores it, so a filter made afterwards starts with
    // 7.
    ASSERT_EQ(S_OK, page->Apply());
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    Bind("libmp3lame").As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ(std::vector<int32_t>{7}, values);
    PROPPAGEINFO pageInfo;
    ASSERT_EQ(S_OK, page->GetPageInfo(&pageInfo));
    EXPECT_EQ("Settings", pageInfo.pszTitle.ToUtf8());
    // Zero objects tells the page to let go of the filter it was given.
    EXPECT_EQ(S_OK, page->SetObjects(0, nullptr));

    // A page handed something that is no compressor refuses it.
    auto sink = Make<CollectSink>();
    // The cast names one base class, so that the step from there to IUnknown has a single path.
    IUnknown* wrong[] = {static_cast<IBaseFilter*>(sink.Get())};
    EXPECT_EQ(E_NOINTERFACE, page->SetObjects(1, wrong));
}

TEST(Compressor, ChoiceSettingsListTheirChoices)
{
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CompressorConfigPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                     page.ReleaseAndGetVoidAddressOf()));
    ComPtr<IBaseFilter> filter = Bind("huffyuv");
    IUnknown* objects[] = {filter.Get()};
    ASSERT_EQ(S_OK, page->SetObjects(1, objects));
    PROPERTY_SETTING_INFO info;
    ASSERT_EQ(S_OK, page.As<IPropertyPageContent>()->GetSettingInfo(0, &info));
    EXPECT_EQ(PageSettingKind::Choice, info.kind);
    ASSERT_EQ(2u, info.choices.size());
    EXPECT_EQ("Left", info.choices[0].ToUtf8());
    // The value of a choice setting is an index into the list, so with two choices the largest is
    // 1.
    EXPECT_EQ(1, info.maximum);
}

TEST(Compressor, AboutPageSaysWhatTheEncoderIs)
{
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CompressorAboutPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                     page.ReleaseAndGetVoidAddressOf()));
    ComPtr<IBaseFilter> filter = Bind("libmp3lame");
    IUnknown* objects[] = {filter.Get()};
    ASSERT_EQ(S_OK, page->SetObjects(1, objects));
    ComPtr<IPropertyPageContent> content = page.As<IPropertyPageContent>();
    // Starts at -1 so that the expected 0 can only have been written by the call.
    LONG count = -1;
    ASSERT_EQ(S_OK, content->GetSettingCount(&count));
    EXPECT_EQ(0, count);
    BSTR text;
    ASSERT_EQ(S_OK, content->GetText(&text));
    std::string s = text.ToUtf8();
    EXPECT_NE(std::string::npos, s.find("MPEG Layer-3"));
    EXPECT_NE(std::string::npos, s.find("libmp3lame"));
    EXPECT_NE(std::string::npos, s.find("libavcodec"));
    // Taken from the linked library when the test runs, so the page has to name the licence of the
    // FFmpeg actually in use.
    EXPECT_NE(std::string::npos, s.find(avcodec_license()));
    EXPECT_EQ(S_OK, page->Apply());
}

namespace {
// What the frame handler was last asked to show. It sits in a global because a handler is a plain
// function with no argument for the test's own data.
struct FrameCall {
    int calls = 0;
    std::u16string caption;
    std::vector<CLSID> pages;
    // A counted reference to the compressor on show. Tests clear it after use, as the global would
    // otherwise keep that filter alive after the test has ended.
    ComPtr<ICompressorConfig> object;
};
FrameCall g_frame;

// What the window layer does: make the pages, show them; here, set the first setting one
// above its minimum and press OK.
HRESULT RecordingFrame(HWND, UINT, UINT, LPCOLESTR caption, ULONG objectCount, IUnknown** objects, ULONG pageCount,
                       const CLSID* pages, LCID)
{
    ++g_frame.calls;
    g_frame.caption = caption;
    // Copied, because the array belongs to the caller and need not last beyond the call.
    g_frame.pages.assign(pages, pages + pageCount);
    if (objectCount == 1)
        objects[0]->QueryInterface(IID_ICompressorConfig, g_frame.object.ReleaseAndGetVoidAddressOf());
    for (ULONG i = 0; i < pageCount; ++i) {
        ComPtr<IPropertyPage> page;
        HRESULT hr = CoCreateInstance(pages[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                      page.ReleaseAndGetVoidAddressOf());
        if (FAILED(hr)) return hr;
        page->SetObjects(objectCount, objects);
        LONG count = 0;
        ComPtr<IPropertyPageContent> content = page.As<IPropertyPageContent>();
        content->GetSettingCount(&count);
        PROPERTY_SETTING_INFO info;
        // A page without settings, such as the About page, is left alone. For mpeg4 the data rate
        // becomes 64 + 1 = 65, for libmp3lame the quality 0 + 1 = 1.
        if (count > 0 && SUCCEEDED(content->GetSettingInfo(0, &info))) content->SetValue(0, info.minimum + 1);
        page->Apply();
        // Done before the page is released, so it gives up the filter as a closing property sheet
        // would have it do.
        page->SetObjects(0, nullptr);
    }
    return S_OK;
}

// Installs a handler and puts the former one back on leaving the scope, also when a failed
// assertion returns from the test early.
struct FrameHandlerScope {
    explicit FrameHandlerScope(PropertyFrameHandler h) { m_previous = SetPropertyFrameHandler(h); }
    ~FrameHandlerScope() { SetPropertyFrameHandler(m_previous); }
    PropertyFrameHandler m_previous;
};
}  // namespace

TEST(Compressor, WithoutAWindowLayerAFrameShowsNothingAndSaysSo)
{
    // A null handler stands for a program with no window layer; with it, showing a frame has to
    // fail instead of pretending.
    FrameHandlerScope none(nullptr);
    ComPtr<IBaseFilter> filter = Bind("mpeg4");
    IUnknown* objects[] = {filter.Get()};
    CLSID page = CLSID_CompressorAboutPage;
    EXPECT_EQ(E_NO_PROPERTY_FRAME, OleCreatePropertyFrame(nullptr, 0, 0, u"DivX", 1, objects, 1, &page, 0, 0, nullptr));
    // Zero pages is an invalid request even with no handler installed, so the arguments are
    // checked before the handler is looked for.
    EXPECT_EQ(E_INVALIDARG, OleCreatePropertyFrame(nullptr, 0, 0, u"DivX", 1, objects, 0, &page, 0, 0, nullptr));
    EXPECT_EQ(E_NO_PROPERTY_FRAME, filter.As<IAMVfwCompressDialogs>()->ShowDialog(VfwCompressDialog_Config, nullptr));
}

TEST(Compressor, CompressManagerDialogsAnswerQueriesAndShowThePages)
{
    TempDir temp;
    FrameHandlerScope recording(&RecordingFrame);
    g_frame = FrameCall();
    ComPtr<IAMVfwCompressDialogs> divx = Bind("mpeg4").As<IAMVfwCompressDialogs>();
    ASSERT_TRUE(divx);
    EXPECT_EQ(S_OK, divx->ShowDialog(VfwCompressDialog_QueryConfig, nullptr));
    EXPECT_EQ(S_OK, divx->ShowDialog(VfwCompressDialog_QueryAbout, nullptr));
    // The two query codes only ask whether a dialogue exists, so neither may open a frame.
    EXPECT_EQ(0, g_frame.calls);
    EXPECT_EQ(S_OK, divx->ShowDialog(VfwCompressDialog_About, nullptr));
    EXPECT_EQ(std::vector<CLSID>{CLSID_CompressorAboutPage}, g_frame.pages);
    EXPECT_EQ(std::u16string(u"DivX MPEG-4 Codec"), g_frame.caption);
    EXPECT_EQ(S_OK, divx->ShowDialog(VfwCompressDialog_Config, nullptr));
    EXPECT_EQ(std::vector<CLSID>{CLSID_CompressorConfigPage}, g_frame.pages);
    EXPECT_EQ(2, g_frame.calls);
    g_frame.object = nullptr;
    // The frame's OK stored the page's value for later instances.
    std::vector<int32_t> values;
    Bind("mpeg4").As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ(65, values[0]);  // the data rate the frame chose
    // The dialogue codes are single bits, and 3 would be Config and About together, which is no
    // request of its own.
    EXPECT_EQ(E_INVALIDARG, divx->ShowDialog(3, nullptr));
    EXPECT_EQ(E_NOTIMPL, divx->SendDriverMessage(0, 0, 0));
}

TEST(Compressor, CompressManagerStateRoundTripsOnThisInstanceOnly)
{
    TempDir temp;
    ComPtr<IBaseFilter> a = Bind("mpeg4");
    ComPtr<IAMVfwCompressDialogs> dialogs = a.As<IAMVfwCompressDialogs>();
    ASSERT_EQ(S_OK, a.As<ICompressorConfig>()->SetSettings({2500, 30}, FALSE));
    int size = 0;
    // A null buffer asks for the size alone, which is then used to allocate the block.
    ASSERT_EQ(S_OK, dialogs->GetState(nullptr, &size));
    std::vector<uint8_t> state(size);
    int tooSmall = size - 1;
    EXPECT_EQ(E_INVALIDARG, dialogs->GetState(state.data(), &tooSmall));
    ASSERT_EQ(S_OK, dialogs->GetState(state.data(), &size));

    ComPtr<IBaseFilter> b = Bind("mpeg4");
    ASSERT_EQ(S_OK, b.As<IAMVfwCompressDialogs>()->SetState(state.data(), size));
    std::vector<int32_t> values;
    b.As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ((std::vector<int32_t>{2500, 30}), values);
    // A fresh instance still has the defaults, so neither the unsaved settings of a nor the state
    // given to b reached the stored values.
    Bind("mpeg4").As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ(Entry("mpeg4").DefaultSettings(), values);

    // Blocks of another compressor or of nothing are refused.
    ComPtr<IAMVfwCompressDialogs> mjpeg = Bind("mjpeg").As<IAMVfwCompressDialogs>();
    // The block is valid and of full length, so mjpeg has to recognise from its content that it
    // belongs to another compressor.
    EXPECT_EQ(E_INVALIDARG, mjpeg->SetState(state.data(), size));
    // Of the right length, so it is refused for what it holds; the last check cuts a good block to
    // four bytes and is refused for its length.
    std::vector<uint8_t> junk(size, 0xAB);
    EXPECT_EQ(E_INVALIDARG, dialogs->SetState(junk.data(), size));
    EXPECT_EQ(E_INVALIDARG, dialogs->SetState(state.data(), 4));
}

TEST(Compressor, PropertyPageFrameForAllPagesStoresWhatTheUserChose)
{
    TempDir temp;
    FrameHandlerScope recording(&RecordingFrame);
    g_frame = FrameCall();
    ComPtr<IBaseFilter> filter = Bind("libmp3lame");
    CAUUID pages;
    ASSERT_EQ(S_OK, filter.As<ISpecifyPropertyPages>()->GetPages(&pages));
    FILTER_INFO info;
    filter->QueryFilterInfo(&info);
    IUnknown* objects[] = {filter.Get()};
    EXPECT_EQ(S_OK, OleCreatePropertyFrame(nullptr, 0, 0, info.achName, 1, objects, pages.cElems, pages.pElems.data(),
                                           0, 0, nullptr));
    // The frame must receive the pages in the filter's own order, About first.
    EXPECT_EQ(pages.pElems, g_frame.pages);
    g_frame.object = nullptr;
    std::vector<int32_t> values;
    Bind("libmp3lame").As<ICompressorConfig>()->GetSettings(&values);
    EXPECT_EQ(std::vector<int32_t>{1}, values);
}

TEST(Compressor, ObjectsLiveExactlyAsLongAsTheirReferences)
{
    // A baseline is taken because other code in the process may already hold locks; the checks
    // below look at differences only.
    const long before = MediaModule().LockCount();
    {
        ComPtr<IPin> in;
        {
            ComPtr<IBaseFilter> filter = Bind("mpeg4");
            EXPECT_EQ(before + 1, MediaModule().LockCount());
            in = PinOf(filter.Get(), PINDIR_INPUT);
        }
        // The pin keeps its filter.
        EXPECT_EQ(before + 1, MediaModule().LockCount());
        PIN_INFO info;
        ASSERT_EQ(S_OK, in->QueryPinInfo(&info));
        EXPECT_EQ(std::u16string(u"XForm In"), std::u16string(info.achName));
        EXPECT_EQ(PINDIR_INPUT, info.dir);
        // QueryPinInfo hands out a counted reference to the filter. Without this release the lock
        // count would not return to the baseline.
        info.pFilter->Release();
        ComPtr<IEnumMediaTypes> types;
        ASSERT_EQ(S_OK, in->EnumMediaTypes(types.ReleaseAndGetAddressOf()));
        // The enumerator is an object with a lock of its own, on top of the one for the filter;
        // the pin adds none.
        EXPECT_EQ(before + 2, MediaModule().LockCount());
    }
    EXPECT_EQ(before, MediaModule().LockCount());
    {
        Chain c("libmp3lame", MakePcmType(44100, 2));
        ASSERT_EQ(S_OK, c.ConnectInput());
        ASSERT_EQ(S_OK, c.ConnectOutput());
        c.Run();
        // Declared after the chain, so it is released first and the chain's destructor still finds
        // its filters whole.
        ComPtr<IAMStreamConfig> config = c.out.As<IAMStreamConfig>();
    }
    // Disconnected and released: nothing is left.
    EXPECT_EQ(before, MediaModule().LockCount());
}

TEST(Compressor, PacketsKeepTheTimesOfAStreamThatStartsLate)
{
    // UNITS is one second, so the stream starts at 100000000, ten seconds in. An encoder that
    // counted its times from zero would be caught.
    const REFERENCE_TIME start = 10 * UNITS;
    {
        Chain c("pcm_s16le", MakePcmType(44100, 2));
        ASSERT_EQ(S_OK, c.ConnectInput());
        ASSERT_EQ(S_OK, c.ConnectOutput());
        c.Run();
        for (int i = 0; i < 3; ++i) {
            AVFramePtr tone = MakeTone(44100, 2, 4410, int64_t(i) * 4410);
            ASSERT_EQ(FlowResult::Ok, c.source->m_pin.Deliver(MediaSample::FromFrame(tone.get(), start + i * 1000000LL,
                                                                                     start + (i + 1) * 1000000LL)));
        }
        ASSERT_EQ(FlowResult::Ok, c.source->m_pin.DeliverEndOfStream());
        ASSERT_FALSE(c.sink->Samples().empty());
        EXPECT_EQ(start, c.sink->Samples().front().Start());
        // Three chunks of 1000000 end at start + 3000000. The tolerance of 1000 units is 0.1 ms,
        // room for rounding between samples and time units.
        EXPECT_NEAR(double(start + 3000000), double(c.sink->Samples().back().Stop()), 1000.0);
    }
    {
        Chain c("mpeg4", MakeVideoType(MEDIASUBTYPE_RGB24, 64, 48, 400000));
        ASSERT_EQ(S_OK, c.ConnectInput());
        ASSERT_EQ(S_OK, c.ConnectOutput());
        c.Run();
        AVFramePtr pic = MakePicture(64, 48, AV_PIX_FMT_BGR24, 0);
        ASSERT_EQ(FlowResult::Ok, c.source->m_pin.Deliver(MediaSample::FromFrame(pic.get(), start, start + 400000)));
        ASSERT_EQ(FlowResult::Ok, c.source->m_pin.DeliverEndOfStream());
        // Fatal, since the next lines index the first sample. One picture must give one packet,
        // whose start and stop are those of the picture.
        ASSERT_EQ(1u, c.sink->Samples().size());
        EXPECT_EQ(start, c.sink->Samples()[0].Start());
        EXPECT_EQ(start + 400000, c.sink->Samples()[0].Stop());
    }
}
