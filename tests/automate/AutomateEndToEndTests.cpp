// The built automate binary against the test component (and Riffwright when it is built):
// exact output lines and exit codes. Each run gets its own temporary directory and registry.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/process.h"
#include "common/tempdir.h"
#ifdef RIFFWRIGHT_PATH
#include "media/devices/compressor_catalog.h"
#endif

namespace {

using testkit::RunResult;

// Runs automate on a fixed argument vector (no shell); the environment, and so
// MORVANE_REGISTRY, is the test's.
RunResult RunAutomate(const TempDir& /*dir*/, const std::vector<std::string>& args)
{
    // The binary's path goes first and each element of args follows as it stands, so the quotes,
    // commas and backslashes in a step need no shell quoting.
    std::vector<std::string> argv = {AUTOMATE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult result = testkit::Run(argv);
    // A failed start is recorded without leaving the function, because ASSERT macros cannot be
    // used where a value is returned; the caller still gets a result to check.
    if (!result.started) ADD_FAILURE() << "cannot start " << AUTOMATE_PATH << ": " << result.err;
    EXPECT_FALSE(result.timedOut) << AUTOMATE_PATH << " " << result.Describe();
    return result;
}

// Changes its own copy of the list, so the case it came from keeps its args.
// {"AutomateTest.Object", "save"} becomes {"--register", component path, "AutomateTest.Object",
// "save"}, with the option ahead of the class as the usage line has it.
std::vector<std::string> WithComponent(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--register", AUTOMATE_TEST_COMPONENT_PATH});
    return args;
}

// The tables fill these fields by position, so a new field belongs at the end, with a default. A
// case that leaves err out demands an empty standard error.
struct RunCase {
    const char* name;
    std::vector<std::string> args;  // after --register of the test component
    int exitCode;
    const char* out;       // standard output, exactly
    const char* err = "";  // a part of standard error ("" when it must be empty)
};

class AutomateRun : public testing::TestWithParam<RunCase> {};

TEST_P(AutomateRun, PrintsAndExitsAsExpected)
{
    const RunCase& c = GetParam();
    TempDir dir;
    RunResult r = RunAutomate(dir, WithComponent(c.args));
    // The code tells the outcomes apart: 0 when every step ran, 1 when registration, the class or
    // a step failed, 2 when the command line was refused before any step.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    // An empty text is found in every string, so a search for "" would let unexpected messages
    // pass; the empty case needs the equality check instead.
    if (*c.err)
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else
        EXPECT_EQ(r.err, "");
}

const RunCase kSucceeding[] = {
    {"Properties",
     {"get", "Number",   "put", "Number=-5", "get", "Number",    "get", "number",
      "put", "Real=0.1", "get", "Real",      "put", "Flag=true", "get", "Flag",
      "put", "Flag=0",   "get", "Flag",      "get", "Text",      "put", R"(Text="a \"q\" \\ b\c")",
      "get", "Text",     "get", "Peer",      "put", "Peer=null", "get", "Peer",
      "get", "Self"},
     0,
     "Number = 0\n"
     "Number = -5\n"
     "Number = -5\n"
     "Real = 0.10000000000000001\n"
     "Flag = true\n"
     "Flag = false\n"
     "Text = \"\"\n"
     "Text = \"a \\\"q\\\" \\\\ b\\\\c\"\n"
     "Peer = null\n"
     "Peer = null\n"
     "Self = <object>\n"},
    {"IndexedProperty", {"get", "Item(3)", "call", "Item(-4)"}, 0, "Item = \"item 3\"\nItem = \"item -4\"\n"},
    {"OutAndInOutParameters",
     {"call", R"(Repeat(1,"abc"))", "call", "Repeat(2,", R"("xy"))"},
     0,
     "Repeat = \"abc\"\n"
     "out[1] = \"abc\"\n"
     "out[2] = 3\n"
     "out[3] = 1.5\n"
     "out[4] = false\n"
     "out[5] = <object>\n"
     "Repeat = \"xy\"\n"
     "out[1] = \"xyxy\"\n"
     "out[2] = 4\n"
     "out[3] = 2\n"
     "out[4] = true\n"
     "out[5] = <object>\n"},
    {"SynchronousEventIsPrintedAndCountsForALaterWait",
     {"call", R"(Fire(7,"seven, \"eight\""))", "get", "Number", "wait", "Notified", "1"},
     0,
     "event Notified(7, \"seven, \\\"eight\\\"\")\n"
     "Number = 0\n"},
    {"PostedEventArrivesWhileWaiting",
     {"call", "FireLater(9)", "get", "Number", "wait", "Delayed"},
     0,
     "Number = 0\n"
     "event Delayed(9)\n"},
    // A wait ends with the arrival it waits for; the next wait takes the next arrival.
    {"EachWaitTakesTheNextArrival",
     {"call", "FireLater(1)", "call", "FireLater(2)", "wait", "delayed", "call", R"(Fire(3,""))", "wait", "Delayed"},
     0,
     "event Delayed(1)\n"
     "event Notified(3, \"\")\n"
     "event Delayed(2)\n"},
    {"Save", {"save", "put", "Number=258", "save"}, 0, "0001000000000000\n0001000002010000\n"},
    {"EventsFoundThroughTheRegisteredTypeLibrary",
     {"AutomateTest.Plain", "call", R"(Fire(5,"x"))", "save"},
     0,
     "event Notified(5, \"x\")\n0001000000000000\n"},
    {"ClassById", {"{e61fe7a0-e60e-4cde-93db-6082277e57d1}", "get", "Number"}, 0, "Number = 0\n"},
};

// Steps are counted from 1 after the class, so in "get Number, call Fail, get Real" the message
// names step 2, the line of step 1 stays on standard output and Real is not read. Two Notified
// events that came before the first wait are used up by it together, which leaves the second wait
// to time out. The 0.2 is in seconds and keeps these runs short.
const RunCase kFailing[] = {
    {"FailingCallStopsTheRun",
     {"get", "Number", "call", "Fail", "get", "Real"},
     1,
     "Number = 0\n",
     "step 2 (call Fail): Fail failed (HRESULT 0x80070005)"},
    {"FailingCallWithBadArgument", {"call", R"(Repeat(-1,"a"))"}, 1, "", "HRESULT 0x80070057"},
    {"WaitTimesOut",
     {"get", "Number", "wait", "Delayed", "0.2"},
     1,
     "Number = 0\n",
     "step 2 (wait Delayed 0.2): timed out"},
    // One arrival satisfies one wait; the second needs a new one.
    {"SecondWaitNeedsANewArrival",
     {"call", R"(Fire(1,"a"))", "call", R"(Fire(2,"b"))", "wait", "Notified", "wait", "Notified", "0.2"},
     1,
     "event Notified(1, \"a\")\nevent Notified(2, \"b\")\n",
     "timed out"},
    {"OtherEventsArePrintedWhileWaiting",
     {"call", "FireLater(4)", "wait", "Notified", "0.2"},
     1,
     "event Delayed(4)\n",
     "step 2 (wait Notified 0.2): timed out"},
    {"UnregisteredClass",
     {"AutomateTest.Missing", "get", "Number"},
     1,
     "",
     "class AutomateTest.Missing is not registered"},
};

// Usage errors: nothing runs, so nothing is printed, even for the steps before the bad one.
const RunCase kUsage[] = {
    {"UnknownOption", {"--quiet", "AutomateTest.Object", "save"}, 2, "", "unknown option --quiet"},
    {"MissingClass", {}, 2, "", "class (a ProgID or {CLSID}) is missing"},
    {"MalformedClassId", {"{E61FE7A0-E60E}", "save"}, 2, "", "not a class id"},
    {"NoSteps", {"AutomateTest.Object"}, 2, "", "no steps"},
    {"UnknownStep", {"AutomateTest.Object", "set", "Number=1"}, 2, "", "unknown step: set"},
    {"PutWithoutValue", {"AutomateTest.Object", "put", "Number"}, 2, "", "put needs NAME=VALUE"},
    {"UnterminatedArguments", {"AutomateTest.Object", "call", R"(Fire(1,"x")"}, 2, "", "closing"},
    {"UnknownMember", {"AutomateTest.Object", "get", "Number", "get", "Nope"}, 2, "", "step 2: unknown member Nope"},
    {"ReadOnly", {"AutomateTest.Object", "put", "Self=null"}, 2, "", "Self cannot be written"},
    {"PropertyCalled", {"AutomateTest.Object", "call", "Number"}, 2, "", "Number is not a method"},
    {"MissingArgument", {"AutomateTest.Object", "get", "Item"}, 2, "", "Item takes 1 argument, 0 given"},
    {"TooFewArguments", {"AutomateTest.Object", "call", "Repeat(1)"}, 2, "", "Repeat takes 2 arguments, 1 given"},
    {"RealForInteger", {"AutomateTest.Object", "put", "Number=1.5"}, 2, "", "1.5 is not an integer"},
    {"IntegerTooLarge", {"AutomateTest.Object", "put", "Number=4294967296"}, 2, "", "does not fit"},
    {"UnquotedString", {"AutomateTest.Object", "put", "Text=abc"}, 2, "", "not a string in double quotes"},
    {"NotABoolean", {"AutomateTest.Object", "put", "Flag=yes"}, 2, "", "not a boolean"},
    {"ObjectOtherThanNull", {"AutomateTest.Object", "put", "Peer=1"}, 2, "", "only null"},
    {"UnknownEvent", {"AutomateTest.Object", "call", "FireLater(1)", "wait", "Later"}, 2, "", "unknown event Later"},
    {"BadSeconds", {"AutomateTest.Object", "wait", "Delayed", "soon"}, 2, "", "not a number of seconds"},
};

// Names each instance after its case instead of its position. The names must be unique within a
// suite and hold only letters, digits and underscores, or googletest rejects them.
std::string CaseName(const testing::TestParamInfo<RunCase>& info)
{
    return info.param.name;
}

// The class comes first in every succeeding and failing case but those naming another.
std::vector<RunCase> OnObject(const RunCase* begin, const RunCase* end)
{
    // Copies the table, so the constant cases stay without a class.
    std::vector<RunCase> cases(begin, end);
    for (RunCase& c : cases) {
        // The conditional yields a copy even for front(), so this string does not point into the
        // list that the insert below shifts.
        const std::string& first = c.args.empty() ? std::string() : c.args.front();
        // rfind with position 0 tests for a prefix. "get" matches neither and gets the class put
        // before it; "AutomateTest.Plain" and "{e61fe7a0-..." already name one and stay as they
        // are.
        if (first.rfind("AutomateTest.", 0) != 0 && first.rfind("{", 0) != 0)
            c.args.insert(c.args.begin(), "AutomateTest.Object");
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Succeeding, AutomateRun,
                         testing::ValuesIn(OnObject(std::begin(kSucceeding), std::end(kSucceeding))), CaseName);
INSTANTIATE_TEST_SUITE_P(Failing, AutomateRun, testing::ValuesIn(OnObject(std::begin(kFailing), std::end(kFailing))),
                         CaseName);
// Taken without OnObject, since a class put in front would spoil cases such as MissingClass, whose
// empty list is the very thing tested.
INSTANTIATE_TEST_SUITE_P(Usage, AutomateRun, testing::ValuesIn(std::begin(kUsage), std::end(kUsage)), CaseName);

TEST(AutomateCommand, HelpPrintsUsage)
{
    TempDir dir;
    RunResult r = RunAutomate(dir, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Only the first line is pinned, by a prefix match at position 0; the text below it may change
    // freely.
    EXPECT_EQ(r.out.rfind("usage: automate [--register FILE]... (PROGID | {CLSID}) STEP...\n", 0), 0u) << r.out;
}

TEST(AutomateCommand, RegistrationFailuresExitWithOne)
{
    TempDir dir;
    {
        // The inner block closes the stream, and so flushes the text to disk, before automate
        // opens the file.
        std::ofstream notAModule(dir.File("notes.dll"));
        notAModule << "not a shared object\n";
    }
    // A library that loads but is no component: the platform layer itself.
    const std::string noExports = std::string(MORVANE_COM_PATH);
    // One case for each stage at which registration can stop: the file is absent, it cannot be
    // loaded, or it loads but lacks the entry point.
    const std::pair<std::string, const char*> cases[] = {
        {dir.File("missing.dll"), "no such file"},
        {dir.File("notes.dll"), "cannot register"},
        {noExports, "exports no DllRegisterServer"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        // The class and step are well formed, so exit code 1 comes from the registration, and the
        // empty output shows that save did not run.
        RunResult r = RunAutomate(dir, {"--register", file, "AutomateTest.Object", "save"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

TEST(AutomateCommand, RegistrationPersistsForLaterRuns)
{
    TempDir dir;
    // Asserted rather than expected, because the second run proves nothing unless this one has
    // registered the component.
    ASSERT_EQ(RunAutomate(dir, WithComponent({"AutomateTest.Object", "save"})).exitCode, 0);
    // Has no --register, so the class can only be found through what the first run left in the
    // registry.
    RunResult r = RunAutomate(dir, {"AutomateTest.Object", "get", "Item(1)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Item = \"item 1\"\n");
}

#ifdef RIFFWRIGHT_PATH
TEST(AutomateCommand, RiffwrightDefaultsAndPersistedExtent)
{
    TempDir dir;
    RunResult r = RunAutomate(
        dir, {"--register", RIFFWRIGHT_PATH, "Riffwright.RiffwrightObj", "get", "SourceFile", "put", "OutputFPS=23.976",
              "get", "OutputFPS", "get", "EncodeFramerate", "get", "TimeElapsed", "save"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // OutputFPS comes back as the 32-bit float nearest to 23.976, printed with the digits of a
    // double. The saved stream is three four-byte words, and the frame rate just put is not among
    // them.
    EXPECT_EQ(r.out,
              "SourceFile = \"\"\n"
              "OutputFPS = 23.97599983215332\n"
              "EncodeFramerate = 0\n"
              "TimeElapsed = 0\n"
              "000300004f0300004f030000\n");
}

TEST(AutomateCommand, RiffwrightListsTheCompressorsAndFindsTheSpecialOnes)
{
    TempDir dir;
    RunResult r = RunAutomate(
        dir, {"--register", RIFFWRIGHT_PATH, "Riffwright.RiffwrightObj", "call", "ListAVICompressionCodecs(0)", "call",
              "ListAVICompressionCodecs(1)", "get", "CodecCount(0)", "get", "CodecCount(1)", "call",
              "FindSpecialCodec(\"mp3\")", "call", "FindSpecialCodec(\"divx\")"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each list: the no-compression entry, then every compressor this FFmpeg offers.
    const size_t audio = AvailableCompressors(CLSID_AudioCompressorCategory).size() + 1;
    // Counted at run time with the program's own catalogue, since the set of encoders differs
    // between FFmpeg builds.
    const size_t video = AvailableCompressors(CLSID_VideoCompressorCategory).size() + 1;
    // The counts are read after the list calls that fill them, index 0 for audio and 1 for video.
    // FindSpecialCodec returns its answer through a parameter, hence "out[1]" and no line with its
    // name. The four backslashes in the literal are two in the output, which is the escaped form
    // of one.
    EXPECT_EQ(r.out, "CodecCount = " + std::to_string(audio) + "\n" + "CodecCount = " + std::to_string(video) + "\n" +
                         "out[1] = \"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\\\85MPEG Layer-3\"\n"
                         "out[1] = \"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\\\divx\"\n");
}

// This host draws no windows and so installs no property frame: a codec dialog asked for
// shows nothing, and the run goes on.
TEST(AutomateCommand, RiffwrightsCodecDialogsInAHostWithoutFrames)
{
    TempDir dir;
    // Carries its own double quotes because automate takes string arguments only in quotes; its
    // two backslashes are read as one.
    const std::string divx = "\"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\\\divx\"";
    // The get at the end is there to show that the run went on past both dialog calls.
    RunResult r = RunAutomate(
        dir, {"--register", RIFFWRIGHT_PATH, "Riffwright.RiffwrightObj", "call", "ShowCodecConfigBox(0, " + divx + ")",
              "call", "ShowCodecAboutBox(0, " + divx + ")", "get", "CodecCount(1)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Zero because no ListAVICompressionCodecs call filled the list in this run; the dialog calls
    // themselves print nothing.
    EXPECT_EQ(r.out, "CodecCount = 0\n");
}
#endif

}  // namespace
