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

// "880:657" as a number.
double AspectValue(const std::string& ratio)
{
    size_t colon = ratio.find(':');
    double den = colon == std::string::npos ? 0 : std::strtod(ratio.c_str() + colon + 1, nullptr);
    return den > 0 ? std::strtod(ratio.c_str(), nullptr) / den : 0.0;
}

void ExpectStandardStreams(const DiscCase& c, const Json* video, const Json* audio)
{
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ((*video)["codec_name"].text, c.videoCodec);
    EXPECT_EQ((*video)["width"].Integer(), c.width);
    EXPECT_EQ((*video)["height"].Integer(), c.height);
    EXPECT_NEAR(RateValue((*video)["r_frame_rate"].text), c.rate, 0.001);
    // MPEG-1 codes the picture's aspect from a table: 4:3 within its precision.
    EXPECT_NEAR(AspectValue((*video)["display_aspect_ratio"].text), 4.0 / 3, 0.01);
    EXPECT_EQ((*audio)["codec_name"].text, "mp2");
    EXPECT_EQ((*audio)["sample_rate"].Integer(), c.audioRate);
    EXPECT_EQ((*audio)["channels"].Integer(), 2);
    EXPECT_EQ((*audio)["bit_rate"].Integer(), 224000);
}

// Decoding times of the video packets as ffprobe reads the system stream: each after the one
// before (a picture stamped as presented when decoded leaves readers two equal ones).
std::string DecodingTimeFaults(const std::string& path)
{
    ToolResult r = RunTool(
        {FFPROBE_PATH, "-v", "error", "-select_streams", "v", "-show_entries", "packet=dts", "-of", "csv=p=0", path});
    std::string faults;
    long long last = 0, count = 0;
    for (const std::string& line : LinesWith(r.output, "")) {
        if (line.empty() || line == "N/A") continue;
        long long dts = std::strtoll(line.c_str(), nullptr, 10);
        if (count++ > 0 && dts <= last) faults += std::to_string(dts) + " after " + std::to_string(last) + "\n";
        last = dts;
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
        ProbeView view = FfprobeView(job.output);
        ASSERT_TRUE(view.ok);
        ExpectStandardStreams(c, view.StreamOf("video"), view.StreamOf("audio"));
        ToolResult r = RunTool(
            {VCDIMAGER_PATH, "-t", c.vcdType, "-c", m_dir.File("disc.cue"), "-b", m_dir.File("disc.bin"), job.output});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(LinesWith(r.output, "++ WARN:").empty()) << r.output;
        EXPECT_EQ(DecodingTimeFaults(job.output), "");
        return;
    }
    // DVD: the two elementary files are the result.
    EXPECT_FALSE(std::filesystem::exists(job.output));
    ProbeView video = FfprobeView(videoFile, false, "mpegvideo");
    ProbeView audio = FfprobeView(audioFile, false, "mp3");
    ASSERT_TRUE(video.ok && audio.ok);
    ExpectStandardStreams(c, video.StreamOf("video"), audio.StreamOf("audio"));

    std::string program = m_dir.File("dvd.mpg");
    ToolResult mplex = RunTool({MPLEX_PATH, "-f", "8", "-o", program, videoFile, audioFile});
    EXPECT_EQ(mplex.exitCode, 0) << mplex.output;
    EXPECT_TRUE(LinesWith(mplex.output, "WARN").empty()) << mplex.output;
    std::string xml = m_dir.File("dvd.xml");
    std::ofstream(xml) << "<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"" << program
                       << "\"/></pgc></titles></titleset></dvdauthor>\n";
    const char* standard = c.rate < 29 ? "PAL" : "NTSC";
    ToolResult author =
        RunTool({DVDAUTHOR_PATH, "-o", m_dir.File("dvd"), "-x", xml}, {std::string("VIDEO_FORMAT=") + standard});
    EXPECT_EQ(author.exitCode, 0) << author.output;
    EXPECT_TRUE(LinesWith(author.output, "WARN").empty()) << author.output;
    EXPECT_FALSE(LinesWith(author.output, std::string("TV standard: ") + (c.rate < 29 ? "pal" : "ntsc")).empty())
        << author.output;
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscJobTest, ::testing::ValuesIn(kDiscCases),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

}  // namespace
