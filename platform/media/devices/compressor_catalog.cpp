/*
 * Holds the fixed table of compressors offered to hosts and answers lookups in it. BuildTable runs
 * once, on the first call of AllCompressors, and the other lookups walk that one table and hand
 * out pointers into it. Entries are listed whether or not FFmpeg has their encoder;
 * AvailableCompressors and FindCompressor check that at the time of the call. A display name is
 * put together from the entry's category and device name, and is what FindCompressor searches by.
 */
#include "media/devices/compressor_catalog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include <cstdio>

#include "com/bstr.h"

namespace {

// Only A to Z change: 'Q' becomes 'q', while accented letters and digits come back as they are.
char16_t Lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

// Strings of different length never match, and that check also keeps b[i] within range in the
// loop.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// `def` is in kbit/s and should lie within the declared 64 to 20000. The null stands where other
// entries name a private encoder option; this target needs no such name.
CompressorSetting DataRate(int32_t def)
{
    return {"DataRate", "Data rate", SettingKind::Range, SettingTarget::BitRateKbps, 64, 20000, def, nullptr,
            {},         "kbit/s"};
}

// `def` counts frames and should lie within 1 to 1000.
CompressorSetting KeyFrames(int32_t def)
{
    return {"KeyFrameInterval",
            "Key frame every",
            SettingKind::Range,
            SettingTarget::KeyFrameInterval,
            1,
            1000,
            def,
            nullptr,
            {},
            "frames"};
}

// The order of entries is the order in which AvailableCompressors reports them. The order inside
// an entry counts as well: settings are matched to their values by position, and capabilities are
// addressed by index, with index 0 as the output format when nothing has been selected or
// connected.
std::vector<CompressorDescriptor> BuildTable()
{
    using K = CompressorKind;
    using D = CompressorDialogs;
    // The initializers are positional, so a value added or moved in one entry must keep its place
    // among the others. Video entries give a FOURCC, a format tag of 0 and no capabilities; audio
    // entries give a tag and a list of rate, channels and bit rate. The ninth value is true in
    // exactly those entries that declare KeyFrames.
    std::vector<CompressorDescriptor> t;

    // Video, compression-manager codecs: VfW-style dialogs.
    t.push_back({K::Video,
                 "cinepak",
                 false,
                 "cvid",
                 "Cinepak Codec",
                 FourccFromText("cvid"),
                 0,
                 D::VfwDialogs,
                 true,
                 {KeyFrames(12)},
                 {}});
    // FFmpeg's own MPEG-4 encoder, offered under the DIVX code. The Xvid entry uses a separate
    // encoder, so either can be present without the other.
    t.push_back({K::Video,
                 "mpeg4",
                 false,
                 "divx",
                 "DivX MPEG-4 Codec",
                 FourccFromText("DIVX"),
                 0,
                 D::VfwDialogs,
                 true,
                 {DataRate(1000), KeyFrames(250)},
                 {}});
    // This encoder comes from an external library, as do libx264, libmp3lame and libgsm_ms. An
    // FFmpeg built without that library lacks the encoder, and the availability check then hides
    // the entry.
    t.push_back({K::Video,
                 "libxvid",
                 false,
                 "xvid",
                 "Xvid MPEG-4 Codec",
                 FourccFromText("XVID"),
                 0,
                 D::VfwDialogs,
                 true,
                 {DataRate(1000), KeyFrames(250)},
                 {}});
    t.push_back({K::Video,
                 "msmpeg4v2",
                 false,
                 "mp42",
                 "Microsoft MPEG-4 Video Codec V2",
                 FourccFromText("MP42"),
                 0,
                 D::VfwDialogs,
                 true,
                 {DataRate(1000), KeyFrames(250)},
                 {}});
    // Plain "msmpeg4" is FFmpeg's encoder name for version 3; only version 2 carries its number in
    // the name.
    t.push_back({K::Video,
                 "msmpeg4",
                 false,
                 "mp43",
                 "Microsoft MPEG-4 Video Codec V3",
                 FourccFromText("MP43"),
                 0,
                 D::VfwDialogs,
                 true,
                 {DataRate(1000), KeyFrames(250)},
                 {}});
    // Motion JPEG codes each picture on its own, so there is no key frame interval to set.
    t.push_back({K::Video,
                 "mjpeg",
                 false,
                 "mjpg",
                 "Motion JPEG Codec",
                 FourccFromText("MJPG"),
                 0,
                 D::VfwDialogs,
                 false,
                 {{"Quality", "Quality", SettingKind::Range, SettingTarget::JpegQuality, 1, 100, 90, nullptr, {}, "%"}},
                 {}});
    // For a choice, minimum and maximum span the positions in the list: 0 is Left and 1 is Plane.
    // The second string of each pair is the value in the encoder's terms, for the option named
    // before the list.
    t.push_back({K::Video,
                 "huffyuv",
                 false,
                 "hfyu",
                 "Huffyuv Lossless Codec",
                 FourccFromText("HFYU"),
                 0,
                 D::VfwDialogs,
                 false,
                 {{"Prediction",
                   "Prediction",
                   SettingKind::Choice,
                   SettingTarget::PrivateChoice,
                   0,
                   1,
                   0,
                   "pred",
                   {{"Left", "left"}, {"Plane", "plane"}}}},
                 {}});
    // The texts "0" and "1" are the encoder's values for its "context" option; they happen to
    // equal the list positions here, which is not so for choices in general.
    t.push_back({K::Video,
                 "ffv1",
                 false,
                 "ffv1",
                 "FFV1 Lossless Codec",
                 FourccFromText("FFV1"),
                 0,
                 D::VfwDialogs,
                 true,
                 {KeyFrames(50),
                  {"Context",
                   "Context model",
                   SettingKind::Choice,
                   SettingTarget::PrivateChoice,
                   0,
                   1,
                   0,
                   "context",
                   {{"Small", "0"}, {"Large", "1"}}}},
                 {}});
    // The quality scale runs backwards: 0 is the best and 51 the worst. For Speed, counting from 0
    // at Ultra fast makes the default 5 Medium. Adding a speed means raising the maximum of 8 too,
    // and reordering the list would change what an already stored number selects.
    t.push_back({K::Video,
                 "libx264",
                 false,
                 "h264",
                 "H.264 Codec (x264)",
                 FourccFromText("H264"),
                 0,
                 D::VfwDialogs,
                 true,
                 {{"Quality", "Constant quality (lower is better)", SettingKind::Range, SettingTarget::PrivateInt, 0,
                   51, 23, "crf"},
                  KeyFrames(250),
                  {"Speed",
                   "Speed",
                   SettingKind::Choice,
                   SettingTarget::PrivateChoice,
                   0,
                   8,
                   5,
                   "preset",
                   {{"Ultra fast", "ultrafast"},
                    {"Super fast", "superfast"},
                    {"Very fast", "veryfast"},
                    {"Faster", "faster"},
                    {"Fast", "fast"},
                    {"Medium", "medium"},
                    {"Slow", "slow"},
                    {"Slower", "slower"},
                    {"Very slow", "veryslow"}}}},
                 {}});
    // Video, a DirectShow filter of its own.
    t.push_back({K::Video,
                 "dvvideo",
                 true,
                 "DV Video Encoder",
                 "DV Video Encoder",
                 FourccFromText("dvsd"),
                 0,
                 D::PropertyPages,
                 false,
                 {},
                 {}});

    // Audio, compression-manager codecs: "<format tag><name>". Layer-2 comes before Layer-3:
    // the AVI panel defaults to the last "MPEG Layer" entry, and MP3 is the AVI default.
    t.push_back({K::Audio,
                 "mp2",
                 false,
                 "80MPEG Layer-2",
                 "MPEG Layer-2",
                 0,
                 WAVE_FORMAT_MPEG,
                 D::None,
                 false,
                 {},
                 {{44100, 2, 192000},
                  {44100, 2, 224000},
                  {44100, 2, 128000},
                  {48000, 2, 192000},
                  {44100, 1, 96000},
                  {22050, 2, 64000}}});
    // 44100 Hz stereo at 128000 bit/s comes first and so is the default format. The quality
    // setting trades encoding time against quality and leaves the bit rate to the capability.
    t.push_back({K::Audio,
                 "libmp3lame",
                 false,
                 "85MPEG Layer-3",
                 "MPEG Layer-3",
                 0,
                 WAVE_FORMAT_MPEGLAYER3,
                 D::PropertyPages,
                 false,
                 {{"Quality",
                   "Encoding quality",
                   SettingKind::Range,
                   SettingTarget::CompressionLevel,
                   0,
                   9,
                   3,
                   nullptr,
                   {},
                   "(0 best, 9 fastest)"}},
                 {{44100, 2, 128000},
                  {44100, 2, 192000},
                  {44100, 2, 160000},
                  {44100, 2, 112000},
                  {44100, 2, 96000},
                  {48000, 2, 128000},
                  {32000, 2, 96000},
                  {22050, 2, 64000},
                  {22050, 1, 32000},
                  {11025, 1, 16000}}});
    // The number at the front of the device name is the format tag in decimal:
    // WAVE_FORMAT_DOLBY_AC3 is 0x2000, hence 8192. The two must be kept in step. Dialogue level is
    // a negative dB figure, so the default of -31 is the low end of its range.
    t.push_back({K::Audio,
                 "ac3",
                 false,
                 "8192Dolby AC-3",
                 "Dolby AC-3",
                 0,
                 WAVE_FORMAT_DOLBY_AC3,
                 D::PropertyPages,
                 false,
                 {{"DialogueLevel",
                   "Dialogue level",
                   SettingKind::Range,
                   SettingTarget::PrivateInt,
                   -31,
                   -1,
                   -31,
                   "dialnorm",
                   {},
                   "dB"}},
                 {{48000, 2, 192000}, {48000, 2, 384000}, {44100, 2, 192000}, {48000, 1, 96000}}});
    // The bit rate is 0 because it follows from the format; AudioEncoder::Open then sets none, and
    // OutputFormat works out the byte rate from the block size. Each of the two ADPCM entries gets
    // its own copy of the list.
    const std::vector<AudioCapability> adpcmRates = {{44100, 2, 0}, {44100, 1, 0}, {22050, 2, 0}, {22050, 1, 0},
                                                     {11025, 2, 0}, {11025, 1, 0}, {8000, 1, 0}};
    t.push_back({K::Audio,
                 "adpcm_ima_wav",
                 false,
                 "17IMA ADPCM",
                 "IMA ADPCM",
                 0,
                 WAVE_FORMAT_IMA_ADPCM,
                 D::None,
                 false,
                 {},
                 adpcmRates});
    t.push_back({K::Audio,
                 "adpcm_ms",
                 false,
                 "2Microsoft ADPCM",
                 "Microsoft ADPCM",
                 0,
                 WAVE_FORMAT_ADPCM,
                 D::None,
                 false,
                 {},
                 adpcmRates});
    // GSM 6.10 is a speech codec defined for 8000 Hz mono, hence the single capability.
    t.push_back({K::Audio,
                 "libgsm_ms",
                 false,
                 "49GSM 6.10",
                 "GSM 6.10",
                 0,
                 WAVE_FORMAT_GSM610,
                 D::None,
                 false,
                 {},
                 {{8000, 1, 0}}});
    // Shared by the A-law and u-law entries, which differ only in encoder, name and tag.
    const std::vector<AudioCapability> lawRates = {
        {44100, 2, 0}, {22050, 2, 0}, {22050, 1, 0}, {11025, 1, 0}, {8000, 1, 0}};
    t.push_back({K::Audio,
                 "pcm_alaw",
                 false,
                 "6CCITT A-Law",
                 "CCITT A-Law",
                 0,
                 WAVE_FORMAT_ALAW,
                 D::None,
                 false,
                 {},
                 lawRates});
    t.push_back({K::Audio,
                 "pcm_mulaw",
                 false,
                 "7CCITT u-Law",
                 "CCITT u-Law",
                 0,
                 WAVE_FORMAT_MULAW,
                 D::None,
                 false,
                 {},
                 lawRates});
    // Uncompressed 16-bit samples: 44100 Hz stereo has 4-byte blocks, which OutputFormat reports
    // as 176400 bytes per second.
    t.push_back({K::Audio,
                 "pcm_s16le",
                 false,
                 "1PCM",
                 "PCM",
                 0,
                 WAVE_FORMAT_PCM,
                 D::None,
                 false,
                 {},
                 {{44100, 2, 0}, {48000, 2, 0}, {22050, 2, 0}, {22050, 1, 0}, {11025, 1, 0}, {8000, 1, 0}}});
    return t;
}

}  // namespace

// Derived from the kind, so every entry that is not video falls into the audio category.
const GUID& CompressorDescriptor::Category() const
{
    return kind == CompressorKind::Video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
}

// For the cinepak entry this gives "@device:cm:", the video category's GUID, a backslash and
// "cvid"; the DV entry starts with "@device:sw:" instead. Changing a device name changes this
// string, and names a host has saved would no longer be found.
std::u16string CompressorDescriptor::DisplayName() const
{
    std::string name = softwareFilter ? "@device:sw:" : "@device:cm:";
    name += GuidToString(Category());
    name += "\\";
    name += deviceName;
    return Utf8ToUtf16(name);
}

// One value per declared setting, in the same order, as AudioEncoder::Open expects. The libx264
// entry gives 23, 250, 5; an entry without settings gives an empty list.
std::vector<int32_t> CompressorDescriptor::DefaultSettings() const
{
    std::vector<int32_t> values;
    for (const auto& s : settings) values.push_back(s.defaultValue);
    return values;
}

const std::vector<CompressorDescriptor>& AllCompressors()
{
    // Initialized once even when several threads arrive together, and not modified afterwards. The
    // pointers given out by the lookups below therefore stay valid until the process ends.
    static const std::vector<CompressorDescriptor> table = BuildTable();
    return table;
}

// Asks libavcodec by encoder name each time. It shows that the encoder is built in, not that it
// will accept a particular format or setting.
bool IsCompressorAvailable(const CompressorDescriptor& descriptor)
{
    return avcodec_find_encoder_by_name(descriptor.encoderName) != nullptr;
}

std::vector<const CompressorDescriptor*> AvailableCompressors(const GUID& category)
{
    std::vector<const CompressorDescriptor*> result;
    // `d` must be a reference: its address goes into the result, and a copy would be gone after
    // each pass.
    for (const auto& d : AllCompressors())
        if (d.Category() == category && IsCompressorAvailable(d)) result.push_back(&d);
    return result;
}

// Case is ignored for the whole name, including the hex digits of the GUID. The first entry with
// the name settles the search, so an entry whose encoder is absent gives null, just like an
// unknown name.
const CompressorDescriptor* FindCompressor(std::u16string_view displayName)
{
    for (const auto& d : AllCompressors())
        if (EqualsNoCase(d.DisplayName(), displayName)) return IsCompressorAvailable(d) ? &d : nullptr;
    return nullptr;
}

// Gives a complete text even when the encoder is absent, using the table's encoder name in that
// case.
std::string CompressorAboutText(const CompressorDescriptor& descriptor)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(descriptor.encoderName);
    unsigned v = avcodec_version();
    char version[64];
    // The version is one packed integer: 0x010203 prints as 1.2.3. Three unsigned numbers with two
    // dots need at most 33 bytes with the terminator, so 64 is enough.
    std::snprintf(version, sizeof version, "%u.%u.%u", AV_VERSION_MAJOR(v), AV_VERSION_MINOR(v), AV_VERSION_MICRO(v));
    std::string text = descriptor.friendlyName;
    text += "\n\nEncoder: ";
    if (codec) {
        // long_name is optional in libavcodec and may be null, while name is set for every codec.
        text += codec->long_name ? codec->long_name : codec->name;
        text += " (";
        text += codec->name;
        text += ")";
    } else {
        text += descriptor.encoderName;
        text += " (not available in this build)";
    }
    text += "\nLibrary: libavcodec ";
    text += version;
    text += ", FFmpeg ";
    text += av_version_info();
    text += "\nLicence: ";
    text += avcodec_license();
    return text;
}
