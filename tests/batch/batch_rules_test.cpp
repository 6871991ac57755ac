// morvane-batch's value rules: the command line, the JSON lines and terminal lines, the codec
// lookup, the settings laid over param.ini and the job plans with their names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchOutput.h"
#include "BatchPlan.h"
#include "BatchSettings.h"
#include "common/naming_cases.h"

using namespace batch;

namespace {

// Gives back default options when the line is refused, with the reason left in error, so callers
// must check error before they trust the fields.
BatchOptions Parse(const std::vector<std::string>& args, std::string* error)
{
    BatchOptions options;
    if (!ParseBatchCommandLine(args, &options, error)) return BatchOptions{};
    // Lets one string serve several calls in a test: an earlier message cannot be taken for a
    // failure of this call.
    error->clear();
    return options;
}

// Goes through the real loader with a path that does not exist, so the tests depend neither on a
// settings file of the machine nor on a second list of defaults.
ConverterSettings Defaults()
{
    ConverterSettings s;
    s.LoadFrom("/nonexistent/param.ini");  // every key's default
    return s;
}

}  // namespace

TEST(BatchCommandLine, ReadsEveryOption)
{
    std::string error;
    // Mixes both ways to give a value, "--format dvd" and "--tv=pal". After the bare "--"
    // everything is a file, which is how "--b.wmv" gets through.
    BatchOptions o = Parse({"--format", "dvd", "--tv=pal", "--out", "/o", "--settings", "/s.ini", "--split", "700",
                            "--jobs", "3", "--json", "a.wmv", "--", "--b.wmv"},
                           &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.format, OutputKind::Dvd);
    EXPECT_TRUE(o.pal);
    EXPECT_EQ(o.outDir, "/o");
    EXPECT_EQ(o.settingsFile, "/s.ini");
    EXPECT_EQ(o.splitMBytes, 700);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.wmv", "--b.wmv"}));

    // Format and size are matched without regard to case: "AVI" and "352X288" are accepted.
    o = Parse({"--format", "AVI", "--size", "352X288", "--fps", "29.976", "--video-codec", "divx", "x.wmv"}, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.sizeIndex, 12);
    EXPECT_EQ(o.fpsIndex, 8);  // the AVI list's "29.976 fps"
    EXPECT_EQ(o.videoCodec, "divx");
    // The frame rate index counts within the list of the chosen format, so nearly equal rates get
    // 8 for AVI and 5 here; an index means nothing without its format.
    o = Parse({"--format", "mpeg2", "--fps", "29.97", "--size", "original", "x.wmv"}, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.fpsIndex, 5);  // the MPEG list's "29.97 fps"
    EXPECT_EQ(o.sizeIndex, 0);
    // The one request that needs neither a format nor a file.
    o = Parse({"--list-codecs"}, &error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(o.listCodecs);
}

TEST(BatchCommandLine, UsageErrorsSayWhatDoesNotFit)
{
    // Several cases are valid values in the wrong place: 29.97 is in the MPEG list but not in the
    // AVI one, and a split of 10 is in range but avi has no discs to split. Others sit just
    // outside a rule, such as 353x288, or "2x", where a number is followed by something else.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--format", "mov", "a.wmv"}, "unknown format 'mov'"},
        {{"--format", "avi", "--colour", "a.wmv"}, "unknown option '--colour'"},
        {{"--format", "avi"}, "no files to convert"},
        {{"a.wmv"}, "--format is missing"},
        {{"--format"}, "option --format needs a value"},
        {{"--format", "vcd", "--tv", "secam", "a.wmv"}, "unknown TV standard 'secam'"},
        {{"--format", "avi", "--size", "353x288", "a.wmv"}, "unknown size '353x288'"},
        {{"--format", "avi", "--fps", "29.97", "a.wmv"}, "unknown frame rate '29.97'"},
        {{"--format", "wmv", "--size", "352x288", "a.wmv"}, "--size applies to avi, mpeg1 and mpeg2 only"},
        {{"--format", "mpeg1", "--video-codec", "divx", "a.wmv"}, "--video-codec applies to avi only"},
        {{"--format", "avi", "--profile", "3", "a.wmv"}, "--profile applies to wmv only"},
        {{"--format", "wmv", "--profile", "0", "a.wmv"}, "--profile needs a profile number"},
        {{"--format", "avi", "--split", "10", "a.wmv"}, "--split applies to vcd, svcd and dvd only"},
        {{"--format", "vcd", "--split", "5000", "a.wmv"}, "--split needs a size in MBytes from 1 to 4096"},
        {{"--format", "avi", "--jobs", "0", "a.wmv"}, "--jobs needs a number of 1 or more"},
        {{"--format", "avi", "--jobs", "2x", "a.wmv"}, "--jobs needs a number of 1 or more"},
        {{"--format", "avi", "--json", "--quiet", "a.wmv"}, "--json and --quiet exclude each other"},
        {{"--format", "avi", "--json=yes", "a.wmv"}, "option --json takes no value"},
    };
    // Options and error are made anew for each case, so nothing carries over from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        BatchOptions o;
        std::string error;
        EXPECT_FALSE(ParseBatchCommandLine(c.args, &o, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(BatchOutput, WritesTheFourJsonLines)
{
    EXPECT_EQ(JsonStart("/v/a.wmv", "/o/a_ToWmv.wmv"),
              R"({"event":"start","file":"/v/a.wmv","output":"/o/a_ToWmv.wmv"})");
    // Percent and rate keep one decimal and the time left is rounded to whole seconds: 71.6 gives
    // 72. 42.25 lies exactly halfway and goes to the even digit, 42.2.
    EXPECT_EQ(JsonProgress("a.wmv", 42.25, 87.14, 71.6),
              R"({"event":"progress","file":"a.wmv","percent":42.2,"fps":87.1,"eta":72})");
    // An unknown time left is written as null, so a reader can tell it from 0 seconds.
    EXPECT_EQ(JsonProgress("a.wmv", 0, 0, std::nullopt),
              R"({"event":"progress","file":"a.wmv","percent":0.0,"fps":0.0,"eta":null})");
    EXPECT_EQ(JsonDone("a.wmv", "o.wmv", 12.345), R"({"event":"done","file":"a.wmv","output":"o.wmv","seconds":12.3})");
    EXPECT_EQ(JsonFailed("a.wmv", "bad"), R"({"event":"failed","file":"a.wmv","error":"bad"})");
    // Names are the user's: every character that JSON reserves is escaped.
    EXPECT_EQ(JsonString("say \"hi\"\\\n\t\x01 é"), R"("say \"hi\"\\\n\t\u0001 é")");
}

TEST(BatchOutput, TerminalLinesShowNamePercentRateAndTimeLeft)
{
    // The last argument is the width of the name column. The folder is dropped and "holiday.wmv",
    // 11 characters, is padded to 14; 72 seconds show as 0:01:12.
    EXPECT_EQ(TerminalFileLine("/videos/holiday.wmv", 42.34, 87.1, 72, 14),
              "holiday.wmv      42.3%    87.1 fps  0:01:12 left");
    // A name too long for the column keeps its end, and with it the extension: three dots and the
    // last seven characters make up the width of 10.
    EXPECT_EQ(TerminalFileLine("/v/a-very-long-name.wmv", 5, 1, std::nullopt, 10),
              "...ame.wmv    5.0%     1.0 fps  --:--:-- left");
    EXPECT_EQ(TerminalTotalLine(3, 1, 8, 37.5, 3661), "Total: 3 of 8 done, 1 failed  37.5%  1:01:01 left");
    // With no failures the "failed" part is left out altogether.
    EXPECT_EQ(TerminalTotalLine(0, 0, 2, 0, std::nullopt), "Total: 0 of 2 done  0.0%  --:--:-- left");
}

TEST(BatchSettings, FindsCompressorsByAUniquePartOfTheirName)
{
    const std::vector<std::string> names = {"<<< No compression >>>", "Cinepak Codec", "DivX MPEG-4 Codec",
                                            "Xvid MPEG-4 Codec",      "MPEG Layer-3",  "MPEG Layer-2"};
    // A query must fit exactly one name. "mpeg layer-3" does, while "MPEG-4" fits both DivX and
    // Xvid and "layer" fits both Layer entries, so these give -1 rather than the first match. The
    // index counts the no-compression entry as 0, which puts Cinepak at 1.
    const struct {
        const char* query;
        int index;
        const char* error;
    } cases[] = {
        {"cinepak", 1, ""},
        {"DIVX", 2, ""},
        {"mpeg layer-3", 4, ""},
        {"MPEG-4", -1, "names several"},
        {"layer", -1, "names several"},
        {"theora", -1, "no video compressor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::string error;
        EXPECT_EQ(FindCodec(names, c.query, "video", &error), c.index);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(BatchSettings, OptionsOverrideOnlyWhatTheyName)
{
    ConverterSettings s = Defaults();
    // These three play the part of values read from param.ini; the command lines below name none
    // of them.
    s.Vcd.IsSplitSize = 1;
    s.Vcd.SplitSizeVCD = 650;
    s.Mpeg.VideoRate = 2000;
    std::string error;
    ApplyOptions(Parse({"--format", "svcd", "--tv", "pal", "--out", "/o", "a.wmv"}, &error), &s);
    // The disc formats share OutputFormat 2 and are told apart by CDType, 1 for SVCD and 2 for
    // DVD.
    EXPECT_EQ(s.Main.OutputFormat, 2);
    EXPECT_EQ(s.Vcd.CDType, 1);
    EXPECT_EQ(s.Vcd.TVType, 1);
    // The folder gains its closing slash here; "/o" was given.
    EXPECT_EQ(s.Main.OutputPath, "/o/");
    EXPECT_EQ(s.Vcd.IsSplitSize, 1);  // param.ini's split stays
    EXPECT_EQ(s.Vcd.SplitSizeVCD, 650);
    EXPECT_EQ(s.Mpeg.VideoRate, 2000);

    // Laid over the same settings as before, which shows what a second line resets: the TV type
    // goes back to NTSC although PAL was set, while the VCD split size stays, as DVD has a field
    // of its own.
    ApplyOptions(Parse({"--format", "dvd", "--split", "100", "a.wmv"}, &error), &s);
    EXPECT_EQ(s.Vcd.CDType, 2);
    EXPECT_EQ(s.Vcd.TVType, 0);  // NTSC unless --tv pal
    EXPECT_EQ(s.Vcd.SplitSizeDVD, 100);
    EXPECT_EQ(s.Vcd.SplitSizeVCD, 650);

    ConverterSettings w = Defaults();
    // Starts from the other profile type to show that --profile changes two settings: the index,
    // and the type back to 0.
    w.Wmv.ProfileType = 1;
    ApplyOptions(Parse({"--format", "wmv", "--profile", "4", "a.wmv"}, &error), &w);
    EXPECT_EQ(w.Main.OutputFormat, 3);
    EXPECT_EQ(w.Wmv.ProfileType, 0);
    EXPECT_EQ(w.Wmv.ProfilesIndex, 4);

    ConverterSettings m = Defaults();
    ApplyOptions(Parse({"--format", "mpeg2", "--size", "352x288", "--fps", "25", "a.wmv"}, &error), &m);
    EXPECT_EQ(m.Mpeg.MPEGType, 1);
    EXPECT_EQ(m.Mpeg.WidthHeightIndex, 12);
    EXPECT_EQ(m.Mpeg.FramerateIndex, 3);
    // The size index went to the MPEG settings only; the AVI settings have their own.
    EXPECT_EQ(m.Avi.WidthHeightIndex, 0);
}

// The plans name every job as the shared table says the program does.
TEST(BatchPlan, NamesEveryJobOfTheSharedTable)
{
    for (const NamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--format", c.format, "--out", "/out"};
        // Options are added only where the case asks for them, so the rest run on the defaults; a
        // split of 0 means none, as --split accepts only 1 and up.
        if (c.pal) args.insert(args.end(), {"--tv", "pal"});
        if (c.splitMBytes > 0) args.insert(args.end(), {"--split", std::to_string(c.splitMBytes)});
        args.push_back(c.source);
        std::string error;
        BatchOptions options = Parse(args, &error);
        ASSERT_EQ(error, "");
        ConverterSettings s = Defaults();
        ApplyOptions(options, &s);
        // Stands in for the output folder: the plan asks the callback below whether a path is
        // taken, so no file has to be made.
        std::set<std::string> existing;
        for (const std::string& name : c.existing) existing.insert("/out/" + name);
        const JobPlan plan = PlanJob(s, std::string("/clips/") + c.source, c.duration,
                                     [&](const std::string& path) { return existing.count(path) > 0; });
        std::vector<std::string> expected;
        for (const std::string& name : c.expected) expected.push_back("/out/" + name);
        // Compares whole lists, so the order and number of the results count as well as the names.
        EXPECT_EQ(plan.results, expected);
    }
}

TEST(BatchPlan, JobsRunningAtOnceNeverShareAName)
{
    ConverterSettings s = Defaults();
    // A folder that does not exist holds no files, so a clash of names can come only from the
    // book's own reservations.
    s.Main.OutputPath = "/nonexistent-folder/";
    s.Main.OutputFormat = 2;
    s.Vcd.CDType = 2;  // DVD: the results are the renamed streams
    NameBook book;
    const JobPlan a = book.Reserve(s, "/x/holiday.wmv", 10);
    // Another folder but the same base name, reserved while a still holds its own.
    const JobPlan b = book.Reserve(s, "/y/holiday.wmv", 10);
    EXPECT_EQ(a.results, (std::vector<std::string>{"/nonexistent-folder/holiday_ToDvd.m2v",
                                                   "/nonexistent-folder/holiday_ToDvd.mpa"}));
    // The suffix goes on the name of the run's output, the .mpg, although the results of a DVD job
    // are the .m2v and .mpa streams.
    EXPECT_EQ(b.runs.at(0).output, "/nonexistent-folder/holiday_ToDvd_1.mpg");
    // Only a is released; b keeps its "_1" name, which does not stand in the way of the plain one.
    book.Release(a);
    // Once a job has ended its name is free again (on disk its file then counts).
    EXPECT_EQ(book.Reserve(s, "/z/holiday.wmv", 10).runs.at(0).output, "/nonexistent-folder/holiday_ToDvd.mpg");
}
