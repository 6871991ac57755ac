// The shared test kit: a child's output, status and deadline; arguments that never reach a
// shell; and ffprobe's answers read back as values.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "common/ffprobe.h"
#include "common/media.h"
#include "common/process.h"

namespace {

using namespace std::chrono_literals;

// Runs small system programs through the process helpers and checks what comes back, then feeds
// the JSON, rational and ffprobe readers known input. Run collects a finished child in one result,
// while Child keeps it running so that a test can read, signal and then wait. Failures are
// expected as values in the results, not as exceptions: a flag, a status, an error text, or a null
// or zero.
TEST(Process, CapturesBothStreamsAndTheExitStatus)
{
    testkit::RunResult r = testkit::Run({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");

    // With merged output the error text lands in out, in the order written, and err stays empty.
    r = testkit::Run({"/bin/sh", "-c", "echo out; echo err >&2"}, {.mergeOutput = true});
    EXPECT_EQ(r.out, "out\nerr\n");
    EXPECT_EQ(r.err, "");
}

TEST(Process, ArgumentsReachTheProgramAsTheyAre)
{
    // Quotes, blanks, a semicolon and $: a shell would have split or expanded them.
    const std::string tricky = "it's \"a\" file; rm -rf $HOME";
    testkit::RunResult r = testkit::Run({"/bin/echo", tricky});
    EXPECT_EQ(r.out, tricky + "\n");
}

TEST(Process, AHungChildFailsAtItsDeadlineInsteadOfHangingTheTest)
{
    const auto start = std::chrono::steady_clock::now();
    // The child would sleep for 30 s. The bound of 10 s below leaves a slow machine ample room
    // beyond the 300 ms deadline, yet still proves that the sleep was cut short.
    testkit::RunResult r = testkit::Run({"/bin/sleep", "30"}, {.deadline = 300ms});
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Describe().find("deadline"), std::string::npos) << r.Describe();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(Process, AProgramThatCannotStartSaysSo)
{
    testkit::RunResult r = testkit::Run({"/no/such/program"});
    EXPECT_FALSE(r.started);
    // -1 lies outside the 0 to 255 a child can exit with, so it can't be mistaken for a real
    // status.
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.Ok());
}

TEST(Process, AChildIsReadUntilItSaysWhatTheTestWaitsFor)
{
    // exec replaces the shell with sleep, so the signal sent below reaches the sleeping process
    // itself and no shell is left in between.
    testkit::Child child({"/bin/sh", "-c", "echo ready; exec sleep 30"});
    ASSERT_TRUE(child.Started());
    EXPECT_TRUE(child.ReadUntil([](const std::string& out) { return out == "ready\n"; }, 10s));
    // "ready\n" is 6 characters and nothing more is written, so this condition can't come true and
    // the call has to give up after 200 ms.
    EXPECT_FALSE(child.ReadUntil([](const std::string& out) { return out.size() > 6; }, 200ms));
    child.Signal(SIGTERM);
    testkit::RunResult r = child.Wait();
    EXPECT_EQ(r.signal, SIGTERM);
}

TEST(Json, ReadsNestedValuesAndMissingOnesAsNull)
{
    const testkit::Json root = testkit::Json::Parse(
        R"({"streams":[{"codec_name":"mp2","sample_rate":"44100","tags":{"a":"b \"q\""}}],"n":-1.5,"t":true})");
    ASSERT_EQ(root["streams"].items.size(), 1u);
    EXPECT_EQ(root["streams"].items[0]["codec_name"].text, "mp2");
    // The number is quoted in the text, and Integer() still converts it.
    EXPECT_EQ(root["streams"].items[0]["sample_rate"].Integer(), 44100);
    EXPECT_EQ(root["streams"].items[0]["tags"]["a"].text, "b \"q\"");
    EXPECT_DOUBLE_EQ(root["n"].Number(), -1.5);
    EXPECT_EQ(root["t"].kind, testkit::Json::kBool);
    // Indexing a missing member gives a null value that can be indexed again, so a chain needs no
    // checks. Its Number() is NaN, its Integer() 0.
    EXPECT_TRUE(std::isnan(root["missing"]["deeper"].Number()));
    EXPECT_EQ(root["missing"].Integer(), 0);
    // Cut short: what was read stays, nothing loops.
    EXPECT_EQ(testkit::Json::Parse(R"({"a":[1,2)")["a"].items.size(), 2u);
}

TEST(Ffprobe, RationalsOfEitherSpelling)
{
    EXPECT_NEAR(testkit::Rational("30000/1001"), 29.97, 0.01);
    EXPECT_DOUBLE_EQ(testkit::Rational("16:9"), 16.0 / 9);
    // A zero denominator and an empty string both give 0, not NaN or infinity.
    EXPECT_EQ(testkit::Rational("0/0"), 0.0);
    EXPECT_EQ(testkit::Rational(""), 0.0);
}

TEST(Ffprobe, ReadsAFixtureAsValues)
{
    const std::string path = testkit::FixturePath("wmv2-wmav2.wmv");  // 160x120, 1.5 s
    // The frame count checked below is asked for explicitly with countFrames.
    const testkit::MediaInfo info = testkit::Probe(path, {.countFrames = true});
    ASSERT_TRUE(info.HasStreams()) << info.error;
    EXPECT_EQ(info.video.codec, "wmv2");
    EXPECT_EQ(info.video.width, 160);
    EXPECT_EQ(info.video.height, 120);
    // 160 / 120 = 4 / 3, so the display aspect matches the stored size.
    EXPECT_NEAR(info.video.displayAspect, 4.0 / 3, 0.01);
    EXPECT_GT(info.video.frames, 0);
    EXPECT_EQ(info.audio.codec, "wmav2");
    EXPECT_NEAR(info.duration, 1.5, 0.2);
    EXPECT_EQ(info.First("audio")->index, info.audio.index);

    // "v:0" is the stream specifier for the first video stream.
    const std::vector<testkit::PacketInfo> packets = testkit::Packets(path, "v:0");
    ASSERT_FALSE(packets.empty());
    EXPECT_TRUE(packets.front().key);
    EXPECT_GT(packets.front().size, 0);
    const testkit::Span span = testkit::SpanOf(packets);
    EXPECT_NEAR(span.end - span.start, 1.5, 0.2);
    EXPECT_EQ(testkit::DecodeErrors(path), "");

    // A file that can't be opened still yields a result, marked unreadable and with the error text
    // filled in.
    const testkit::MediaInfo missing = testkit::Probe(testkit::FixturePath("no-such-file.wmv"));
    EXPECT_FALSE(missing.readable);
    EXPECT_FALSE(missing.error.empty());
}

}  // namespace
