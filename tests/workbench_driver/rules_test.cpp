// The workbench's value rules: output names and their numbering, the disc name counter, the
// output folder's test and creation, the clean-up of elementary streams, the duration and
// progress texts and the disc clip plan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/naming_cases.h"
#include "common/tempdir.h"
#include "workbench/DiscClips.h"
#include "workbench/ListProgress.h"
#include "workbench/MainWindowLayout.h"
#include "workbench/OutputNaming.h"
#include "workbench/ProgressText.h"

namespace {

PathExistsFn ExistingNames(std::set<std::string> names)
{
    return [names = std::move(names)](const std::string& path) { return names.count(path) != 0; };
}

void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}

}  // namespace

TEST(OutputBaseName, TakesTheTextBetweenTheLastSlashAndTheLastPeriod)
{
    struct Case {
        const char* path;
        const char* base;
    };
    const Case cases[] = {
        {"/clips/holiday.wmv", "holiday"},
        {"/clips/holiday.part.wmv", "holiday.part"},
        {"/clips/holiday", ""},      // no period
        {"/cl.ips/holiday", ""},     // the last period lies in a folder name
        {"holiday.asf", "holiday"},  // no folder at all
        {"/clips/.wmv", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OutputBaseName(c.path), c.base) << c.path;
}

TEST(MakeOutputName, AddsTheFormatSuffixAndStepsPastExistingNames)
{
    const std::string folder = "/out/";
    const std::string source = "/clips/holiday.wmv";
    struct Case {
        const char* name;
        std::string folder;
        std::string source;
        int format;
        int mpegType;
        std::set<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {"AVI", folder, source, 0, 0, {}, "/out/holiday_ToAvi.avi"},
        {"AVI, two taken",
         folder,
         source,
         0,
         0,
         {"/out/holiday_ToAvi.avi", "/out/holiday_ToAvi_1.avi"},
         "/out/holiday_ToAvi_2.avi"},
        {"MPEG-I", folder, source, 1, 0, {}, "/out/holiday_ToMpeg1.mpg"},
        {"MPEG-II", folder, source, 1, 1, {}, "/out/holiday_ToMpeg2.mpg"},
        {"MPEG-II, taken", folder, source, 1, 1, {"/out/holiday_ToMpeg2.mpg"}, "/out/holiday_ToMpeg2_1.mpg"},
        {"unknown MPEG type", folder, source, 1, 7, {}, "/out/holiday.mpg"},
        {"WMV", folder, source, 3, 0, {}, "/out/holiday_ToWmv.wmv"},
        {"WMV, taken", folder, source, 3, 0, {"/out/holiday_ToWmv.wmv"}, "/out/holiday_ToWmv_1.wmv"},
        // Another format's file of the same base name is no collision.
        {"AVI beside WMV", folder, source, 0, 0, {"/out/holiday_ToWmv.wmv"}, "/out/holiday_ToAvi.avi"},
        {"source without extension", folder, "/clips/holiday", 0, 0, {}, "/out/_ToAvi.avi"},
        // A folder without its final "/" is still the folder, never glued to the name.
        {"folder without slash", "/out", source, 0, 0, {}, "/out/holiday_ToAvi.avi"},
        {"folder without slash, taken", "/out", source, 3, 0, {"/out/holiday_ToWmv.wmv"}, "/out/holiday_ToWmv_1.wmv"},
        // The encoder's elementary stream files count: they would be overwritten, then deleted.
        {"MPEG, video stream left",
         folder,
         source,
         1,
         0,
         {"/out/holiday_ToMpeg1_vid.mpg"},
         "/out/holiday_ToMpeg1_1.mpg"},
        {"MPEG, audio stream left",
         folder,
         source,
         1,
         0,
         {"/out/holiday_ToMpeg1_aud.mpg", "/out/holiday_ToMpeg1_1.mpg"},
         "/out/holiday_ToMpeg1_2.mpg"},
        // Only MPEG jobs write elementary streams.
        {"AVI beside streams", folder, source, 0, 0, {"/out/holiday_ToAvi_vid.mpg"}, "/out/holiday_ToAvi.avi"},
        {"MPEG beside DVD results", folder, source, 1, 0, {"/out/holiday_ToMpeg1.m2v"}, "/out/holiday_ToMpeg1.mpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeOutputName(c.folder, c.source, c.format, c.mpegType, ExistingNames(c.existing)), c.expected);
    }
}

// Every job numbers from scratch, and a directory of the candidate's name counts as taken.
TEST(MakeOutputName, CountsFilesAndDirectoriesOnDisk)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    Touch(folder + "holiday_ToAvi.avi");
    std::filesystem::create_directory(folder + "holiday_ToAvi_1.avi");
    EXPECT_EQ(MakeOutputName(folder, "/clips/holiday.wmv", 0, 0), folder + "holiday_ToAvi_2.avi");
    EXPECT_EQ(MakeOutputName(folder, "/clips/holiday.wmv", 3, 0), folder + "holiday_ToWmv.wmv");
    EXPECT_FALSE(PathExists(""));
}

TEST(MakeDiscOutputName, NamesClipsAndNumbersByTheFirstClip)
{
    const std::string folder = "/out/";
    const std::string source = "/clips/holiday.wmv";
    struct Clip {
        int current;
        bool later;
    };
    struct Case {
        const char* name;
        int cdType;
        int isSplitSize;
        int clipCount;
        std::vector<Clip> clips;
        std::set<std::string> existing;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"VCD", 0, 0, 1, {{1, false}}, {}, {"/out/holiday_ToVcd.mpg"}},
        {"SVCD, taken", 1, 0, 1, {{1, false}}, {"/out/holiday_ToSvcd.mpg"}, {"/out/holiday_ToSvcd_1.mpg"}},
        {"DVD", 2, 0, 1, {{1, false}}, {}, {"/out/holiday_ToDvd.mpg"}},
        {"unknown disc type", 9, 0, 1, {{1, false}}, {}, {"/out/holiday_ToDvd.mpg"}},
        // Splitting on, but the source fits into one clip: no clip suffix.
        {"split, one clip", 0, 1, 1, {{1, false}}, {}, {"/out/holiday_ToVcd.mpg"}},
        {"VCD in three clips",
         0,
         1,
         3,
         {{1, false}, {2, true}, {3, true}},
         {},
         {"/out/holiday_ToVcd_clp1.mpg", "/out/holiday_ToVcd_clp2.mpg", "/out/holiday_ToVcd_clp3.mpg"}},
        {"VCD in three clips, first taken",
         0,
         1,
         3,
         {{1, false}, {2, true}, {3, true}},
         {"/out/holiday_ToVcd_clp1.mpg"},
         {"/out/holiday_ToVcd_1_clp1.mpg", "/out/holiday_ToVcd_1_clp2.mpg", "/out/holiday_ToVcd_1_clp3.mpg"}},
        // The number must be free for every clip of the entry, not just the first.
        {"later clip taken",
         0,
         1,
         2,
         {{1, false}, {2, true}},
         {"/out/holiday_ToVcd_clp2.mpg"},
         {"/out/holiday_ToVcd_1_clp1.mpg", "/out/holiday_ToVcd_1_clp2.mpg"}},
        {"later clip's stream left",
         1,
         1,
         3,
         {{1, false}, {2, true}, {3, true}},
         {"/out/holiday_ToSvcd_clp3_aud.mpg"},
         {"/out/holiday_ToSvcd_1_clp1.mpg", "/out/holiday_ToSvcd_1_clp2.mpg", "/out/holiday_ToSvcd_1_clp3.mpg"}},
        // A DVD job ends as .m2v and .mpa: an earlier result of either name takes the number.
        {"DVD result left", 2, 0, 1, {{1, false}}, {"/out/holiday_ToDvd.m2v"}, {"/out/holiday_ToDvd_1.mpg"}},
        {"DVD results and streams left",
         2,
         0,
         1,
         {{1, false}},
         {"/out/holiday_ToDvd.mpa", "/out/holiday_ToDvd_1_vid.mpg"},
         {"/out/holiday_ToDvd_2.mpg"}},
        // VCD and SVCD are multiplexed: a file named like a DVD result is no collision.
        {"VCD beside a DVD-like name", 0, 0, 1, {{1, false}}, {"/out/holiday_ToVcd.m2v"}, {"/out/holiday_ToVcd.mpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int counter = 5;  // whatever an earlier job left
        std::vector<std::string> names;
        for (const Clip& clip : c.clips)
            names.push_back(MakeDiscOutputName(folder, source, clip.current, c.clipCount, clip.later, c.cdType,
                                               c.isSplitSize, counter, ExistingNames(c.existing)));
        EXPECT_EQ(names, c.expected);
    }
}

// The counter is shared by all sources: it is reset only by the next first clip.
TEST(MakeDiscOutputName, KeepsTheCounterBetweenSources)
{
    const std::string folder = "/out/";
    const PathExistsFn exists = ExistingNames({"/out/a_ToVcd_clp1.mpg", "/out/a_ToVcd_1_clp1.mpg"});
    int counter = 0;
    EXPECT_EQ(MakeDiscOutputName(folder, "/c/a.wmv", 1, 2, false, 0, 1, counter, exists), "/out/a_ToVcd_2_clp1.mpg");
    EXPECT_EQ(counter, 2);
    // Another source, its later clip named before its first: the number of the previous source.
    EXPECT_EQ(MakeDiscOutputName(folder, "/c/b.wmv", 2, 2, true, 0, 1, counter, exists), "/out/b_ToVcd_2_clp2.mpg");
    EXPECT_EQ(MakeDiscOutputName(folder, "/c/b.wmv", 1, 2, false, 0, 1, counter, exists), "/out/b_ToVcd_clp1.mpg");
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(MakeDiscOutputName(folder, "/c/b.wmv", 2, 2, true, 0, 1, counter, exists), "/out/b_ToVcd_clp2.mpg");
}

// The same source to DVD twice into one folder: the second job takes the next number, so its
// streams become results of their own and the first results stay as they were. The folder
// comes without its final "/", as an edited param.ini may hold it.
TEST(MakeDiscOutputName, ASecondDvdJobIntoOneFolderIsNumbered)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/out";
    std::filesystem::create_directory(folder);
    Touch(folder + "/x_ToDvd.m2v", "first video");
    Touch(folder + "/x_ToDvd.mpa", "first audio");
    int counter = 0;
    const std::string name = MakeDiscOutputName(folder, "/clips/x.wmv", 1, 1, false, 2, 0, counter);
    EXPECT_EQ(name, folder + "/x_ToDvd_1.mpg");
    Touch(folder + "/x_ToDvd_1_vid.mpg");
    Touch(folder + "/x_ToDvd_1_aud.mpg");
    EXPECT_EQ(CleanUpElementaryStreams(name, true).failure, "");

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"x_ToDvd.m2v", "x_ToDvd.mpa", "x_ToDvd_1.m2v", "x_ToDvd_1.mpa"}));
    std::ifstream first(folder + "/x_ToDvd.m2v");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first video");
}

// A stopped entry's own partial results may be replaced by its next job; anything else that
// took the name since is the user's and stays.
TEST(OwnFile, OnlyTheUnchangedRecordedFileCounts)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    Touch(folder + "x.m2v", "partial");
    const std::optional<OwnFile> own = RecordOwnFile(folder + "x.m2v");
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(RecordOwnFile(folder + "missing.m2v").has_value());
    EXPECT_FALSE(RecordOwnFile(folder).has_value());  // a folder is never a result
    EXPECT_TRUE(IsUnchangedOwnFile(*own, folder + "x.m2v"));
    EXPECT_FALSE(IsUnchangedOwnFile(*own, folder + "y.m2v"));

    // The entry's next DVD job replaces its own partial result.
    Touch(folder + "x_vid.mpg", "whole");
    const PathExistsFn ownResult = [&](const std::string& p) { return IsUnchangedOwnFile(*own, p); };
    EXPECT_EQ(CleanUpElementaryStreams(folder + "x.mpg", true, ownResult).failure, "");
    std::ifstream result(folder + "x.m2v");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(result), {}), "whole");
    EXPECT_FALSE(std::filesystem::exists(folder + "x_vid.mpg"));

    // Once changed, or put in place by someone else, it is no longer ours.
    const std::optional<OwnFile> again = RecordOwnFile(folder + "x.m2v");
    ASSERT_TRUE(again.has_value());
    Touch(folder + "x.m2v", "edited by the user");
    EXPECT_FALSE(IsUnchangedOwnFile(*again, folder + "x.m2v"));
    const std::optional<OwnFile> third = RecordOwnFile(folder + "x.m2v");
    Touch(folder + "other", "edited by the user");  // same size, another file
    std::filesystem::rename(folder + "other", folder + "x.m2v");
    EXPECT_FALSE(IsUnchangedOwnFile(*third, folder + "x.m2v"));
}

TEST(OutputFolder, ExistsOnlyForEnterableDirectories)
{
    TempDir dir;
    const std::string root = dir.Path().string();
    Touch(root + "/file");
    std::filesystem::create_directory(root + "/sealed");
    std::filesystem::permissions(root + "/sealed", std::filesystem::perms::owner_read);
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {root, true}, {root + "/", true}, {root + "/missing/", false}, {root + "/file", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderExists(c.path), c.exists) << c.path;
    // Root may enter anything; everyone else may not enter a folder without search permission.
    if (geteuid() != 0) {
        EXPECT_FALSE(FolderExists(root + "/sealed"));
    }
    std::filesystem::permissions(root + "/sealed", std::filesystem::perms::owner_all);
}

TEST(OutputFolder, CreatesEveryMissingLevel)
{
    TempDir dir;
    const std::string root = dir.Path().string();
    Touch(root + "/file");
    struct Case {
        const char* name;
        std::string path;
        bool created;
    };
    const Case cases[] = {
        {"three new levels", root + "/a/b/c/", true},
        {"no final slash", root + "/d/e", true},
        {"doubled slashes", root + "//f//g/", true},
        {"already there", root + "/a/b/", true},
        {"through a file", root + "/file/h/", false},
        // No folder at all: the outputs would land wherever the process happens to be.
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateFolderPath(c.path), c.created);
        if (c.created) {
            EXPECT_TRUE(FolderExists(c.path));
        }
    }
}

// A hand-edited OutputPath without a leading "/" is taken from the current folder, and its
// first folder is made like every other (there is no drive to start from).
TEST(OutputFolder, CreatesTheFirstLevelOfARelativePath)
{
    TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const bool created = CreateFolderPath("first/second/");
    std::filesystem::current_path(before);
    EXPECT_TRUE(created);
    EXPECT_TRUE(FolderExists(dir.File("first")));
    EXPECT_TRUE(FolderExists(dir.File("first/second")));
}

TEST(CleanUpElementaryStreams, DeletesOrRenamesTheTwoStreams)
{
    struct Case {
        const char* name;
        bool dvd;
        std::vector<std::string> before;  // files in the folder (with content "new" unless named *.old)
        std::vector<std::string> after;
        bool failure;
    };
    const Case cases[] = {
        {"MPEG: both deleted", false, {"x.mpg", "x_vid.mpg", "x_aud.mpg"}, {"x.mpg"}, false},
        {"MPEG: only video", false, {"x.mpg", "x_vid.mpg"}, {"x.mpg"}, false},
        {"DVD: renamed", true, {"x_vid.mpg", "x_aud.mpg"}, {"x.m2v", "x.mpa"}, false},
        // An earlier result of the same name stays, and so does the new one.
        {"DVD: target exists", true, {"x_vid.mpg", "x_aud.mpg", "x.m2v"}, {"x.m2v", "x.mpa", "x_vid.mpg"}, true},
        {"nothing there", true, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.Path().string() + "/";
        for (const std::string& f : c.before) Touch(folder + f, f);
        ElementaryStreamCleanUp result = CleanUpElementaryStreams(folder + "x.mpg", c.dvd);
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename() != "registry.reg") left.insert(entry.path().filename().string());
        EXPECT_EQ(left, std::set<std::string>(c.after.begin(), c.after.end()));
        EXPECT_EQ(!result.failure.empty(), c.failure) << result.failure;
        if (c.failure) {
            EXPECT_NE(result.failure.find("x.m2v exists"), std::string::npos) << result.failure;
            std::ifstream kept(folder + "x.m2v");
            std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, "x.m2v");  // the earlier file, untouched
        }
    }
}

// With no output file (no MPEG job since start) there is no stem: nothing is touched.
TEST(CleanUpElementaryStreams, DoesNothingWithoutAnOutputFile)
{
    TempDir dir;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Touch("_vid.mpg");
    Touch("_aud.mpg");
    ElementaryStreamCleanUp result = CleanUpElementaryStreams("", true);
    EXPECT_TRUE(result.failure.empty());
    EXPECT_TRUE(std::filesystem::exists("_vid.mpg"));
    EXPECT_TRUE(std::filesystem::exists("_aud.mpg"));
    EXPECT_FALSE(std::filesystem::exists(".m2v"));
    std::filesystem::current_path(here);
}

TEST(ProgressText, FormatsDurationsInTenths)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {3725.46, "01:02:05.4"}, {59.99, "00:00:59.9"}, {36000, "10:00:00.0"},
        {0.05, "00:00:00.0"},    {1.5, "00:00:01.5"},   {360000, "100:00:00.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(ProgressText, ShowsPositionTotalAndElapsedTime)
{
    struct Case {
        double position, total, elapsed;
        bool setRange;
        int rangeUpper, barPosition;
        const char* elapsedText;
        const char* caption;
    };
    const Case cases[] = {
        {12.34, 100, 5.9, true, 10000, 1200, "00:00:05", "12.3%  [12.3s/100.0s]"},
        {0, 7.5, 0, true, 750, 0, "00:00:00", "0.0%  [0.0s/7.5s]"},
        // A position past the end is cut to the total.
        {120, 100, 3661, true, 10000, 10000, "01:01:01", "100.0%  [100.0s/100.0s]"},
        // No total yet: the bar keeps its range and shows no text.
        {3, 0, 360000, false, 0, 0, "100:00:00", ""},
        {0, 0.00005, 1, false, 0, 0, "00:00:01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ProgressDisplay d = MakeProgressDisplay(c.position, c.total, c.elapsed);
        EXPECT_EQ(d.setRange, c.setRange);
        if (c.setRange) {
            EXPECT_EQ(d.rangeUpper, c.rangeUpper);
        }
        EXPECT_EQ(d.position, c.barPosition);
        EXPECT_EQ(d.elapsed, c.elapsedText);
        EXPECT_EQ(d.caption, c.caption);
    }
}

// The texts keep their period as decimal mark under a desktop language that uses a comma.
TEST(ProgressText, IgnoresTheUsersNumberFormat)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(MakeProgressDisplay(12.34, 100, 0).caption, "12.3%  [12.3s/100.0s]");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The whole list's progress: by source duration, the current job's share (a split disc job's
// earlier clips included), speed from the job's own time, the list's estimate from the run's.
TEST(ListProgress, WeighsEntriesBySourceDuration)
{
    using E = ListProgressEntry;
    struct Case {
        const char* name;
        ListProgressInput in;
        int fileNumber;
        double percent;
        std::string speedText;
        std::string listCaption;
        std::string title;
    };
    const Case cases[] = {
        {"first of three, 10 s of 30 in 5 s, 25 fps",
         {{E{30, false, true}, E{60, false, false}, E{10, false, false}}, 10, 30, 5, 5, 25},
         1,
         10.0,
         "50.0 fps, 2.0x real time, 00:00:10 left",
         "File 1 of 3  10.0%  00:00:05 elapsed, about 00:00:45 left",
         "10% - Morvane"},
        {"second after a failed first, no frame rate known",
         {{E{30, true, false}, E{60, false, true}, E{10, false, false}}, 30, 60, 10, 40, 0},
         2,
         60.0,
         "3.0x real time, 00:00:10 left",
         "File 2 of 3  60.0%  00:00:40 elapsed, about 00:00:27 left",
         "60% - Morvane"},
        {"clip 3 of 4 of a split job, half through",
         {{E{80, false, true, 3, 4}}, 10, 20, 4, 50, 0},
         1,
         62.5,
         "2.5x real time, 00:00:04 left",
         "File 1 of 1  62.5%  00:00:50 elapsed, about 00:00:30 left",
         "62% - Morvane"},
        {"just started: nothing measured yet",
         {{E{30, false, true}, E{30, false, false}}, 0, 0, 0, 0.2, 25},
         1,
         0.0,
         "",
         "File 1 of 2  0.0%  00:00:00 elapsed",
         "0% - Morvane"},
        {"position past the total counts as the total",
         {{E{10, false, true}}, 15, 10, 2, 2, 0},
         1,
         100.0,
         "5.0x real time, 00:00:00 left",
         "File 1 of 1  100.0%  00:00:02 elapsed, about 00:00:00 left",
         "100% - Morvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListProgressDisplay d = MakeListProgress(c.in, "Morvane");
        EXPECT_EQ(d.fileNumber, c.fileNumber);
        EXPECT_EQ(d.fileCount, static_cast<int>(c.in.entries.size()));
        EXPECT_NEAR(d.percent, c.percent, 1e-9);
        EXPECT_EQ(d.speedText, c.speedText);
        EXPECT_EQ(d.listCaption, c.listCaption);
        EXPECT_EQ(d.title, c.title);
    }
}

TEST(DiscClips, DiscTypesTheirSecondsPerMByteAndSplitSizes)
{
    struct Case {
        int targetType;
        bool dvd, multiplexed;
        double k;
        int splitSize;  // of SplitSizeVCD 650, SplitSizeDVD 4000
    };
    const Case cases[] = {
        {1, false, true, 6.006, 650}, {2, false, true, 6.006, 650}, {4, false, true, 3.079, 650},
        {5, false, true, 3.079, 650}, {6, true, false, 1.25, 4000}, {7, true, false, 1.25, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetType);
        EXPECT_EQ(IsDvdTarget(c.targetType), c.dvd);
        EXPECT_EQ(IsMultiplexedTarget(c.targetType), c.multiplexed);
        EXPECT_DOUBLE_EQ(SecondsPerMByte(c.targetType), c.k);
        EXPECT_EQ(SplitSizeOf(c.targetType, 650, 4000), c.splitSize);
    }
}

TEST(DiscClips, CountsClipsAndTheirRanges)
{
    struct Case {
        const char* name;
        int targetType;
        bool splitting;
        int splitSize;
        double duration;
        std::vector<ClipRange> clips;
    };
    const Case cases[] = {
        {"VCD, 600", 1, true, 600, 7500, {{0, 3603.6}, {3603.6, 7207.2}, {7207.2, 7500}}},
        {"SVCD, 700", 4, true, 700, 5000, {{0, 2155.3}, {2155.3, 4310.6}, {4310.6, 5000}}},
        {"DVD, 4096", 7, true, 4096, 3600, {{0, 3600}}},
        {"shorter than a clip", 2, true, 600, 3000, {{0, 3000}}},
        // An exact multiple of the clip length gives no empty clip at the duration.
        {"exact multiple", 6, true, 2, 5.0, {{0, 2.5}, {2.5, 5.0}}},
        {"exact multiple, VCD", 1, true, 600, 7207.2, {{0, 3603.6}, {3603.6, 7207.2}}},
        {"just past a multiple", 6, true, 2, 5.01, {{0, 2.5}, {2.5, 5.0}, {5.0, 5.01}}},
        {"not split", 1, false, 600, 7500, {{0, 7500}}},
        // Only an edited param.ini holds a split size of 0: nothing is split.
        {"split size 0", 1, true, 0, 7500, {{0, 7500}}},
        {"negative split size", 1, true, -5, 7500, {{0, 7500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double k = SecondsPerMByte(c.targetType);
        const int n = DiscClipCount(c.duration, c.splitting, c.splitSize, k);
        ASSERT_EQ(n, static_cast<int>(c.clips.size()));
        for (int clip = 1; clip <= n; ++clip) {
            ClipRange range = DiscClipRange(clip, n, c.duration, c.splitSize, k);
            EXPECT_NEAR(range.start, c.clips[size_t(clip - 1)].start, 1e-9) << "clip " << clip;
            EXPECT_NEAR(range.end, c.clips[size_t(clip - 1)].end, 1e-9) << "clip " << clip;
        }
    }
}

// The names the driver gives each job, from the same table morvane-batch's runs are checked
// against: format and disc settings as the panels store them, the folder's files as they are.
TEST(OutputNaming, NamesEveryJobOfTheSharedTable)
{
    const std::string folder = "/out/";
    for (const NamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.name);
        std::set<std::string> existing;
        for (const std::string& name : c.existing) existing.insert(folder + name);
        const PathExistsFn exists = ExistingNames(existing);
        const std::string source = std::string("/clips/") + c.source;
        const std::string format = c.format;
        std::vector<std::string> names;
        if (format == "avi" || format == "mpeg1" || format == "mpeg2" || format == "wmv") {
            const int index = format == "avi" ? 0 : format == "wmv" ? 3 : 1;
            names.push_back(MakeOutputName(folder, source, index, format == "mpeg2" ? 1 : 0, exists));
        } else {
            const int cdType = format == "vcd" ? 0 : format == "svcd" ? 1 : 2;
            const int targetType = (cdType == 0 ? 1 : cdType == 1 ? 4 : 6) + (c.pal ? 1 : 0);
            const bool split = c.splitMBytes > 0;
            const int clips = DiscClipCount(c.duration, split, c.splitMBytes, SecondsPerMByte(targetType));
            int counter = 0;
            for (int clip = 1; clip <= clips; ++clip) {
                const std::string name =
                    MakeDiscOutputName(folder, source, clip, clips, clip > 1, cdType, split ? 1 : 0, counter, exists);
                std::vector<std::string> results = JobResultNames(name, 2, cdType);
                // Without multiplexing (DVD) the output itself is never written.
                if (!IsMultiplexedTarget(targetType)) results.erase(results.begin());
                names.insert(names.end(), results.begin(), results.end());
            }
        }
        std::vector<std::string> expected;
        for (const std::string& name : c.expected) expected.push_back(folder + name);
        EXPECT_EQ(names, expected);
    }
}

// How the main window's controls follow its growth.
TEST(MainWindowLayout, AnchorsMoveAndGrowByTheExtraRoom)
{
    const CRect base(10, 20, 110, 70);
    const struct {
        unsigned anchors;
        int dx, dy;
        CRect expected;
    } cases[] = {
        {kAnchorNone, 40, 30, CRect(10, 20, 110, 70)},
        {kGrowX | kGrowY, 40, 30, CRect(10, 20, 150, 100)},
        {kMoveY | kGrowX, 40, 30, CRect(10, 50, 150, 100)},
        {kMoveX | kMoveY, 40, 30, CRect(50, 50, 150, 100)},
        {kMoveY | kCentreX, 41, 30, CRect(30, 50, 130, 100)},
        {kMoveX | kGrowY, -40, -30, CRect(10, 20, 110, 70)},  // never below the template
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchors);
        const CRect r = AnchoredRect(base, c.anchors, c.dx, c.dy);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}
