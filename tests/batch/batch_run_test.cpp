// Whole runs of the built morvane-batch on the media fixtures: exit statuses, the JSON lines,
// the names (the table the program's naming tests use too), numbering on a second run, Ctrl-C,
// several files at once in every format, and a batch spread by GNU parallel. Outputs are read
// by ffprobe and decoded whole by the ffmpeg command line, never by our own code.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/ffprobe.h"
#include "common/media.h"
#include "common/naming_cases.h"
#include "common/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

using testkit::FixturePath;

class BatchRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The default output folder and GNU parallel's own files live under $HOME.
        setenv("HOME", m_dir.Path().c_str(), 1);
        fs::create_directories(m_dir.Path() / "src");
        fs::create_directories(m_dir.Path() / "out");
        std::ofstream(Settings()) << "[Main]\n";  // every other key takes its default
    }

    std::string Settings() const { return m_dir.File("param.ini"); }
    std::string Out() const { return m_dir.File("out") + "/"; }

    // A copy of a fixture under a name of the test's choosing.
    std::string Source(const std::string& fixture, const std::string& name)
    {
        const std::string path = m_dir.File("src/" + name);
        fs::copy_file(FixturePath(fixture), path, fs::copy_options::overwrite_existing);
        return path;
    }

    // morvane-batch with the test's settings file and output folder before `args`.
    std::vector<std::string> Command(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv = {BATCH_PATH, "--settings", Settings(), "--out", Out()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    Result Run(const std::vector<std::string>& argv)
    {
        testkit::RunResult r = testkit::Run(argv);
        return {r.exitCode, r.out, r.err};
    }

    std::set<std::string> FilesIn(const std::string& dir) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    // A whole decode by the ffmpeg command line: it must say nothing.
    void ExpectDecodesCleanly(const std::string& path)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(testkit::DecodeErrors(path), "");
        EXPECT_GT(fs::file_size(path), 0u);
    }

    TempDir m_dir;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST_F(BatchRun, ExitStatusTellsHowTheBatchWent)
{
    const std::string good = Source("wmv2-wmav2.wmv", "good.wmv");
    const std::string other = Source("wmv1-wmav1.wmv", "other.wmv");
    const std::string text = Source("text.asf", "text.asf");
    const std::string missing = m_dir.File("src/missing.wmv");
    const struct {
        const char* name;
        std::vector<std::string> argv;
        int exitCode;
        std::vector<std::string> stderrHas;
    } cases[] = {
        {"all converted", Command({"--format", "wmv", "--quiet", good, other}), 0, {}},
        {"some unreadable",
         Command({"--format", "wmv", "--quiet", text, good, missing}),
         1,
         {text + ": There is no CODEC for this file", missing + ": No such file or directory"}},
        {"output folder cannot be made",
         {BATCH_PATH, "--settings", Settings(), "--out", good + "/out", "--format", "wmv", other},
         1,
         {"cannot create the output folder " + good + "/out/"}},
        {"unknown format", Command({"--format", "mov", good}), 2, {"unknown format 'mov'"}},
        {"unknown option", Command({"--format", "wmv", "--speed", good}), 2, {"unknown option '--speed'"}},
        {"no settings file",
         {BATCH_PATH, "--settings", m_dir.File("none.ini"), "--format", "wmv", good},
         2,
         {"cannot read the settings file"}},
        {"unknown compressor",
         Command({"--format", "avi", "--video-codec", "theora", good}),
         2,
         {"no video compressor is named like 'theora'"}},
        {"unlisted profile",
         Command({"--format", "wmv", "--profile", "999", good}),
         2,
         {"there is no WMV profile 999"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Run(c.argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const std::string& part : c.stderrHas) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
    // The unreadable files did not keep the others from converting (twice: two runs).
    EXPECT_EQ(FilesIn(Out()), (std::set<std::string>{"good_ToWmv.wmv", "good_ToWmv_1.wmv", "other_ToWmv.wmv"}));
}

TEST_F(BatchRun, JsonLinesTellEveryFilesStory)
{
    const std::string good = Source("long-60s.wmv", "minute.wmv");
    const std::string bad = Source("truncated.wmv", "broken.wmv");
    Result r = Run(Command({"--format", "dvd", "--json", "--jobs", "2", good, bad}));
    ASSERT_EQ(r.exitCode, 1) << r.err;

    const std::string str = R"("(?:[^"\\]|\\.)*")";
    const std::string num = R"(-?[0-9]+(?:\.[0-9]+)?)";
    const std::regex start("\\{\"event\":\"start\",\"file\":(" + str + "),\"output\":(" + str + ")\\}");
    const std::regex progress("\\{\"event\":\"progress\",\"file\":(" + str + "),\"percent\":(" + num + "),\"fps\":(" +
                              num + "),\"eta\":(" + num + "|null)\\}");
    const std::regex done("\\{\"event\":\"done\",\"file\":(" + str + "),\"output\":(" + str + "),\"seconds\":(" + num +
                          ")\\}");
    const std::regex failed("\\{\"event\":\"failed\",\"file\":(" + str + "),\"error\":(" + str + ")\\}");

    std::vector<std::string> story;  // the good file's events in order
    std::string startOutput, doneOutput, failure;
    for (const std::string& line : Lines(r.out)) {
        SCOPED_TRACE(line);
        // Each line is a JSON object on its own.
        ASSERT_EQ(testkit::Json::Parse(line).kind, testkit::Json::kObject);
        std::smatch m;
        if (std::regex_match(line, m, start)) {
            EXPECT_EQ(m[1], "\"" + good + "\"");
            story.push_back("start");
            startOutput = m[2];
        } else if (std::regex_match(line, m, progress)) {
            EXPECT_EQ(m[1], "\"" + good + "\"");
            EXPECT_GE(std::stod(m[2]), 0.0);
            EXPECT_LE(std::stod(m[2]), 100.0);
            EXPECT_GE(std::stod(m[3]), 0.0);
            if (story.empty() || story.back() != "progress") story.push_back("progress");
        } else if (std::regex_match(line, m, done)) {
            EXPECT_EQ(m[1], "\"" + good + "\"");
            story.push_back("done");
            doneOutput = m[2];
            EXPECT_GE(std::stod(m[3]), 0.0);
        } else if (std::regex_match(line, m, failed)) {
            EXPECT_EQ(m[1], "\"" + bad + "\"");
            failure = m[2];
        } else {
            ADD_FAILURE() << "not one of the four lines";
        }
    }
    EXPECT_EQ(story, (std::vector<std::string>{"start", "progress", "done"}));
    EXPECT_EQ(startOutput, "\"" + Out() + "minute_ToDvd.m2v\"");
    EXPECT_EQ(doneOutput, startOutput);
    EXPECT_NE(failure.find("There is no CODEC"), std::string::npos) << failure;
    EXPECT_NE(r.err.find(bad + ": There is no CODEC"), std::string::npos) << r.err;
    ExpectDecodesCleanly(Out() + "minute_ToDvd.m2v");
    ExpectDecodesCleanly(Out() + "minute_ToDvd.mpa");
}

// Every case of the table the program's naming tests read, run for real: the files in the
// folder afterwards are the existing ones plus exactly the expected ones.
TEST_F(BatchRun, NamesOutputsAsTheProgramDoes)
{
    for (const NamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.name);
        const std::string out = m_dir.File(std::string("out-") + c.name) + "/";
        fs::create_directories(out);
        std::set<std::string> before;
        for (const std::string& name : c.existing) {
            std::ofstream(out + name) << "x";
            before.insert(name);
        }
        const std::string source = Source(c.duration > 10 ? "long-60s.wmv" : "wmv2-wmav2.wmv", c.source);
        std::vector<std::string> argv = {BATCH_PATH, "--settings", Settings(), "--out",
                                         out,        "--quiet",    "--format", c.format};
        if (c.pal) argv.insert(argv.end(), {"--tv", "pal"});
        if (c.splitMBytes > 0) argv.insert(argv.end(), {"--split", std::to_string(c.splitMBytes)});
        argv.push_back(source);
        Result r = Run(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::set<std::string> expected = before;
        expected.insert(c.expected.begin(), c.expected.end());
        EXPECT_EQ(FilesIn(out), expected);
        for (const std::string& name : c.expected) ExpectDecodesCleanly(out + name);
    }
}

TEST_F(BatchRun, ASecondRunAndARepeatedFileGetNumberedNames)
{
    const std::string source = Source("wmv2-wmav2.wmv", "clip.wmv");
    ASSERT_EQ(Run(Command({"--format", "wmv", "--quiet", source})).exitCode, 0);
    ASSERT_EQ(Run(Command({"--format", "wmv", "--quiet", source})).exitCode, 0);
    // The same file twice, both at once: a name given to a running job is taken.
    Result r = Run(Command({"--format", "wmv", "--quiet", "--jobs", "2", source, source}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FilesIn(Out()),
              (std::set<std::string>{"clip_ToWmv.wmv", "clip_ToWmv_1.wmv", "clip_ToWmv_2.wmv", "clip_ToWmv_3.wmv"}));
    for (const std::string& name : FilesIn(Out())) ExpectDecodesCleanly(Out() + name);
}

// Several files at once in every format, each on its own worker with its own components. In
// the thread-sanitizer build this is where a race between the workers would be reported (and
// the tool would exit with the sanitizer's status).
TEST_F(BatchRun, ConvertsSeveralFilesAtOnceInEveryFormat)
{
    // Six files on four workers: some worker also runs a second job on the same components.
    std::vector<std::string> sources;
    const char* fixtures[] = {"wmv2-wmav2.wmv", "wmv1-wmav1.wmv", "msmpeg4.asf",
                              "video-only.wmv", "wmv2-wmav2.wmv", "wmv1-wmav1.wmv"};
    for (int i = 0; i < 6; ++i) sources.push_back(Source(fixtures[i], "s" + std::to_string(i) + ".wmv"));
    for (const char* format : {"avi", "mpeg1", "svcd", "wmv"}) {
        SCOPED_TRACE(format);
        const std::string out = m_dir.File(std::string("out-") + format) + "/";
        std::vector<std::string> argv = {BATCH_PATH, "--settings", Settings(), "--out",    out,
                                         "--quiet",  "--jobs",     "4",        "--format", format};
        argv.insert(argv.end(), sources.begin(), sources.end());
        Result r = Run(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(FilesIn(out).size(), 6u);
        for (const std::string& name : FilesIn(out)) ExpectDecodesCleanly(out + name);
    }
}

TEST_F(BatchRun, CtrlCStopsTheRunningJobsAndRemovesWhatTheyWrote)
{
    std::vector<std::string> argv = Command({"--format", "dvd", "--json", "--jobs", "2"});
    for (int i = 0; i < 4; ++i) argv.push_back(Source("long-60s.wmv", "m" + std::to_string(i) + ".wmv"));

    testkit::Child child(argv, {.stderrPath = m_dir.File("stderr.txt")});
    ASSERT_TRUE(child.Started()) << child.StartError();

    // Ctrl-C once a job has started and written something.
    const bool interrupted =
        child.ReadUntil([](const std::string& out) { return out.find("\"event\":\"start\"") != std::string::npos; },
                        std::chrono::seconds(120));
    bool partial = false;
    if (interrupted) {
        for (int wait = 0; wait < 500 && !partial; ++wait) {
            partial = !FilesIn(Out()).empty();
            if (!partial) usleep(10000);
        }
        child.Signal(SIGINT);
    }
    const testkit::RunResult r = child.Wait();
    const std::string& out = r.out;
    ASSERT_TRUE(interrupted) << "no job started: " << out;
    EXPECT_TRUE(partial) << "nothing was written before the stop";
    ASSERT_TRUE(r.started && !r.timedOut && r.signal == 0) << r.Describe();
    EXPECT_EQ(r.exitCode, 130) << out;

    // What stays is exactly what finished before the stop, whole.
    std::set<std::string> finished;
    for (const std::string& line : Lines(out)) {
        testkit::Json event = testkit::Json::Parse(line);
        if (event["event"].text != "done") continue;
        const std::string m2v = fs::path(event["output"].text).filename().string();
        finished.insert(m2v);
        finished.insert(m2v.substr(0, m2v.size() - 4) + ".mpa");
    }
    EXPECT_LT(finished.size(), 8u) << "every job finished before the stop";
    EXPECT_EQ(FilesIn(Out()), finished) << out;
    for (const std::string& name : finished) ExpectDecodesCleanly(Out() + name);
}

TEST_F(BatchRun, SpreadsOverGnuParallel)
{
    if (access(PARALLEL_PATH, X_OK) != 0) GTEST_SKIP() << "GNU parallel is not installed";
    std::vector<std::string> argv = {PARALLEL_PATH, "-j2",     BATCH_PATH, "--settings", Settings(), "--format",
                                     "wmv",         "--quiet", "--out",    Out(),        "{}",       ":::"};
    const char* fixtures[] = {"wmv2-wmav2.wmv", "wmv1-wmav1.wmv", "msmpeg4.asf"};
    for (int i = 0; i < 3; ++i) argv.push_back(Source(fixtures[i], "p" + std::to_string(i) + ".wmv"));
    Result r = Run(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FilesIn(Out()), (std::set<std::string>{"p0_ToWmv.wmv", "p1_ToWmv.wmv", "p2_ToWmv.wmv"}));
    for (const std::string& name : FilesIn(Out())) ExpectDecodesCleanly(Out() + name);
}

// On a terminal: a block with one line per running file and a total line, redrawn in place,
// and the total once more at the end.
TEST_F(BatchRun, ShowsProgressLinesOnATerminal)
{
    std::vector<std::string> argv = Command({"--format", "dvd", "--jobs", "2"});
    argv.push_back(Source("long-60s.wmv", "first.wmv"));
    argv.push_back(Source("long-60s.wmv", "second.wmv"));
    const testkit::RunResult r = testkit::Run(argv, {.terminalColumns = 100, .terminalRows = 30});
    const std::string& out = r.out;
    ASSERT_TRUE(r.started && !r.timedOut && r.signal == 0) << r.Describe();
    EXPECT_EQ(r.exitCode, 0) << out;

    const std::regex fileLine(
        R"((first|second)\.wmv +[0-9]+\.[0-9]% +[0-9]+\.[0-9] fps  ([0-9]+:[0-9]{2}:[0-9]{2}|--:--:--) left)");
    const std::regex totalLine(R"(Total: [0-2] of 2 done  [0-9]+\.[0-9]%  ([0-9]+:[0-9]{2}:[0-9]{2}|--:--:--) left)");
    EXPECT_TRUE(std::regex_search(out, fileLine)) << out;
    EXPECT_TRUE(std::regex_search(out, totalLine)) << out;
    EXPECT_NE(out.find("\x1b["), std::string::npos) << "the block is redrawn in place";
    EXPECT_NE(out.find("Total: 2 of 2 done\r\n"), std::string::npos) << out;
    for (const char* name : {"first_ToDvd.m2v", "second_ToDvd.m2v"}) ExpectDecodesCleanly(Out() + name);
}
