// The media detector as the AVI encoder's probe drives it: created by class id, a file set,
// then per stream its type, and for video its rate, length and picture size.
#include <gtest/gtest.h>

#include "com/factory.h"
#include "media/source/mediadet.h"
#include "media_test_util.h"

namespace {

// What one pass over a file found. The result starts as a failure, so a probe that never got as
// far as opening the file cannot pass for a success, and the zeros are what a file without video
// is expected to keep.
struct Probe {
    HRESULT open = E_FAIL;
    bool hasVideo = false;
    bool hasAudio = false;
    double frameRate = 0;
    double videoLength = 0;
    LONG width = 0;
    LONG height = 0;
};

// Drives the detector in the order it needs: file name, stream count, then for each index the
// selection before any question about that stream. The checks are the non-fatal EXPECT kind
// because the fatal ones cannot be used in a function that returns a value.
Probe ProbeFile(const std::string& path)
{
    Probe p;
    ComPtr<IMediaDet> det;
    EXPECT_EQ(S_OK,
              CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_ALL, IID_IMediaDet, det.ReleaseAndGetVoidAddressOf()));
    if (!det) return p;
    p.open = det->put_Filename(BSTR(U16(path)));
    if (FAILED(p.open)) return p;
    LONG streams = 0;
    EXPECT_EQ(S_OK, det->get_OutputStreams(&streams));
    for (LONG i = 0; i < streams; ++i) {
        EXPECT_EQ(S_OK, det->put_CurrentStream(i));
        GUID type;
        EXPECT_EQ(S_OK, det->get_StreamType(&type));
        if (type == MEDIATYPE_Video) {
            p.hasVideo = true;
            EXPECT_EQ(S_OK, det->get_FrameRate(&p.frameRate));
            EXPECT_EQ(S_OK, det->get_StreamLength(&p.videoLength));
            AM_MEDIA_TYPE mt;
            EXPECT_EQ(S_OK, det->get_StreamMediaType(&mt));
            EXPECT_EQ(FORMAT_VideoInfo, mt.formattype);
            if (const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(mt)) {
                p.width = vih->bmiHeader.biWidth;
                p.height = vih->bmiHeader.biHeight;
            }
            // The media type was filled in for the caller, so its format block is released here,
            // after the last use of the header pointer into it.
            FreeMediaType(mt);
        } else if (type == MEDIATYPE_Audio) {
            p.hasAudio = true;
            // The odd starting value shows that a refused get_FrameRate leaves the caller's
            // variable untouched.
            double rate = -1;
            EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, det->get_FrameRate(&rate));
            EXPECT_EQ(-1, rate);
        }
    }
    return p;
}

}  // namespace

TEST(MediaDet, ReportsWhatTheProbeNeeds)
{
    struct Case {
        std::string path;
        bool video;
        bool audio;
        double fps;
        double length;
        LONG width;
        LONG height;
    };
    // Files without video expect zeros for rate, length and size, because ProbeFile fills those in
    // for video streams alone. An audio file's own length is therefore not tested here.
    const Case cases[] = {
        {FixturePath("wmv2-wmav2.wmv"), true, true, 25, 1.5, 160, 120},
        {FixturePath("wmv1-wmav1.wmv"), true, true, 15, 1.0, 160, 120},
        {FixturePath("msmpeg4.asf"), true, true, 25, 1.0, 176, 144},
        {FixturePath("video-only.wmv"), true, false, 30, 1.0, 320, 240},
        {FixturePath("audio-only.wma"), false, true, 0, 0, 0, 0},
        {FixturePath("odd-size.asf"), true, false, 10, 1.0, 175, 99},
        {FixturePath("slideshow-1fps.wmv"), true, false, 1, 3.0, 160, 120},
        {SharedMediaPath("slideshow-1fps.wmv"), true, true, 1, 20.0, 352, 288},
        {SharedMediaPath("audio-only.wma"), false, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Probe p = ProbeFile(c.path);
        ASSERT_EQ(S_OK, p.open);
        EXPECT_EQ(c.video, p.hasVideo);
        EXPECT_EQ(c.audio, p.hasAudio);
        // The tolerance is 5 percent of the rate, so 25 allows about 1.25 either way. The small
        // constant keeps a margin when the expected rate is 0.
        EXPECT_NEAR(c.fps, p.frameRate, c.fps * 0.05 + 0.001);
        EXPECT_NEAR(c.length, p.videoLength, 0.2);
        EXPECT_EQ(c.width, p.width);
        EXPECT_EQ(c.height, p.height);
    }
}

// A detector with no file answers the stream count with 0 and success, while questions about a
// stream fail with E_INVALIDARG. A failed put_Filename has to bring it back to that state.
TEST(MediaDet, FilesThatCannotBeOpenedLeaveNoFile)
{
    ComPtr<IMediaDet> det;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_ALL, IID_IMediaDet, det.ReleaseAndGetVoidAddressOf()));
    LONG streams = -1;
    EXPECT_EQ(S_OK, det->get_OutputStreams(&streams));
    EXPECT_EQ(0, streams);
    GUID type;
    EXPECT_EQ(E_INVALIDARG, det->get_StreamType(&type));
    ASSERT_EQ(S_OK, det->put_Filename(BSTR(U16(FixturePath("wmv2-wmav2.wmv")))));
    EXPECT_EQ(S_OK, det->get_OutputStreams(&streams));
    EXPECT_EQ(2, streams);
    // Valid indexes run from 0 to 1 for two streams. Both refused selections must leave the
    // current stream at 0.
    EXPECT_EQ(E_INVALIDARG, det->put_CurrentStream(2));
    EXPECT_EQ(E_INVALIDARG, det->put_CurrentStream(-1));
    LONG current = -1;
    EXPECT_EQ(S_OK, det->get_CurrentStream(&current));
    EXPECT_EQ(0, current);
    // The first bad name follows a clip that opened, so it shows that the old file is dropped and
    // not kept. The others show that repeated failures leave the detector just as empty.
    for (const char* bad : {"no-such-file.wmv", "text.asf", "truncated.wmv", "empty.wmv", "folder.wmv"}) {
        EXPECT_TRUE(FAILED(det->put_Filename(BSTR(U16(FixturePath(bad)))))) << bad;
        EXPECT_EQ(S_OK, det->get_OutputStreams(&streams));
        EXPECT_EQ(0, streams) << bad;
        BSTR name;
        // The name is gone together with the streams, so a caller cannot read back a file that is
        // no longer open.
        det->get_Filename(&name);
        EXPECT_TRUE(name.IsNull()) << bad;
    }
}

TEST(MediaDet, IsCreatableOnlyAsItself)
{
    ComPtr<IUnknown> unk;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_ALL, IID_IUnknown, unk.ReleaseAndGetVoidAddressOf()));
    ComPtr<IClassFactory> notThis;
    EXPECT_EQ(E_NOINTERFACE, unk->QueryInterface(IID_IClassFactory, notThis.ReleaseAndGetVoidAddressOf()));
    // AddRef returns the new count, so 2 means that unk held the single reference. The failed
    // QueryInterface before it must not have added one.
    EXPECT_EQ(2u, unk->AddRef());
    EXPECT_EQ(1u, unk->Release());
}
