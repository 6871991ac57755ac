// ProbeSourceFile as the program's Add uses it: ok exactly for playable files, the facts as an
// independent reader (ffprobe) sees them, and a successful call for every input.
#include "pswright_host.h"

namespace {

using ProbeTest = PswrightHost;

struct PlayableCase {
    std::string path;
    std::string reference;  // what ffprobe reads (the entry for a playlist)
};

TEST_F(ProbeTest, PlayableFilesAreOkWithTheirFacts)
{
    const PlayableCase cases[] = {
        {FixturePath("wmv2-wmav2.wmv"), ""},
        {FixturePath("wmv1-wmav1.wmv"), ""},
        {FixturePath("msmpeg4.asf"), ""},
        {FixturePath("video-only.wmv"), ""},
        {FixturePath("audio-only.wma"), ""},
        {FixturePath("odd-size.asf"), ""},
        {FixturePath("slideshow-1fps.wmv"), ""},
        {FixturePath("clip.asx"), FixturePath("wmv2-wmav2.wmv")},
        {SharedMediaPath("slideshow-1fps.wmv"), ""},
        {SharedMediaPath("audio-only.wma"), ""},
    };
    for (const PlayableCase& c : cases) {
        SCOPED_TRACE(c.path);
        testkit::MediaInfo reference = testkit::Probe(c.reference.empty() ? c.path : c.reference);
        // An empty reference would expect size 0 by 0 and no audio from the probe, so a file that
        // ffprobe cannot read must stop the test here instead of passing for the wrong reason.
        ASSERT_TRUE(reference.HasStreams());
        ProbeAnswer a = Probe(c.path);
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_TRUE(a.ok);
        EXPECT_NEAR(a.duration, reference.duration, 0.1);
        const testkit::StreamInfo* video = reference.First("video");
        // A file without a video stream has to report 0 by 0, so the audio-only cases check the
        // zeros as well.
        EXPECT_EQ(a.width, video ? video->width : 0);
        EXPECT_EQ(a.height, video ? video->height : 0);
        EXPECT_EQ(a.frameRate > 0, video != nullptr);
        EXPECT_EQ(a.hasAudio, reference.First("audio") != nullptr);
        // The description is searched for its video part when there is a video stream and for its
        // audio part otherwise; for a file with both, the audio part is not looked at.
        EXPECT_NE(a.description.find(video ? "Video: " : "Audio: "), std::string::npos) << a.description;
    }
}

TEST_F(ProbeTest, AnythingElseIsNotOkYetTheCallSucceeds)
{
    const std::string cases[] = {
        FixturePath("text.asf"),
        FixturePath("empty.wmv"),
        FixturePath("truncated.wmv"),
        FixturePath("folder.wmv"),
        FixturePath("missing.wmv"),
        FixturePath("nothing.asx"),
        m_dir.File("no/such/dir/clip.wmv"),
        "",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        ProbeAnswer a = Probe(path);
        EXPECT_EQ(a.hr, S_OK);
        EXPECT_FALSE(a.ok);
        // ProbeAnswer starts with these same zeros and an empty text, so the checks hold whether a
        // refused file's outputs are written as zero or left alone.
        EXPECT_EQ(a.duration, 0.0);
        EXPECT_EQ(a.width, 0);
        EXPECT_TRUE(a.description.empty());
    }
}

TEST_F(ProbeTest, FrameRateOfAStreamWithoutAnAverageRate)
{
    ProbeAnswer a = Probe(FixturePath("slideshow-1fps.wmv"));
    ASSERT_TRUE(a.ok);
    EXPECT_NEAR(a.frameRate, 1.0, 0.05);
    // The tolerance is tighter here: 15 frames a second may be off by 0.01, the slideshow's single
    // frame by 0.05.
    EXPECT_NEAR(Probe(FixturePath("wmv1-wmav1.wmv")).frameRate, 15.0, 0.01);
}

}  // namespace
