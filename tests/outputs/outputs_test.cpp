// What every encoder does with the files the user owns: the source is never the output under any
// spelling; a stopped job leaves a file that plays and seeks and ends where it stopped; a killed
// job leaves nothing under a final name, and the next run replaces its leftover; a job that
// converted nothing fails; partly downloaded and damaged sources are converted as far as they
// decode. Outputs are judged by ffprobe and ffmpeg, not by our own reading.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/ffprobe.h"
#include "common/file_size_limit.h"
#include "common/files.h"
#include "encoder_host.h"
#include "win/owned_files.h"

namespace outputs {
namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

off_t SizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Names in `folder` that are temporaries of ours.
std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (IsTemporaryOutputName(entry.path().filename().string())) found.push_back(entry.path().string());
    return found;
}

double Duration(const std::string& path)
{
    testkit::MediaInfo info = testkit::Probe(path);
    return info.readable ? info.duration : -1.0;
}

// The time, from the file's start, of the picture ffmpeg shows after seeking to `seconds`
// (from the nearest key frame before, decoding up to the time); -1 when it shows none.
double PictureAfterSeek(const std::string& path, double seconds)
{
    const double start = testkit::Probe(path).startTime;
    testkit::RunResult r =
        testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-copyts", "-ss", std::to_string(seconds), "-i",
                      path, "-map", "0:v:0", "-frames:v", "1", "-f", "framecrc", "-"},
                     {.mergeOutput = true});
    int num = 0, den = 0;
    long long pts = -1;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (std::sscanf(line.c_str(), "#tb 0: %d/%d", &num, &den) == 2) continue;
        if (line.empty() || line[0] == '#') continue;
        int stream = 0;
        if (std::sscanf(line.c_str(), "%d, %lld", &stream, &pts) == 2) break;
    }
    if (r.exitCode != 0 || pts < 0 || den <= 0) return -1.0;
    return double(pts) * num / den - (std::isfinite(start) ? start : 0.0);
}

// The stretches of at least half a second where the picture does not change.
std::string Freezes(const std::string& path)
{
    testkit::RunResult r = testkit::Run({testkit::kFfmpeg, "-hide_banner", "-nostdin", "-i", path, "-an", "-vf",
                                         "freezedetect=n=0.003:d=0.5", "-f", "null", "-"},
                                        {.mergeOutput = true});
    std::string found;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("freeze_start") != std::string::npos) found += line + "\n";
    return found;
}

// The end of the last packet that can be read, as ffprobe reads the file.
double ReadableLength(const std::string& path)
{
    const double end = testkit::SpanOf(testkit::Packets(path)).end;
    return std::isnan(end) ? 0.0 : end;
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class EncoderOutputs : public testing::TestWithParam<const EncoderCase*> {
protected:
    const EncoderCase& Case() const { return *GetParam(); }
    std::string Out(const std::string& stem) const { return m_dir.File(stem + Case().extension); }
    TempDir m_dir;
};

TEST_P(EncoderOutputs, TheSourceIsNeverTheOutputWhateverItsSpelling)
{
    const std::string folder = m_dir.Path().string();
    const std::string source = m_dir.File("a.wmv");
    CopyFile(FixturePath("wmv2-wmav2.wmv"), source);
    const std::string original = testkit::ReadFile(source);
    ASSERT_TRUE(std::filesystem::create_directory(m_dir.File("sub")));
    ASSERT_EQ(::link(source.c_str(), m_dir.File("hard.wmv").c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), m_dir.File("soft.wmv").c_str()), 0);

    struct Row {
        const char* what;
        std::string output;
        bool refused;
    } rows[] = {
        {"its own path", source, true},
        {"sub/../", folder + "/sub/../a.wmv", true},
        {"./", folder + "/./a.wmv", true},
        {"a hard link", m_dir.File("hard.wmv"), true},
        // The link is replaced by the new file; what it pointed at is not touched.
        {"a symbolic link", m_dir.File("soft.wmv"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Encoder encoder(Case());
        encoder.Start(Case().quick, source, row.output);
        ASSERT_TRUE(encoder.PumpUntil([&] { return encoder.Failed() || encoder.Completed(); }));
        if (row.refused) {
            EXPECT_NE(encoder.Errors(), "");
            if (&Case() == &kRiffwright) {
                EXPECT_EQ(encoder.Errors(),
                          "The source file is the same as the target file. Cannot perform this conversion\n");
            }
        } else {
            EXPECT_TRUE(encoder.RunToTheEnd());
            EXPECT_EQ(encoder.Errors(), "");
            struct stat st {};
            ASSERT_EQ(::lstat(row.output.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
        }
        EXPECT_TRUE(testkit::ReadFile(source) == original) << "the source was changed";
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
}

TEST_P(EncoderOutputs, TheFileAPlaylistStandsForIsTheSourceToo)
{
    HMODULE tessel = LoadLibrary(TESSEL_PATH);
    ASSERT_NE(tessel, nullptr);
    auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(tessel, "DllRegisterServer"));
    ASSERT_TRUE(entry && entry() == S_OK);
    const std::string clip = m_dir.File("clip.wmv");
    CopyFile(FixturePath("wmv2-wmav2.wmv"), clip);
    const std::string original = testkit::ReadFile(clip);
    {
        std::ofstream(m_dir.File("list.asx")) << "<ASX version=\"3.0\"><Entry><Ref href=\"clip.wmv\"/></Entry></ASX>\n";
    }

    Encoder encoder(Case());
    encoder.Start(Case().quick, m_dir.File("list.asx"), m_dir.Path().string() + "/./clip.wmv");
    ASSERT_TRUE(encoder.PumpUntil([&] { return encoder.Failed() || encoder.Completed(); }));
    EXPECT_NE(encoder.Errors(), "");
    EXPECT_TRUE(testkit::ReadFile(clip) == original) << "the playlist's entry was changed";
}

TEST_P(EncoderOutputs, AStoppedJobLeavesAFileThatPlaysAndSeeksAndEndsWhereItStopped)
{
    const std::string output = Out("stopped");
    Encoder encoder(Case());
    encoder.Start(Case().slow, FixturePath("long-60s.wmv"), output);
    ASSERT_TRUE(encoder.PumpUntil([&] { return encoder.Completed() || encoder.Read("Progress") >= 3.0; }));
    ASSERT_FALSE(encoder.Completed()) << encoder.Errors();
    const double stoppedAt = encoder.Read("Progress");
    ASSERT_EQ(encoder.Call("StopConversion"), S_OK);
    ASSERT_TRUE(encoder.RunToTheEnd());
    EXPECT_EQ(encoder.Errors(), "");
    EXPECT_EQ(encoder.Count(Case().completeId), 1u);

    for (const std::string& file : FinalFiles(Case(), output)) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_EQ(Leftovers(m_dir.Path().string()), std::vector<std::string>{});
    // What was written before the stop and a little after it, not the whole minute.
    const double length = Duration(output);
    EXPECT_GT(length, stoppedAt - 0.5);
    EXPECT_LT(length, stoppedAt + 3.0);
    EXPECT_EQ(testkit::DecodeErrors(output), "");
    EXPECT_NEAR(PictureAfterSeek(output, length / 2), length / 2, 0.5);
}

// Automate with `args`, its output kept in `dir` (stdout.txt, stderr.txt).
testkit::RunOptions AutomateOutputIn(const TempDir& dir)
{
    return {.stdoutPath = dir.File("stdout.txt"), .stderrPath = dir.File("stderr.txt")};
}

TEST_P(EncoderOutputs, AKilledJobLeavesNoFileUnderAFinalNameAndTheNextRunReplacesItsLeftover)
{
    const std::string output = Out("killed");
    const std::vector<std::string> finals = FinalFiles(Case(), output);
    // The file written first: the elementary video of a two-step job, else the output.
    const std::string watched = TemporaryOutputName(finals.size() > 1 ? finals[1] : finals[0]);
    testkit::Child child(AutomateJob(Case(), Case().slow, FixturePath("long-60s.wmv"), output),
                         AutomateOutputIn(m_dir));
    ASSERT_TRUE(child.Started()) << child.StartError();
    bool exited = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < until && SizeOf(watched) < 64 * 1024;) {
        if (child.Exited()) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(exited) << testkit::ReadFile(m_dir.File("stderr.txt"));
    ASSERT_GE(SizeOf(watched), 64 * 1024) << "the job wrote too little within a minute";
    child.Signal(SIGKILL);
    ASSERT_EQ(child.Wait().signal, SIGKILL);

    for (const std::string& file : finals) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_TRUE(Exists(watched)) << "the temporary the kill left";

    // The same output again: the leftover makes way, and only whole files remain.
    Encoder encoder(Case());
    encoder.Start(Case().quick, FixturePath("wmv2-wmav2.wmv"), output);
    ASSERT_TRUE(encoder.RunToTheEnd());
    EXPECT_EQ(encoder.Errors(), "");
    for (const std::string& file : finals) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_EQ(Leftovers(m_dir.Path().string()), std::vector<std::string>{});
    EXPECT_EQ(testkit::DecodeErrors(output), "");
}

using testkit::FileSizeLimit;

TEST_P(EncoderOutputs, AFailureWhileRunningRemovesItsTemporariesAndKeepsTheOldOutput)
{
    const std::string output = Out("full");
    const std::vector<std::string> finals = FinalFiles(Case(), output);
    for (const std::string& file : finals) std::ofstream(file) << "old " << file;
    Encoder encoder(Case());
    {
        FileSizeLimit limit(256 * 1024);  // room for a start, not for the minute
        encoder.Start(Case().slow, FixturePath("long-60s.wmv"), output);
        ASSERT_TRUE(encoder.RunToTheEnd());
    }
    EXPECT_EQ(encoder.Ends(), "EC");
    for (const std::string& file : finals) EXPECT_EQ(testkit::ReadFile(file), "old " + file);
    EXPECT_EQ(Leftovers(m_dir.Path().string()), std::vector<std::string>{});
}

TEST_P(EncoderOutputs, AJobThatConvertsNothingFailsAndLeavesNothing)
{
    const std::string output = Out("nothing");
    Encoder encoder(Case());
    encoder.Start(Case().quick, FixturePath("zeroed-header.wmv"), output);
    ASSERT_TRUE(encoder.RunToTheEnd());
    EXPECT_EQ(encoder.Ends(), "EC") << "Error first, then the Complete a host moves on at";
    for (const std::string& file : FinalFiles(Case(), output)) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_EQ(Leftovers(m_dir.Path().string()), std::vector<std::string>{});
}

TEST_P(EncoderOutputs, PartlyDownloadedAndDamagedSourcesAreConvertedAsFarAsTheyDecode)
{
    struct Row {
        const char* fixture;
        double length;  // what the output must last
    } rows[] = {
        // Cut at 60 %: up to where its data stops.
        {"cut-at-60.wmv", ReadableLength(FixturePath("cut-at-60.wmv"))},
        // One damaged packet in the middle: passed over, the rest converted.
        {"damaged-packet.wmv", Duration(FixturePath("four-seconds.wmv"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        ASSERT_GT(row.length, 1.0);
        const std::string output = Out(std::string("from-") + row.fixture);
        Encoder encoder(Case());
        encoder.Start(Case().quick, FixturePath(row.fixture), output);
        ASSERT_TRUE(encoder.RunToTheEnd());
        EXPECT_EQ(encoder.Errors(), "");
        EXPECT_NEAR(Duration(output), row.length, 0.4);
        EXPECT_EQ(testkit::DecodeErrors(output), "");
        // A picture that stood still would mean the reading stopped at the damage.
        EXPECT_EQ(Freezes(output), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderOutputs, testing::ValuesIn(kEncoders),
                         [](const testing::TestParamInfo<const EncoderCase*>& info) { return info.param->name; });

TEST(PswrightOutputs, AnElementaryFileThatIsTheSourceIsRefused)
{
    TempDir dir;
    const std::string source = dir.File("b_vid.mpg");
    CopyFile(FixturePath("wmv2-wmav2.wmv"), source);
    const std::string original = testkit::ReadFile(source);
    Encoder encoder(kPswright);
    encoder.Start(kPswright.quick, source, dir.File("b.mpg"));
    ASSERT_TRUE(encoder.RunToTheEnd());
    EXPECT_EQ(encoder.Ends(), "EC");
    EXPECT_EQ(encoder.Errors(), "The file " + source + " that this job writes beside the output is the source file.\n");
    EXPECT_TRUE(testkit::ReadFile(source) == original);
    EXPECT_FALSE(Exists(dir.File("b.mpg")));
}

TEST(PswrightOutputs, APartlyDownloadedFileIsAcceptedByTheProbe)
{
    TempDir dir;
    Encoder encoder(kPswright);
    double frameRate = 0, duration = 0;
    VARIANT_BOOL ok = VARIANT_FALSE, hasAudio = VARIANT_FALSE;
    int32_t width = 0, height = 0, bitrate = 0;
    BSTR description(u"");
    VARIANT ignored;
    ASSERT_EQ(
        DispInvoke(encoder.m_control.Get(), encoder.IdOf("ProbeSourceFile"), DISPATCH_METHOD,
                   {VARIANT::Str(FixturePath("cut-at-60.wmv")), VARIANT::ByRef(&frameRate), VARIANT::ByRef(&duration),
                    VARIANT::ByRef(&ok), VARIANT::ByRef(&hasAudio), VARIANT::ByRef(&width), VARIANT::ByRef(&height),
                    VARIANT::ByRef(&bitrate), VARIANT::ByRef(&description)},
                   &ignored),
        S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
    EXPECT_NEAR(duration, ReadableLength(FixturePath("cut-at-60.wmv")), 0.3);
    EXPECT_EQ(width, 160);
}

TEST(AutomateOutputs, ARefusedStartStillPrintsTheEventsItPosted)
{
    TempDir dir;
    const std::string source = dir.File("a.wmv");
    CopyFile(FixturePath("wmv2-wmav2.wmv"), source);
    testkit::RunResult r =
        testkit::Run(AutomateJob(kAsfwright, kAsfwright.quick, source, source), AutomateOutputIn(dir));
    ASSERT_TRUE(r.started && !r.timedOut && r.signal == 0) << r.Describe();
    EXPECT_EQ(r.exitCode, 1);  // the call failed
    const std::string out = testkit::ReadFile(dir.File("stdout.txt"));
    size_t error = out.find("event Error(");
    size_t complete = out.find("event Complete()");
    EXPECT_NE(error, std::string::npos) << out;
    EXPECT_NE(complete, std::string::npos) << out;
    EXPECT_LT(error, complete);
}

}  // namespace
}  // namespace outputs
