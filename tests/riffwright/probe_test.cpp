// The media probe: on the generated fixtures and the real media through the media detector,
// and on a detector double where the order of calls or an odd answer matters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "common/media.h"
#include "engine/MediaProbe.h"
#include "media/source/mediadet.h"

namespace {

std::string Fixture(const char* name)
{
    return testkit::FixturePath(name);
}
std::string SharedMedia(const char* name)
{
    return testkit::SharedMediaPath(name);
}

// The result is expected to be S_OK for files that cannot be opened too; such a failure can be
// seen only in the facts returned.
SourceFacts Probe(const std::string& path)
{
    SourceFacts facts;
    facts.Width = 12345;  // the probe starts from its own initial values
    EXPECT_EQ(ProbeSource(BSTR::FromUtf8(path), &facts), S_OK);
    return facts;
}

struct ProbeCase {
    const char* name;
    bool shared;  // from the real media rather than the fixtures
    VARIANT_BOOL hasVideo, hasAudio;
    LONG width, height;
    double frameRate;  // 0: none
    double length;     // seconds, within 0.25
};

// GoogleTest finds this by argument lookup and prints the file name in failure messages; without
// it the struct would appear as raw bytes.
void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProbeFilesTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeFilesTest, ReportsTheStreamsAndTheVideoFacts)
{
    const ProbeCase& c = GetParam();
    SourceFacts f = Probe(c.shared ? SharedMedia(c.name) : Fixture(c.name));
    EXPECT_EQ(f.HasVideo, c.hasVideo);
    EXPECT_EQ(f.HasAudio, c.hasAudio);
    EXPECT_EQ(f.Width, c.width);
    EXPECT_EQ(f.Height, c.height);
    // The tolerance is 2% of the expected rate: 25 accepts 24.5 to 25.5, while 0 leaves no room
    // and must match exactly.
    EXPECT_NEAR(f.FrameRate, c.frameRate, c.frameRate * 0.02);
    // The tolerance is absolute here, so 1.5 s accepts 1.25 to 1.75.
    EXPECT_NEAR(f.VideoLength, c.length, 0.25);
}

constexpr VARIANT_BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;

// GoogleTest allows only letters, digits and underscores in these names, so "wmv2-wmav2.wmv"
// becomes "wmv2_wmav2_wmv". Names must stay unique within one instantiation, so two files there
// may not differ in punctuation alone. The cast is needed because isalnum is undefined for
// negative char values.
std::string CaseName(const ::testing::TestParamInfo<ProbeCase>& info)
{
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProbeFilesTest,
    ::testing::Values(ProbeCase{"wmv2-wmav2.wmv", false, T, T, 160, 120, 25, 1.5},
                      ProbeCase{"wmv1-wmav1.wmv", false, T, T, 160, 120, 15, 1.0},
                      ProbeCase{"msmpeg4.asf", false, T, T, 176, 144, 25, 1.0},
                      ProbeCase{"video-only.wmv", false, T, F, 320, 240, 30, 1.0},
                      // Audio only: the video facts stay 0.
                      ProbeCase{"audio-only.wma", false, F, T, 0, 0, 0, 0.0},
                      ProbeCase{"odd-size.asf", false, T, F, 175, 99, 10, 1.0},
                      // The container states no rate: the detector still gives one picture a second.
                      ProbeCase{"slideshow-1fps.wmv", false, T, F, 160, 120, 1, 3.0}),
    CaseName);

// Both file names also occur among the fixtures, but the shared flag sends them to the other
// folder, and the separate instantiation prefix keeps the test names apart.
INSTANTIATE_TEST_SUITE_P(SharedMedia, ProbeFilesTest,
                         ::testing::Values(ProbeCase{"slideshow-1fps.wmv", true, T, T, 352, 288, 1, 20.0},
                                           ProbeCase{"audio-only.wma", true, F, T, 0, 0, 0, 0.0}),
                         CaseName);

// A file that does not open leaves both stream flags true and every number 0. The flags alone
// therefore do not prove that a stream exists; a file that opens has them set from its streams.
TEST(ProbeTest, FilesTheDetectorCannotOpenKeepTheInitialValues)
{
    for (const std::string& path : {Fixture("missing.wmv"), Fixture("text.asf"), Fixture("truncated.wmv"),
                                    Fixture("empty.wmv"), Fixture("folder.wmv"), std::string()}) {
        SCOPED_TRACE(path);
        SourceFacts f = Probe(path);
        EXPECT_EQ(f.HasVideo, VARIANT_TRUE);
        EXPECT_EQ(f.HasAudio, VARIANT_TRUE);
        EXPECT_EQ(f.VideoLength, 0.0);
        EXPECT_EQ(f.FrameRate, 0.0);
        EXPECT_EQ(f.Width, 0);
        EXPECT_EQ(f.Height, 0);
    }
}

TEST(ProbeTest, NullRecordIsRefused)
{
    // The path names a good fixture, so the refusal can come only from the null record.
    EXPECT_EQ(ProbeSource(BSTR::FromUtf8(Fixture("wmv2-wmav2.wmv")), nullptr), E_POINTER);
}

// --- on a detector double -----------------------------------------------------------------

struct StreamAnswers {
    // A default value describes a fully readable video stream, 320x240 at 25 fps for 2 s. A test
    // changes only the answers it is about, and what it leaves alone must come back with these
    // numbers.
    GUID major = MEDIATYPE_Video;
    bool typeFails = false;
    bool currentFails = false;
    double rate = 25.0;
    bool rateFails = false;
    double length = 2.0;
    bool lengthFails = false;
    bool mediaTypeFails = false;
    // The format block: a VIDEOINFOHEADER with this size, or another layout.
    enum class Block { VideoInfo, Absent, Short, OtherFormat } block = Block::VideoInfo;
    LONG width = 320, height = 240;
};

// Answers the detector interface from a list of streams and logs calls in the order they arrive. A
// call is logged before it can fail, so refused calls show up too; get_CurrentStream and
// get_Filename leave no entry. The log belongs to the caller and must outlive the double, which
// keeps only a pointer to it.
class DetectorDouble : public ComObjectRoot, public IMediaDet {
public:
    DetectorDouble(std::vector<StreamAnswers> streams, bool openFails, std::vector<std::string>* calls)
        : m_streams(std::move(streams)), m_openFails(openFails), m_calls(calls)
    {
    }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IMediaDet) return static_cast<IMediaDet*>(this);
        return nullptr;
    }

    HRESULT get_OutputStreams(LONG* count) override
    {
        m_calls->push_back("get_OutputStreams");
        *count = static_cast<LONG>(m_streams.size());
        return S_OK;
    }
    HRESULT get_CurrentStream(LONG* index) override
    {
        *index = m_current;
        return S_OK;
    }
    // The index is not range checked, so it must lie between 0 and the stream count minus 1. A
    // refused selection leaves m_current as it was, and later questions are still answered for the
    // stream selected before.
    HRESULT put_CurrentStream(LONG index) override
    {
        m_calls->push_back("put_CurrentStream " + std::to_string(index));
        if (m_streams[size_t(index)].currentFails) return E_FAIL;
        m_current = index;
        return S_OK;
    }
    HRESULT get_StreamType(GUID* type) override
    {
        m_calls->push_back("get_StreamType");
        if (Current().typeFails) return E_FAIL;
        *type = Current().major;
        return S_OK;
    }
    HRESULT get_StreamLength(double* length) override
    {
        m_calls->push_back("get_StreamLength");
        if (Current().lengthFails) {
            *length = -7.0;  // what a failing call wrote must not be taken
            return E_FAIL;
        }
        *length = Current().length;
        return S_OK;
    }
    HRESULT get_Filename(BSTR* name) override { return E_NOTIMPL; }
    // No file is touched: the name goes only into the log, and whether it opens was decided at
    // construction.
    HRESULT put_Filename(BSTR name) override
    {
        m_calls->push_back("put_Filename " + name.ToUtf8());
        return m_openFails ? VFW_E_INVALID_FILE_FORMAT : S_OK;
    }
    HRESULT get_StreamMediaType(AM_MEDIA_TYPE* type) override
    {
        m_calls->push_back("get_StreamMediaType");
        const StreamAnswers& s = Current();
        if (s.mediaTypeFails) return E_FAIL;
        // The type is built with a harmless height of 16 and patched afterwards, so a height such
        // as -144 or INT32_MIN never passes through the helper that works out the format.
        AM_MEDIA_TYPE mt = MakeVideoType(MEDIASUBTYPE_RGB24, s.width, 16, 0);
        // The height is written into the block as it stands, whatever picture it would make.
        reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat.data())->bmiHeader.biHeight = s.height;
        switch (s.block) {
            case StreamAnswers::Block::VideoInfo:
                break;
            case StreamAnswers::Block::Absent:
                // The block is emptied while the call still succeeds, so a reader has to check the
                // block and not only the result.
                SetMediaTypeFormat(mt, nullptr, 0);
                break;
            case StreamAnswers::Block::Short: {
                // The bytes are copied out first because their source is the very block about to
                // be replaced. Forty bytes end before bmiHeader, which starts at offset 48 of a
                // VIDEOINFOHEADER, so no width or height is left to read.
                std::vector<uint8_t> head(mt.pbFormat.begin(), mt.pbFormat.begin() + 40);
                SetMediaTypeFormat(mt, head.data(), head.size());
                break;
            }
            case StreamAnswers::Block::OtherFormat:
                // Only the format type changes; the block keeps its full size and its numbers. A
                // reader that checked the size alone would still take 320x240 from it.
                mt.formattype = MakeGuid("{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");
                break;
        }
        *type = mt;
        return S_OK;
    }
    HRESULT get_FrameRate(double* rate) override
    {
        m_calls->push_back("get_FrameRate");
        // As with the length, a failing call writes a value no test expects, so using it without
        // checking the result would show as -3.
        if (Current().rateFails) {
            *rate = -3.0;
            return E_FAIL;
        }
        *rate = Current().rate;
        return S_OK;
    }

private:
    // Answers depend on the last successful put_CurrentStream, or on stream 0 before one. The list
    // must not be empty when a stream is questioned.
    const StreamAnswers& Current() const { return m_streams[size_t(m_current)]; }
    std::vector<StreamAnswers> m_streams;
    LONG m_current = 0;
    bool m_openFails;
    std::vector<std::string>* m_calls;
};

// Runs the probe overload that takes a detector, so no media is needed; the path is just text for
// the log. The stream list is moved into the double, while the log stays with the test.
SourceFacts ProbeDouble(std::vector<StreamAnswers> streams, std::vector<std::string>* calls, bool openFails = false)
{
    IMediaDet* raw = nullptr;
    ComObject<DetectorDouble>::CreateInstance(nullptr, IID_IMediaDet, reinterpret_cast<void**>(&raw),
                                              std::move(streams), openFails, calls);
    ComPtr<IMediaDet> detector;
    // Attach takes over the reference that creation returned without adding one. The count is
    // therefore 1, and AddRef giving 2 after the probe shows that nothing else holds the detector.
    detector.Attach(raw);
    SourceFacts facts;
    EXPECT_EQ(ProbeSource(detector.Get(), BSTR(u"/clips/a.wmv"), &facts), S_OK);
    EXPECT_EQ(detector->AddRef(), 2u);  // the probe kept no reference
    detector->Release();
    return facts;
}

TEST(ProbeTest, CallsTheDetectorInItsOrder)
{
    std::vector<std::string> calls;
    StreamAnswers audio;
    audio.major = MEDIATYPE_Audio;
    // Audio comes first so that the log shows both paths: an audio stream costs only the selection
    // and the type, while a video stream is asked three more questions while it is still selected.
    ProbeDouble({audio, StreamAnswers{}}, &calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"put_Filename /clips/a.wmv", "get_OutputStreams", "put_CurrentStream 0",
                                               "get_StreamType", "put_CurrentStream 1", "get_StreamType",
                                               "get_FrameRate", "get_StreamLength", "get_StreamMediaType"}));
}

TEST(ProbeTest, FileTheDetectorRefusesKeepsBothFlags)
{
    std::vector<std::string> calls;
    SourceFacts f = ProbeDouble({StreamAnswers{}}, &calls, true);
    // The log must hold exactly one entry: after a refused file name the probe may not even ask
    // for the stream count.
    EXPECT_EQ(calls, std::vector<std::string>{"put_Filename /clips/a.wmv"});
    EXPECT_EQ(f.HasVideo, VARIANT_TRUE);
    EXPECT_EQ(f.HasAudio, VARIANT_TRUE);
    EXPECT_EQ(f.VideoLength, 0.0);
}

// The two streams differ in all four facts, so any value left over from the first would be
// noticed. A negative height marks rows stored from the top down, and -144 is reported as 144.
// With no audio stream in an opened file, HasAudio goes from its initial true to false.
TEST(ProbeTest, TheLastVideoStreamWinsAndTopDownPicturesCountPositive)
{
    std::vector<std::string> calls;
    StreamAnswers first;
    first.width = 640;
    first.height = 480;
    first.rate = 30;
    first.length = 9;
    StreamAnswers topDown;
    topDown.width = 176;
    topDown.height = -144;
    topDown.rate = 12.5;
    topDown.length = 4;
    SourceFacts f = ProbeDouble({first, topDown}, &calls);
    EXPECT_EQ(f.Width, 176);
    EXPECT_EQ(f.Height, 144);
    EXPECT_EQ(f.FrameRate, 12.5);
    EXPECT_EQ(f.VideoLength, 4.0);
    EXPECT_EQ(f.HasAudio, VARIANT_FALSE);
}

TEST(ProbeTest, UnreadableAnswersLeaveTheirFieldsAsTheyWere)
{
    using Block = StreamAnswers::Block;
    // Each row spoils one answer and lists all four facts, which proves that a failure costs only
    // what depended on it. A failed rate, for example, gives 0 but keeps 2 s and 320x240. The
    // picture size is one unit: every unusable format leaves both width and height at 0.
    const struct {
        const char* name;
        StreamAnswers stream;
        double rate, length;
        LONG width, height;
    } cases[] = {
        {"frame rate fails",
         [] {
             StreamAnswers s;
             s.rateFails = true;
             return s;
         }(),
         0.0, 2.0, 320, 240},
        {"length fails",
         [] {
             StreamAnswers s;
             s.lengthFails = true;
             return s;
         }(),
         25.0, 0.0, 320, 240},
        {"rate reported as 0",
         [] {
             StreamAnswers s;
             s.rate = 0;
             return s;
         }(),
         0.0, 2.0, 320, 240},
        {"media type fails",
         [] {
             StreamAnswers s;
             s.mediaTypeFails = true;
             return s;
         }(),
         25.0, 2.0, 0, 0},
        {"format block absent",
         [] {
             StreamAnswers s;
             s.block = Block::Absent;
             return s;
         }(),
         25.0, 2.0, 0, 0},
        {"format block too short",
         [] {
             StreamAnswers s;
             s.block = Block::Short;
             return s;
         }(),
         25.0, 2.0, 0, 0},
        {"another layout",
         [] {
             StreamAnswers s;
             s.block = Block::OtherFormat;
             return s;
         }(),
         25.0, 2.0, 0, 0},
        {"no height has a positive counterpart",
         [] {
             StreamAnswers s;
             // Negating INT32_MIN overflows a 32-bit integer, so this height cannot be made
             // positive. The expected width is 0 as well, although 320 was readable.
             s.height = INT32_MIN;
             return s;
         }(),
         25.0, 2.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        SourceFacts f = ProbeDouble({c.stream}, &calls);
        // The stream still counts as video in every row, because that rests on its type and not on
        // the details.
        EXPECT_EQ(f.HasVideo, VARIANT_TRUE);
        EXPECT_EQ(f.FrameRate, c.rate);
        EXPECT_EQ(f.VideoLength, c.length);
        EXPECT_EQ(f.Width, c.width);
        EXPECT_EQ(f.Height, c.height);
    }
}

// One stream fails its type, one cannot be selected and one is neither video nor audio. The
// readable audio stream stands last, so HasAudio proves that the loop went on past all three.
// HasVideo turning false shows that the initial flags are dropped once a file opens.
TEST(ProbeTest, StreamsWhoseTypeCannotBeReadAreSkipped)
{
    std::vector<std::string> calls;
    StreamAnswers broken;
    broken.typeFails = true;
    StreamAnswers notCurrent;
    notCurrent.currentFails = true;
    StreamAnswers other;
    other.major = MEDIATYPE_Stream;
    StreamAnswers audio;
    audio.major = MEDIATYPE_Audio;
    SourceFacts f = ProbeDouble({broken, notCurrent, other, audio}, &calls);
    EXPECT_EQ(f.HasVideo, VARIANT_FALSE);
    EXPECT_EQ(f.HasAudio, VARIANT_TRUE);
    EXPECT_EQ(f.Width, 0);
    EXPECT_EQ(f.VideoLength, 0.0);
}

}  // namespace
