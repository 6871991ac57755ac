// The events of a conversion, in their orders, through IDispatch as a host sees them: a run to
// its end, a stop while it runs, the start failures a host can provoke, a graph that gives up
// while it runs; progress and duration while it runs and after; repeated conversions on one
// control; the chosen audio format.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "common/file_size_limit.h"
#include "component/interfaces.h"
#include "conversion_host.h"
#include "win/owned_files.h"

namespace conversion {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kSameFile = "The source file is the same as the target file. Cannot perform this conversion";
constexpr const char* kUnreadable =
    "The file could not be read. Please check that is is of a format that can be decompressed on this computer. Check "
    "that all neccesary codecs to decompress the file are available";
constexpr const char* kCompressors = "The selected compression filters could not used";

class ConversionEventsTest : public ConversionHost {
protected:
    void ExpectAllOnThisThread()
    {
        for (const Event& e : m_events) EXPECT_EQ(e.threadId, GetCurrentThreadId()) << e.name;
    }
    // Lets the queue run a little longer: nothing more may arrive.
    void PumpAWhile()
    {
        PumpMessagesUntil([] { return false; }, 200);
    }
    void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
};

TEST_F(ConversionEventsTest, RunToItsEndRaisesAboutToRunThenOneComplete)
{
    Job job{FixturePath("long-60s.wmv"), Out("out.avi")};
    job.end = 20.0;
    RunTrace trace = Convert(job);
    ASSERT_TRUE(trace.completed);
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
    ExpectAllOnThisThread();

    // Progress rises while the run lasts and never passes the range; Duration is the range.
    std::vector<double> seen;
    for (double p : trace.progress)
        if (p > 0.0) seen.push_back(p);
    ASSERT_FALSE(seen.empty()) << "no progress seen during the run";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 20.0 + 1e-6);
    bool durationSeen = false;
    for (double d : trace.duration)
        if (d > 0.0) {
            durationSeen = true;
            EXPECT_NEAR(d, 20.0, 1e-6);
        }
    EXPECT_TRUE(durationSeen);

    // Idle again: both read 0.0; the elapsed time keeps counting from the start.
    EXPECT_EQ(Read(rw::Progress), 0.0);
    EXPECT_EQ(Read(rw::Duration), 0.0);
    EXPECT_GE(Read(rw::TimeElapsed), 0.0);

    media_tools::FileFacts facts = Probe(job.output);
    ASSERT_TRUE(facts.readable);
    EXPECT_NEAR(facts.video.duration, 20.0, 0.1 + 1e-6);  // one frame at 10 fps
}

TEST_F(ConversionEventsTest, StopWhileRunningRaisesOneCompleteAndKeepsAPlayableFile)
{
    // A slow compressor and a picture made large, so that the run is still going when stopped.
    Job job{FixturePath("long-60s.wmv"), Out("stopped.avi"), kCinepak};
    job.width = 320;
    job.height = 240;
    Configure(job);
    ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
    ASSERT_TRUE(PumpMessagesUntil([&] { return Count("Complete") > 0 || Read(rw::Progress) > 0.3; }, 60000));
    ASSERT_EQ(Count("Complete"), 0u) << "the run ended before it could be stopped";
    ASSERT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
    EXPECT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);  // a second stop does nothing
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
    ExpectAllOnThisThread();
    EXPECT_EQ(Read(rw::Progress), 0.0);
    EXPECT_EQ(Read(rw::Duration), 0.0);

    // What was written stays, and reads to its end.
    media_tools::FileFacts facts = Probe(job.output);
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.video.codec, "cinepak");
    EXPECT_GT(facts.video.frames, 0);
    EXPECT_GT(facts.audio.duration, 0.0);
    EXPECT_LT(facts.video.duration, 60.0);
    EXPECT_EQ(testkit::DecodeErrors(job.output), "");
}

TEST_F(ConversionEventsTest, StartFailuresBeforeTheGraphLeaveAnOldOutputAlone)
{
    struct Case {
        const char* what;
        std::string source;
        bool sameAsOutput;
        Names events;
        const char* message;
    } cases[] = {
        {"source and output equal", FixturePath("wmv2-wmav2.wmv"), true, {"Error"}, kSameFile},
        // The host hears of the failure before the Complete it moves on at.
        {"not a media file", FixturePath("text.asf"), false, {"Error", "Complete"}, kUnreadable},
        {"missing file", Out("missing.wmv"), false, {"Error", "Complete"}, kUnreadable},
        {"no video stream", FixturePath("audio-only.wma"), false, {"Error", "Complete"}, kUnreadable},
        {"truncated header", FixturePath("truncated.wmv"), false, {"Error", "Complete"}, kUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_events.clear();
        std::string output = c.sameAsOutput ? Out("same.wmv") : Out("old.avi");
        std::string source = c.source;
        if (c.sameAsOutput) {
            WriteFile(output, "precious");
            source = output;
        } else {
            WriteFile(output, "old output");
        }
        Configure({source, output});
        ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);  // failures are events
        EXPECT_EQ(EventNames(), c.events);
        ASSERT_FALSE(m_events.empty());
        EXPECT_EQ(m_events.front().errorNumber, E_FAIL);
        EXPECT_EQ(m_events.front().errorMessage, c.message);
        EXPECT_EQ(ReadFile(output), c.sameAsOutput ? "precious" : "old output");
        PumpAWhile();
        EXPECT_EQ(EventNames(), c.events);
        // Nothing was left set up: a stop raises nothing.
        EXPECT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);
        EXPECT_EQ(EventNames(), c.events);
    }
    ExpectAllOnThisThread();
}

TEST_F(ConversionEventsTest, CompressorThatCannotBeBoundRaisesCompleteThenError)
{
    struct Case {
        const char* what;
        std::string audio;
        HRESULT hr;
    } cases[] = {
        {"not a display name", "no compressor of that name", MK_E_SYNTAX},
        {"no such device", kAudioCategory + "9999No Such Codec", MK_E_NOOBJECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_events.clear();
        std::string output = Out("f14.avi");
        WriteFile(output, "old output");
        Configure({FixturePath("wmv2-wmav2.wmv"), output, "", c.audio});
        ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
        EXPECT_EQ(EventNames(), (Names{"Complete", "Error"}));
        ASSERT_EQ(m_events.size(), 2u);
        EXPECT_EQ(m_events[1].errorNumber, c.hr);
        EXPECT_EQ(m_events[1].errorMessage, kCompressors);
        // An old output is replaced only by a finished conversion.
        EXPECT_EQ(ReadFile(output), "old output");
        EXPECT_FALSE(Exists(TemporaryOutputName(output)));
        PumpAWhile();
        EXPECT_EQ(m_events.size(), 2u);
    }
}

TEST_F(ConversionEventsTest, VideoCompressorThatCannotBeBoundPassesTheVideoUncompressed)
{
    // Only the last binding's result counts: the audio one binds, so the video goes through
    // its grabber.
    Job job{FixturePath("wmv2-wmav2.wmv"), Out("raw.avi"), "no compressor of that name", kMp3};
    ASSERT_TRUE(Convert(job).completed);
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
    media_tools::FileFacts facts = Probe(job.output);
    EXPECT_EQ(facts.video.codec, "rawvideo");
    EXPECT_EQ(facts.audio.codec, "mp3");
}

TEST_F(ConversionEventsTest, OutputThatCannotBeCreatedRaisesErrorAndTheNextStopCompletes)
{
    Configure({FixturePath("wmv2-wmav2.wmv"), Out("no-such-folder/out.avi")});
    ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
    ASSERT_EQ(EventNames(), (Names{"Error"}));
    EXPECT_EQ(m_events[0].errorNumber, HRESULT_FROM_WIN32(3));  // the path was not found
    EXPECT_EQ(m_events[0].errorMessage,
              "The AVI file could not be created. Please check that the output folder exists and can be written to");
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"Error"}));
    // What was made stays set up until the host stops, as the program does on Error.
    ASSERT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(EventNames(), (Names{"Error", "Complete"}));
    ASSERT_EQ(Call(m_control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(EventNames(), (Names{"Error", "Complete"}));
    EXPECT_FALSE(Exists(Out("no-such-folder")));
}

using testkit::FileSizeLimit;

TEST_F(ConversionEventsTest, WriteFailureWhileRunningRaisesErrorThenComplete)
{
    Job job{FixturePath("long-60s.wmv"), Out("cut.avi")};
    Configure(job);
    RunTrace trace;
    {
        // Room for the header and a few seconds, not for the whole file.
        FileSizeLimit limit(2 * 1024 * 1024);
        trace = StartAndWait();
    }
    ASSERT_TRUE(trace.completed);
    PumpAWhile();
    ASSERT_EQ(EventNames(), (Names{"AboutToRun", "Error", "Complete"}));
    EXPECT_LT(m_events[1].errorNumber, 0);
    EXPECT_EQ(m_events[1].errorMessage,
              "The conversion stopped because of an error while converting. Please check the source file, the "
              "compression filters and the free space on the target drive");
    ExpectAllOnThisThread();
    EXPECT_EQ(Read(rw::Progress), 0.0);
    EXPECT_EQ(Read(rw::Duration), 0.0);
}

TEST_F(ConversionEventsTest, HostThatStopsFromItsErrorHandlerGetsOneComplete)
{
    onEvent = [&](const Event& e) {
        if (e.name == "Error") Call(m_control.Get(), rw::StopConversion);
    };
    Configure({FixturePath("long-60s.wmv"), Out("cut.avi")});
    {
        FileSizeLimit limit(2 * 1024 * 1024);
        ASSERT_TRUE(StartAndWait().completed);
    }
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Error", "Complete"}));
}

TEST_F(ConversionEventsTest, OutputThatTakesNoByteEndsTheConversionWithAnError)
{
    // A device that takes no byte: the file writer opens it, and the multiplexer's first write
    // fails, either while the graph starts (Run fails: Complete, then Error) or once it runs
    // (Error, then Complete), as the threads have it. The device is written into in place: the
    // link and the device stay.
    std::string output = Out("full.avi");
    ASSERT_EQ(::symlink("/dev/full", output.c_str()), 0);
    ASSERT_TRUE(Convert({FixturePath("wmv2-wmav2.wmv"), output}).completed);
    PumpAWhile();
    ASSERT_EQ(m_events.size(), 3u);
    const Event& error = m_events[1].name == "Error" ? m_events[1] : m_events[2];
    if (m_events[1].name == "Complete") {
        EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete", "Error"}));
        EXPECT_EQ(error.errorMessage,
                  "The conversion could not be started. Please check that the compression filters are working "
                  "properly");
    } else {
        EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Error", "Complete"}));
        EXPECT_EQ(error.errorMessage,
                  "The conversion stopped because of an error while converting. Please check the source file, the "
                  "compression filters and the free space on the target drive");
    }
    EXPECT_EQ(error.errorNumber, HRESULT_FROM_WIN32(112));  // the disk is full
    struct stat st {};
    ASSERT_EQ(::lstat(output.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ConversionEventsTest, HostThatStopsFromItsCompleteHandlerGetsNoSecondComplete)
{
    onEvent = [&](const Event& e) {
        if (e.name == "Complete") Call(m_control.Get(), rw::StopConversion);
    };
    ASSERT_TRUE(Convert({FixturePath("wmv2-wmav2.wmv"), Out("out.avi")}).completed);
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
}

TEST_F(ConversionEventsTest, HostThatDropsTheControlFromItsCompleteHandler)
{
    onEvent = [&](const Event& e) {
        if (e.name != "Complete") return;
        m_point->Unadvise(m_cookie);
        m_point = nullptr;
        m_control = nullptr;  // the host's last reference
    };
    Configure({FixturePath("wmv2-wmav2.wmv"), Out("out.avi")});
    ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
    ASSERT_TRUE(PumpMessagesUntil([&] { return Count("Complete") > 0; }, 60000));
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
    EXPECT_EQ(CanUnloadNow(), S_OK);  // the control and everything it held are gone
}

TEST_F(ConversionEventsTest, ControlReleasedWhileRunningTakesItsConversionWith)
{
    Job job{FixturePath("long-60s.wmv"), Out("dropped.avi"), kCinepak};
    job.width = 320;
    job.height = 240;
    Configure(job);
    ASSERT_EQ(Call(m_control.Get(), rw::StartConversion), S_OK);
    ASSERT_TRUE(PumpMessagesUntil([&] { return Count("Complete") > 0 || Read(rw::Progress) > 0.2; }, 60000));
    ASSERT_EQ(Count("Complete"), 0u);
    m_point->Unadvise(m_cookie);
    m_point = nullptr;
    m_control = nullptr;  // the host's last reference: the graph stops with the control
    EXPECT_EQ(CanUnloadNow(), S_OK);
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun"}));  // destruction fires nothing
    // An abandoned conversion was neither finished nor stopped: it leaves no file.
    EXPECT_FALSE(Exists(job.output));
    EXPECT_FALSE(Exists(TemporaryOutputName(job.output)));
}

TEST_F(ConversionEventsTest, RepeatedConversionsOnOneControlCarryTheSettingsOver)
{
    Job job{FixturePath("wmv2-wmav2.wmv"), Out("first.avi"), kDivx, kMp3};
    job.width = 80;
    job.height = 60;
    ASSERT_TRUE(Convert(job).completed);
    EXPECT_EQ(Read(rw::Progress), 0.0);

    // Only the output changes; size, compressors and range are those set before.
    ASSERT_EQ(Put(m_control.Get(), rw::OutputFile, VARIANT::Str(BSTR::FromUtf8(Out("second.avi")))), S_OK);
    ASSERT_TRUE(StartAndWait().completed);
    PumpAWhile();
    EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete", "AboutToRun", "Complete"}));
    for (const char* name : {"first.avi", "second.avi"}) {
        media_tools::FileFacts facts = Probe(Out(name));
        EXPECT_EQ(facts.video.codec, "mpeg4") << name;
        EXPECT_EQ(facts.video.width, 80) << name;
        EXPECT_EQ(facts.audio.codec, "mp3") << name;
    }
}

// A codec object of the host's own, as a host may hand one to CurrentAudioCodec: its Guid and
// its CurrentFormat are what the control reads.
class HostCodec : public ComObjectRoot, public IAVICodec {
public:
    HostCodec(std::string guid, LONG format) : m_guid(BSTR::FromUtf8(guid)), m_format(format) {}
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAVICodec)
            return static_cast<IAVICodec*>(this);
        return nullptr;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_Guid(BSTR* pVal) override
    {
        *pVal = m_guid;
        return S_OK;
    }
    HRESULT put_Guid(const BSTR&) override { return S_OK; }
    HRESULT get_CodecName(BSTR*) override { return S_OK; }
    HRESULT put_CodecName(const BSTR&) override { return S_OK; }
    HRESULT get_FormatCount(LONG*) override { return S_OK; }
    HRESULT put_FormatCount(LONG) override { return E_NOTIMPL; }
    HRESULT get_Ident(BSTR*) override { return S_OK; }
    HRESULT put_Ident(const BSTR&) override { return S_OK; }
    HRESULT get_BestFormat(LONG*) override { return S_OK; }
    HRESULT put_BestFormat(LONG) override { return S_OK; }
    HRESULT GetFormat(LONG, LONG*, LONG*, LONG*, BSTR*) override { return S_OK; }
    HRESULT get_HasConfigPage(VARIANT_BOOL*) override { return S_OK; }
    HRESULT get_HasAboutPage(VARIANT_BOOL*) override { return S_OK; }
    HRESULT get_CurrentFormat(LONG* pVal) override
    {
        *pVal = m_format;
        return S_OK;
    }
    HRESULT put_CurrentFormat(LONG) override { return S_OK; }

private:
    BSTR m_guid;
    LONG m_format;
};

TEST_F(ConversionEventsTest, ChosenAudioFormatIndexShowsInTheFile)
{
    // IMA ADPCM's capabilities: 44.1 kHz stereo, 44.1 kHz mono, 22.05 kHz stereo, 22.05 kHz
    // mono, ...; an index past them leaves the compressor's default, the first.
    struct Case {
        LONG index;
        int rate, channels;
    } cases[] = {{3, 22050, 1}, {2, 22050, 2}, {99, 44100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        m_events.clear();
        Job job{FixturePath("wmv2-wmav2.wmv"), Out("adpcm-" + std::to_string(c.index) + ".avi")};
        Configure(job);
        HostCodec* codec = nullptr;
        ASSERT_EQ(ComObject<HostCodec>::Create(&codec, kImaAdpcm, c.index), S_OK);
        ComPtr<IDispatch> held;
        held.Attach(codec);
        ASSERT_EQ(Put(m_control.Get(), rw::CurrentAudioCodec, VARIANT::Dispatch(held.Get())), S_OK);
        ASSERT_TRUE(StartAndWait().completed);
        EXPECT_EQ(EventNames(), (Names{"AboutToRun", "Complete"}));
        media_tools::FileFacts facts = Probe(job.output);
        EXPECT_EQ(facts.audio.codec, "adpcm_ima_wav");
        EXPECT_EQ(facts.audio.sampleRate, c.rate);
        EXPECT_EQ(facts.audio.channels, c.channels);
    }
}

}  // namespace
}  // namespace conversion
