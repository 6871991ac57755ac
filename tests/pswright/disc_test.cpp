// Disc jobs as the program sets them up: the files meet the standard's numbers (ffprobe) and the
// authoring tools accept them (vcdimager for VCD and SVCD; mplex and dvdauthor for DVD).
#include <filesystem>
#include <fstream>

#include "pswright_host.h"

namespace {

struct DiscCase {
    const char* name;
    int32_t target;
    const char* source;
    const char* videoCodec;
    int width, height;
    double rate;
    int audioRate;
    const char* vcdType;  // vcdimager's type; null for DVD
};

// VideoCD tracks must fill 75 sectors at least, so those sources last over a second (only VCD
// pads to its constant rate, so the filled-in cases are VCD and DVD).
const DiscCase kDiscCases[] = {
    {"vcd_ntsc", 1, "fixture:long-60s.wmv", "mpeg1video", 352, 240, 30000.0 / 1001, 44100, "vcd2"},
    {"vcd_pal", 2, "fixture:long-60s.wmv", "mpeg1video", 352, 288, 25.0, 44100, "vcd2"},
    {"svcd_ntsc", 4, "fixture:long-60s.wmv", "mpeg2video", 480, 480, 30000.0 / 1001, 44100, "svcd"},
    {"svcd_pal", 5, "fixture:long-60s.wmv", "mpeg2video", 480, 576, 25.0, 44100, "svcd"},
    // A source without audio gets silence, one without video black pictures.
    {"vcd_from_video_only", 1, "fixture:slideshow-1fps.wmv", "mpeg1video", 352, 240, 30000.0 / 1001, 44100, "vcd2"},
    {"vcd_from_audio_only", 2, "shared:audio-only.wma", "mpeg1video", 352, 288, 25.0, 44100, "vcd2"},
    {"dvd_ntsc", 6, "fixture:wmv2-wmav2.wmv", "mpeg2video", 720, 480, 30000.0 / 1001, 48000, nullptr},
    {"dvd_pal", 7, "fixture:msmpeg4.asf", "mpeg2video", 720, 576, 25.0, 48000, nullptr},
    {"dvd_from_audio_only", 6, "fixture:audio-only.wma", "mpeg2video", 720, 480, 30000.0 / 1001, 48000, nullptr},
};

void PrintTo(const DiscCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string SourcePath(const std::string& source)
{
    if (source.rfind("shared:", 0) == 0) return SharedMediaPath(source.substr(7));
    return FixturePath(source.substr(source.find(':') + 1));
}

void ExpectStandardStreams(const DiscCase& c, const testkit::StreamInfo* video, const testkit::StreamInfo* audio)
{
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->codec, c.videoCodec);
    EXPECT_EQ(video->width, c.width);
    EXPECT_EQ(video->height, c.height);
    EXPECT_NEAR(video->rate, c.rate, 0.001);
    // MPEG-1 codes the picture's aspect from a table: 4:3 within its precision.
    EXPECT_NEAR(testkit::Rational(video->raw["display_aspect_ratio"].text), 4.0 / 3, 0.01);
    EXPECT_EQ(audio->codec, "mp2");
    EXPECT_EQ(audio->sampleRate, c.audioRate);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->bitRate, 224000);
}

// Decoding times of the video packets as ffprobe reads the system stream: each after the one
// before (a picture stamped as presented when decoded leaves readers two equal ones).
std::string DecodingTimeFaults(const std::string& path)
{
    std::string faults;
    long long last = 0, count = 0;
    for (const testkit::PacketInfo& packet : testkit::Packets(path, "v")) {
        if (!packet.hasDts) continue;
        if (count++ > 0 && packet.dts <= last)
            faults += std::to_string(packet.dts) + " after " + std::to_string(last) + "\n";
        last = packet.dts;
    }
    return count > 0 ? faults : "no video packets\n";
}

class DiscJobTest : public PswrightHost, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(DiscJobTest, FilesMeetTheStandardAndTheAuthoringToolsAcceptThem)
{
    const DiscCase& c = GetParam();
    JobSetup job;
    job.source = SourcePath(c.source);
    job.output = m_dir.File(std::string("clip_") + c.name + ".mpg");
    job.targetType = c.target;
    job.multiplex = c.vcdType != nullptr;  // as the program: false for DVD
    job.variableBitrate = 0;
    job.end = std::min(2.5, Probe(job.source).duration);
    ASSERT_TRUE(RunJob(job));
    ASSERT_EQ(Errors(), "");
    std::string videoFile = m_dir.File(std::string("clip_") + c.name + "_vid.mpg");
    std::string audioFile = m_dir.File(std::string("clip_") + c.name + "_aud.mpg");
    ASSERT_TRUE(std::filesystem::exists(videoFile));
    ASSERT_TRUE(std::filesystem::exists(audioFile));

    if (c.vcdType) {
        testkit::MediaInfo view = testkit::Probe(job.output);
        ASSERT_TRUE(view.HasStreams());
        ExpectStandardStreams(c, view.First("video"), view.First("audio"));
        testkit::RunResult r = testkit::Run({testkit::kVcdimager, "-t", c.vcdType, "-c", m_dir.File("disc.cue"), "-b",
                                             m_dir.File("disc.bin"), job.output},
                                            {.mergeOutput = true});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(testkit::LinesWith(r.out, "++ WARN:").empty()) << r.out;
        EXPECT_EQ(DecodingTimeFaults(job.output), "");
        return;
    }
    // DVD: the two elementary files are the result.
    EXPECT_FALSE(std::filesystem::exists(job.output));
    testkit::MediaInfo video = testkit::Probe(videoFile, {.format = "mpegvideo"});
    testkit::MediaInfo audio = testkit::Probe(audioFile, {.format = "mp3"});
    ASSERT_TRUE(video.HasStreams() && audio.HasStreams());
    ExpectStandardStreams(c, video.First("video"), audio.First("audio"));

    std::string program = m_dir.File("dvd.mpg");
    testkit::RunResult mplex =
        testkit::Run({testkit::kMplex, "-f", "8", "-o", program, videoFile, audioFile}, {.mergeOutput = true});
    EXPECT_EQ(mplex.exitCode, 0) << mplex.out;
    EXPECT_TRUE(testkit::LinesWith(mplex.out, "WARN").empty()) << mplex.out;
    std::string xml = m_dir.File("dvd.xml");
    std::ofstream(xml) << "<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"" << program
                       << "\"/></pgc></titles></titleset></dvdauthor>\n";
    const char* standard = c.rate < 29 ? "PAL" : "NTSC";
    testkit::RunResult author = testkit::Run({testkit::kDvdauthor, "-o", m_dir.File("dvd"), "-x", xml},
                                             {.env = {std::string("VIDEO_FORMAT=") + standard}, .mergeOutput = true});
    EXPECT_EQ(author.exitCode, 0) << author.out;
    EXPECT_TRUE(testkit::LinesWith(author.out, "WARN").empty()) << author.out;
    EXPECT_FALSE(testkit::LinesWith(author.out, std::string("TV standard: ") + (c.rate < 29 ? "pal" : "ntsc")).empty())
        << author.out;
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscJobTest, ::testing::ValuesIn(kDiscCases),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

}  // namespace
