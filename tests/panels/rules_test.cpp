// The panels' rules as tables: sizes and rates by list position, first-start codec choices,
// disc sizes and target types, the WMV profile walk and the custom description.
#include <gtest/gtest.h>

#include <set>

#include "settings/PanelRules.h"
#include "workbench/DiscClips.h"

namespace {

// Each table numbers its entries from 0, and the same position means a different rate in each: 5
// is 23.976 for AVI and 29.97 for MPEG. A position outside a table has to answer 0, as "Original"
// does, rather than read past its end.
TEST(PanelRules, SizesAndRatesByPosition)
{
    struct Case {
        int position;
        int width, height;
        double aviFps, mpegFps;
    };
    const Case cases[] = {
        {-1, 0, 0, 0, 0},              // no selection: the source's size and rate
        {0, 0, 0, 0, 0},               // "Original"
        {5, 176, 120, 23.976, 29.97},  //
        {8, 240, 180, 29.976, 60},     // the AVI list's "29.976 fps" is 29.976, not 29.97
        {9, 320, 200, 30, 0},          // beyond the MPEG rates
        {12, 352, 288, 0, 0},
        {16, 720, 576, 0, 0},
        {17, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(OutputWidthAt(c.position), c.width);
        EXPECT_EQ(OutputHeightAt(c.position), c.height);
        EXPECT_DOUBLE_EQ(FrameRateAt(AviFrameRateTable(), c.position), c.aviFps);
        EXPECT_DOUBLE_EQ(FrameRateAt(MpegFrameRateTable(), c.position), c.mpegFps);
    }
    // Seventeen entries make 16 the last valid position, so the row for 17 above is the first one
    // past the end.
    EXPECT_EQ(OutputSizeTable().size(), 17u);
    // The text and the number of an entry are checked apart, since an entry moved in one table
    // would shift every later position.
    EXPECT_STREQ(AviFrameRateTable()[8].text, "29.976 fps");
    EXPECT_STREQ(MpegFrameRateTable()[5].text, "29.97 fps");
}

// Both choosers get the same list and answer a position in it; 0 is the fallback when nothing
// matches. For video, a Div name wins over Cinepak on either side of it: with DivX at 1 and
// Cinepak at 2 the answer is 1.
TEST(PanelRules, FirstStartCodecChoices)
{
    struct Case {
        const char* name;
        std::vector<std::string> names;
        int audio, video;
    };
    const Case cases[] = {
        {"no names", {}, 0, 0},
        {"no match", {"<<< No compression >>>", "PCM", "Huffyuv"}, 0, 0},
        {"Div after Cinepak", {"<<< No compression >>>", "Cinepak Codec", "MPEG Layer-3", "DivX MPEG-4"}, 2, 3},
        {"Div before Cinepak", {"<<< No compression >>>", "DivX MPEG-4", "Cinepak Codec"}, 0, 1},
        {"Cinepak alone", {"x", "Cinepak Codec", "y"}, 0, 1},
        {"two MPEG Layer: the later", {"a", "MPEG Layer-3", "b", "MPEG Layer-2", "c"}, 3, 0},
        {"DIV in capitals, last of two", {"a", "DivX", "XVID DIV4"}, 0, 2},
        {"case matters", {"mpeg layer-3", "divx", "cinepak"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseAudioCompressor(c.names), c.audio);
        EXPECT_EQ(ChooseVideoCompressor(c.names), c.video);
    }
}

// For an unknown disc the two functions fall back differently. The size still follows the TV
// standard, so -1 with standard 1 gives 352 x 288, but the target is 1 and not the 2 that disc 0
// would give.
TEST(PanelRules, DiscSizesTargetsAndMultiplex)
{
    struct Case {
        int disc, tv;
        int width, height, target;
        bool multiplex;
    };
    const Case cases[] = {
        {0, 0, 352, 240, 1, true},  {0, 1, 352, 288, 2, true},  {1, 0, 480, 480, 4, true}, {1, 1, 480, 576, 5, true},
        {2, 0, 720, 480, 6, false}, {2, 1, 720, 576, 7, false}, {5, 0, 352, 240, 1, true}, {-1, 1, 352, 288, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.disc) + "/" + std::to_string(c.tv));
        int width = 0, height = 0;
        EXPECT_TRUE(DiscFrameSize(c.disc, c.tv, &width, &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(DiscTargetType(c.disc, c.tv), c.target);
        EXPECT_EQ(IsMultiplexedTarget(c.target), c.multiplex);
    }
    // Another standard leaves the boxes as they are.
    int width = 11, height = 22;
    EXPECT_FALSE(DiscFrameSize(0, 2, &width, &height));
    EXPECT_FALSE(DiscFrameSize(1, -1, &width, &height));
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 22);
}

// 12 profiles, 3 and 7 kept out of the list; the count is asked before every step.
struct TwelveProfiles {
    // Counted by the lambda in Source(), which captures this, so the struct has to outlive the
    // sources it returns.
    int countReads = 0;
    ProfileSource Source()
    {
        return ProfileSource{[this] {
                                 ++countReads;
                                 return 12L;
                             },
                             [](long i) { return i == 3 || i == 7; }};
    }
};

TEST(PanelRules, ProfileWalkSkipsUnlistedAndTheCustomSlot)
{
    TwelveProfiles profiles;
    int shown = -1;
    // The walk starts at 1, which leaves out slot 0. Stored profile 10 has seven listed profiles
    // before it (1, 2, 4, 5, 6, 8, 9), hence position 7.
    EXPECT_EQ(ListedProfiles(profiles.Source(), 10, &shown), (std::vector<long>{1, 2, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(profiles.countReads, 12);  // once per test of the loop, the last one ending it

    struct Case {
        long stored;
        int shown;
    };
    // Profile 3 is unlisted but inside the walk: two listed profiles precede it, so the answer is
    // 2, where profile 4 stands. The walk does not meet 0, 12 or 40, and they give 0.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {11, 8}, {0, 0}, {12, 0}, {40, 0}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The variable keeps the previous case's answer, so the 0 expected right after 8 shows
        // that it is written even when the stored profile is not met.
        ListedProfiles(profiles.Source(), c.stored, &shown);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(PanelRules, ProfileSelectionGoesBackToItsIndex)
{
    TwelveProfiles profiles;
    // The inverse of the walk: position 4 in 1, 2, 4, 5, 6 is profile 6. The loop below then
    // checks the round trip for the whole list.
    EXPECT_EQ(ProfileIndexForPosition(profiles.Source(), 4), 6);
    const std::vector<long> listed = ListedProfiles(profiles.Source(), 0, nullptr);
    for (size_t position = 0; position < listed.size(); ++position)
        EXPECT_EQ(ProfileIndexForPosition(profiles.Source(), static_cast<int>(position)), listed[position]) << position;

    // A count of 1 leaves just slot 0, so the walk has nothing to visit.
    ProfileSource none{[] { return 1L; }, [](long) { return false; }};
    EXPECT_TRUE(ListedProfiles(none, 10, nullptr).empty());
}

TEST(PanelRules, CustomDescriptionAndQualityText)
{
    // The whole text is compared, including the space that ends it. The next call shows that -1
    // and empty names are written as they come.
    EXPECT_EQ(CustomProfileDescription(30, 10, 90, "Full Frames (uncompressed)", "None (PCM)"),
              "User defined profile. Framerate:30.00, Key Frame:10, Qulity:90, Video Codec Name:Full Frames "
              "(uncompressed), Audio Codec Name:None (PCM) ");
    EXPECT_EQ(CustomProfileDescription(29.97, -1, 0, "", ""),
              "User defined profile. Framerate:29.97, Key Frame:-1, Qulity:0, Video Codec Name:, Audio Codec Name: ");
    // The first 38 characters end with the comma after the rate, enough to see 23.976 rounded to
    // two decimals.
    EXPECT_EQ(CustomProfileDescription(23.976, 3, 100, "v", "a").substr(0, 38),
              "User defined profile. Framerate:23.98,");
    EXPECT_EQ(QualityText(90), "90%");
    EXPECT_EQ(QualityText(0), "0%");
}

}  // namespace
