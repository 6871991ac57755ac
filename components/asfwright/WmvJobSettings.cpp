/*
 * Turns a profile into the settings one encoding job runs with, either from a predefined table row
 * or from a custom profile's values. Both paths fill a local WmvEncodeSettings and copy it out
 * only once every check has passed, so a failed call leaves the caller's settings as they were.
 * The first failing check decides the status and message. KeyFrameDistance later turns the stored
 * seconds and frame rate into a frame count.
 */
#include "WmvJobSettings.h"

#include <algorithm>
#include <cmath>

#include "WmvProfileTable.h"

namespace {

// Returns false in every case, so a check can report and leave in one statement; a null `error`
// just discards the details.
bool Fail(WmvSettingsError* error, HRESULT hr, std::string message)
{
    if (error) *error = {hr, std::move(message)};
    return false;
}

std::string Quoted(const BSTR& text)
{
    return "\"" + text.ToUtf8() + "\"";
}

}  // namespace

int QuantiserForQuality(int quality)
{
    quality = std::clamp(quality, 0, 100);
    // The span from 31 down to 2 is 29 steps, and lround takes halves away from zero: quality 75
    // gives 21.75, rounded to 22, so 9; quality 50 gives 14.5, rounded to 15, so 16.
    return 31 - static_cast<int>(std::lround(quality * 29 / 100.0));
}

bool SettingsFromPredefined(int index, WmvEncodeSettings* settings, WmvSettingsError* error)
{
    const WmvPredefinedProfile* profile = PredefinedProfileAt(index);
    if (!profile) return Fail(error, kBadSetting, "There is no profile " + std::to_string(index) + ".");
    if (!ProfileEncodable(*profile))
        return Fail(error, kCodecUnavailable,
                    std::string("The profile \"") + profile->name + "\" needs a codec this system does not have.");
    WmvEncodeSettings s;
    s.videoCodec = FindCodec(WmvStreamKind::Video, std::string_view(profile->videoCodecId));
    s.width = profile->width;
    s.height = profile->height;
    s.frameRate = MediaRational{profile->frameRateNum, profile->frameRateDen};
    s.videoBitrate = profile->videoBitrate;
    // With a bitrate set this is only the finest quantiser the rate control may use, here 2.
    s.quantiser = QuantiserForQuality(100);
    s.keyFrameSeconds = profile->keyFrameSeconds;
    s.audioCodec = FindCodec(WmvStreamKind::Audio, std::string_view(profile->audioCodecId));
    s.audio = profile->audio;
    *settings = s;
    return true;
}

bool SettingsFromCustom(const WmvProfileValues& values, WmvEncodeSettings* settings, WmvSettingsError* error)
{
    WmvEncodeSettings s;
    s.videoCodec = FindCodec(WmvStreamKind::Video, std::u16string_view(values.videoCodecId.Str()));
    if (!s.videoCodec)
        return Fail(error, kBadSetting,
                    "The custom profile's video codec " + Quoted(values.videoCodecId) + " is unknown.");
    s.audioCodec = FindCodec(WmvStreamKind::Audio, std::u16string_view(values.audioCodecId.Str()));
    if (!s.audioCodec)
        return Fail(error, kBadSetting,
                    "The custom profile's audio codec " + Quoted(values.audioCodecId) + " is unknown.");
    // Runs after both null checks because it dereferences both entries. When neither encoder is
    // present, the message names the video codec.
    for (const WmvCodec* codec : {s.videoCodec, s.audioCodec})
        if (!CodecAvailable(*codec))
            return Fail(error, kCodecUnavailable, std::string("The codec \"") + codec->name + "\" is not available.");

    std::span<const WmvAudioFormat> formats = AudioFormatsOf(*s.audioCodec);
    // The valid range depends on the codec chosen above: index 10 exists for PCM, which has 11
    // formats, but not for WMA1, which has 10.
    if (values.audioFormat < 0 || static_cast<size_t>(values.audioFormat) >= formats.size())
        return Fail(error, kBadSetting,
                    "The custom profile's audio format " + std::to_string(values.audioFormat) + " does not exist for " +
                        s.audioCodec->name + ".");
    s.audio = formats[static_cast<size_t>(values.audioFormat)];

    double rate = values.videoFrameRate;
    if (!(rate > 0.0) || !(rate <= kMaxFrameRate))  // also refuses NaN
        return Fail(error, kBadSetting, "The custom profile's frame rate must be more than 0 and at most 120.");
    s.frameRate = FrameRateNear(rate);

    if (values.keyFrameInterval < 1)
        return Fail(error, kBadSetting, "The custom profile's key frame interval must be 1 second or more.");
    s.keyFrameSeconds = values.keyFrameInterval;

    if (values.videoQuality < 0 || values.videoQuality > 100)
        return Fail(error, kBadSetting, "The custom profile's video quality must be between 0 and 100.");
    s.quantiser = QuantiserForQuality(values.videoQuality);
    // Zero marks the job as quality-driven. Width and height also keep their 0 defaults, which
    // stand for the source's size.
    s.videoBitrate = 0;
    *settings = s;
    return true;
}

int KeyFrameDistance(const WmvEncodeSettings& settings)
{
    double frames = settings.keyFrameSeconds * settings.frameRate.Value();
    // Written as a negation so that NaN also gives 1, as does a product below one frame.
    if (!(frames >= 1.0)) return 1;
    // 5 seconds at 30000/1001 fps is about 149.85 frames, so 150; 30 seconds at 30 fps is 900, cut
    // to 600.
    return static_cast<int>(std::min<double>(std::lround(frames), kMaxKeyFrameDistance));
}
