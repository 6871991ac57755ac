// One table of output names, read by the program's naming tests (through its naming rules)
// and by morvane-batch's tests (through whole runs of the tool), so that both name every
// output the same way for the same settings.
//
// Each case: the output format as morvane-batch's --format spells it, the TV standard, the
// split size (0: not split), the source's file name and length, the files already in the
// output folder, and the files the job leaves there, in order.
#pragma once

#include <string>
#include <vector>

struct NamingCase {
    const char* name;  // a test name: letters, digits and underscores
    const char* format;
    bool pal;
    int splitMBytes;
    const char* source;
    double duration;  // seconds: 1.5 (a short clip) or 60 (a minute)
    std::vector<std::string> existing;
    std::vector<std::string> expected;
};

inline const std::vector<NamingCase>& NamingCases()
{
    static const std::vector<NamingCase> cases = {
        {"Avi", "avi", false, 0, "holiday.wmv", 1.5, {}, {"holiday_ToAvi.avi"}},
        {"AviTwoTaken",
         "avi",
         false,
         0,
         "holiday.wmv",
         1.5,
         {"holiday_ToAvi.avi", "holiday_ToAvi_1.avi"},
         {"holiday_ToAvi_2.avi"}},
        {"AviNoExtension", "avi", false, 0, "holiday", 1.5, {}, {"_ToAvi.avi"}},
        {"Mpeg1", "mpeg1", false, 0, "holiday.wmv", 1.5, {}, {"holiday_ToMpeg1.mpg"}},
        {"Mpeg2Taken", "mpeg2", false, 0, "holiday.wmv", 1.5, {"holiday_ToMpeg2.mpg"}, {"holiday_ToMpeg2_1.mpg"}},
        {"WmvBesideAvi", "wmv", false, 0, "holiday.wmv", 1.5, {"holiday_ToAvi.avi"}, {"holiday_ToWmv.wmv"}},
        {"VcdPal", "vcd", true, 0, "holiday.wmv", 1.5, {}, {"holiday_ToVcd.mpg"}},
        {"SvcdTaken", "svcd", false, 0, "holiday.wmv", 1.5, {"holiday_ToSvcd.mpg"}, {"holiday_ToSvcd_1.mpg"}},
        {"SplitShorterThanAClip", "svcd", false, 600, "holiday.wmv", 1.5, {}, {"holiday_ToSvcd.mpg"}},
        {"Dvd", "dvd", false, 0, "holiday.wmv", 1.5, {}, {"holiday_ToDvd.m2v", "holiday_ToDvd.mpa"}},
        // A name is taken while any file its job would write exists: results and side files.
        {"DvdResultTaken",
         "dvd",
         false,
         0,
         "holiday.wmv",
         1.5,
         {"holiday_ToDvd.mpa"},
         {"holiday_ToDvd_1.m2v", "holiday_ToDvd_1.mpa"}},
        {"Mpeg1StreamLeftBeside",
         "mpeg1",
         false,
         0,
         "holiday.wmv",
         1.5,
         {"holiday_ToMpeg1_vid.mpg"},
         {"holiday_ToMpeg1_1.mpg"}},
        // 20 MBytes of DVD last 25 s: a minute makes three clips.
        {"DvdInThreeClips",
         "dvd",
         false,
         20,
         "holiday.wmv",
         60,
         {},
         {"holiday_ToDvd_clp1.m2v", "holiday_ToDvd_clp1.mpa", "holiday_ToDvd_clp2.m2v", "holiday_ToDvd_clp2.mpa",
          "holiday_ToDvd_clp3.m2v", "holiday_ToDvd_clp3.mpa"}},
        // 4 MBytes of VCD last 24.024 s; the first clip's name is taken, so every clip is numbered.
        {"VcdInThreeClipsFirstTaken",
         "vcd",
         false,
         4,
         "holiday.wmv",
         60,
         {"holiday_ToVcd_clp1.mpg"},
         {"holiday_ToVcd_1_clp1.mpg", "holiday_ToVcd_1_clp2.mpg", "holiday_ToVcd_1_clp3.mpg"}},
        {"VcdInThreeClipsLastTaken",
         "vcd",
         false,
         4,
         "holiday.wmv",
         60,
         {"holiday_ToVcd_clp3.mpg"},
         {"holiday_ToVcd_1_clp1.mpg", "holiday_ToVcd_1_clp2.mpg", "holiday_ToVcd_1_clp3.mpg"}},
    };
    return cases;
}
