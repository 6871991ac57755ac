// Every setting a compressor's settings page offers changes the AVI as it says: the same
// source converted with two values of one setting (stored where the page stores it, which
// every later instance reads), the two files compared by what the setting governs.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "com/registry.h"
#include "conversion/conversion_host.h"
#include "fidelity/readers.h"

namespace fidelity {
namespace {

using conversion::Job;
using conversion::kAudioCategory;
using conversion::kVideoCategory;

enum class Measure {
    Size,         // the file grows from the first value to the second
    KeyFrameGap,  // the longest run between key pictures is at most the first value
    VideoBytesDiffer,
    AudioBytesDiffer,
};

struct SettingCase {
    const char* name;
    std::string video, audio;  // identity strings of the compressors used
    const char* compressor;    // its friendly name: the settings' registry key
    const char* setting;
    int32_t first, second;
    Measure measure;
    const char* fixture = nullptr;  // a clip of the media fixtures instead of the 25 fps markers
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

long long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// The longest run of pictures between two key pictures (counting the first), as ffprobe reads
// the packets' flags.
int LongestKeyFrameGap(const std::string& path, const std::string& /*dir*/)
{
    int longest = 0, run = 0;
    for (const testkit::PacketInfo& packet : testkit::Packets(path, "v:0")) {
        run = packet.key ? 1 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The MD5 of one stream's packets, copied out by the ffmpeg command line.
std::string StreamDigest(const std::string& path, const char* stream, const std::string& /*dir*/)
{
    return testkit::Run({testkit::kFfmpeg, "-v", "error", "-nostdin", "-i", path, "-map", std::string("0:") + stream,
                         "-c", "copy", "-f", "md5", "-"})
        .out;
}

class AviSettingsTest : public conversion::ConversionHost, public ::testing::WithParamInterface<SettingCase> {
protected:
    std::string ConvertWith(const SettingCase& c, int32_t value)
    {
        EXPECT_TRUE(RegistrySetDword(HKEY_CURRENT_USER, std::string("Software\\Morvane\\Compressors\\") + c.compressor,
                                     c.setting, DWORD(value)));
        std::string output = Out(std::string(c.name) + "-" + std::to_string(value) + ".avi");
        // Cinepak's encoder is slow: it gets the fixtures' small short clip.
        Job job{c.fixture ? conversion::FixturePath(c.fixture) : SourcePath(kMarkers25),
                output,
                c.video,
                c.audio,
                0,
                0,
                0.0,
                0.0,
                c.fixture ? 1.5 : kMarkers25.seconds};
        conversion::RunTrace trace = Convert(job);
        EXPECT_TRUE(trace.completed);
        EXPECT_EQ(Count("Error"), 0u) << (m_events.empty() ? "" : m_events.back().errorMessage);
        EXPECT_EQ(testkit::DecodeErrors(output), "");
        return output;
    }
};

TEST_P(AviSettingsTest, ChangesTheOutput)
{
    const SettingCase& c = GetParam();
    const std::string dir = m_dir.Path().string();
    std::string a = ConvertWith(c, c.first), b = ConvertWith(c, c.second);
    switch (c.measure) {
        case Measure::Size:
            EXPECT_GT(FileSize(b), FileSize(a) * 5 / 4) << c.setting << " " << c.first << " then " << c.second;
            std::cout << c.name << ": " << FileSize(a) << " bytes at " << c.first << ", " << FileSize(b) << " at "
                      << c.second << "\n";
            break;
        case Measure::KeyFrameGap:
            EXPECT_LE(LongestKeyFrameGap(a, dir), c.first);
            EXPECT_GT(LongestKeyFrameGap(b, dir), c.first);
            break;
        case Measure::VideoBytesDiffer:
            EXPECT_NE(StreamDigest(a, "v", dir), StreamDigest(b, "v", dir));
            break;
        case Measure::AudioBytesDiffer:
            EXPECT_NE(StreamDigest(a, "a", dir), StreamDigest(b, "a", dir));
            break;
    }
}

const std::string kDivx = kVideoCategory + "divx", kXvid = kVideoCategory + "xvid", kMp42 = kVideoCategory + "mp42",
                  kMp43 = kVideoCategory + "mp43", kMjpeg = kVideoCategory + "mjpg", kCinepak = kVideoCategory + "cvid",
                  kHuffyuv = kVideoCategory + "hfyu", kFfv1 = kVideoCategory + "ffv1", kH264 = kVideoCategory + "h264";
const std::string kMp3 = kAudioCategory + "85MPEG Layer-3", kAc3 = kAudioCategory + "8192Dolby AC-3";

const SettingCase kSettingCases[] = {
    {"MjpegQuality", kMjpeg, "", "Motion JPEG Codec", "Quality", 20, 90, Measure::Size},
    {"DivxDataRate", kDivx, "", "DivX MPEG-4 Codec", "DataRate", 200, 2000, Measure::Size},
    {"DivxKeyFrames", kDivx, "", "DivX MPEG-4 Codec", "KeyFrameInterval", 10, 250, Measure::KeyFrameGap},
    {"XvidDataRate", kXvid, "", "Xvid MPEG-4 Codec", "DataRate", 200, 2000, Measure::Size},
    {"XvidKeyFrames", kXvid, "", "Xvid MPEG-4 Codec", "KeyFrameInterval", 10, 250, Measure::KeyFrameGap},
    {"Mp42DataRate", kMp42, "", "Microsoft MPEG-4 Video Codec V2", "DataRate", 200, 2000, Measure::Size},
    {"Mp42KeyFrames", kMp42, "", "Microsoft MPEG-4 Video Codec V2", "KeyFrameInterval", 10, 250, Measure::KeyFrameGap},
    {"Mp43DataRate", kMp43, "", "Microsoft MPEG-4 Video Codec V3", "DataRate", 200, 2000, Measure::Size},
    {"Mp43KeyFrames", kMp43, "", "Microsoft MPEG-4 Video Codec V3", "KeyFrameInterval", 10, 250, Measure::KeyFrameGap},
    {"CinepakKeyFrames", kCinepak, "", "Cinepak Codec", "KeyFrameInterval", 5, 250, Measure::KeyFrameGap,
     "wmv2-wmav2.wmv"},
    {"H264Quality", kH264, "", "H.264 Codec (x264)", "Quality", 40, 15, Measure::Size},
    {"H264KeyFrames", kH264, "", "H.264 Codec (x264)", "KeyFrameInterval", 10, 250, Measure::KeyFrameGap},
    {"H264Speed", kH264, "", "H.264 Codec (x264)", "Speed", 0, 8, Measure::VideoBytesDiffer},
    {"HuffyuvPrediction", kHuffyuv, "", "Huffyuv Lossless Codec", "Prediction", 0, 1, Measure::VideoBytesDiffer},
    {"Ffv1Context", kFfv1, "", "FFV1 Lossless Codec", "Context", 0, 1, Measure::VideoBytesDiffer},
    {"Mp3Quality", kDivx, kMp3, "MPEG Layer-3", "Quality", 0, 9, Measure::AudioBytesDiffer},
    {"Ac3DialogueLevel", kDivx, kAc3, "Dolby AC-3", "DialogueLevel", -31, -10, Measure::AudioBytesDiffer},
};

INSTANTIATE_TEST_SUITE_P(Settings, AviSettingsTest, ::testing::ValuesIn(kSettingCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace fidelity
