/*
 * Works out grid positions, picture shapes and MPEG picture times from its arguments alone; no
 * state outlives a call. VideoStage::Open passes DisplayAspectOf's result to FitPicture and, when
 * the settings name no aspect, to SampleAspectFor. ParseMpegPicture's results, gathered in
 * decoding order, feed MpegPictureTiming. Bad rates, sizes or aspects yield a fallback value, not
 * an error.
 */
#include "media/pipeline/transcode_rules.h"

#include <algorithm>
#include <cmath>

int64_t GridIndexAtOrAfter(double seconds, AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0) return 0;
    double points = seconds * double(rate.num) / double(rate.den);
    // The margin absorbs rounding: 250.0000001 points gives 250, 250.01 gives 251. `seconds` must
    // be finite, since casting infinity to an integer is undefined.
    return static_cast<int64_t>(std::ceil(points - 1e-6));
}

double GridTime(int64_t index, AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0) return 0.0;
    return double(index) * double(rate.den) / double(rate.num);
}

double FrameMatchTolerance(AVRational outputRate, double sourceRate)
{
    double output = outputRate.num > 0 && outputRate.den > 0 ? double(outputRate.den) / outputRate.num : 0.04;
    double tolerance = output / 2;
    // At 25 fps out, a 50 fps source cuts 0.02 s to 0.01 s; a source rate of 0 leaves it.
    if (sourceRate > 0) tolerance = std::min(tolerance, 0.5 / sourceRate);
    return tolerance;
}

AVRational SampleAspectFor(AVRational displayAspect, int width, int height)
{
    if (displayAspect.num <= 0 || displayAspect.den <= 0 || width <= 0 || height <= 0) return AVRational{1, 1};
    AVRational sar;
    // 16:9 at 720x576 gives 9216:6480, reduced to 64:45.
    av_reduce(&sar.num, &sar.den, int64_t(displayAspect.num) * height, int64_t(displayAspect.den) * width, 65535);
    return sar;
}

AVRational DisplayAspectOf(int width, int height, AVRational sampleAspect)
{
    if (width <= 0 || height <= 0) return AVRational{0, 1};
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0) sampleAspect = AVRational{1, 1};
    AVRational dar;
    av_reduce(&dar.num, &dar.den, int64_t(width) * sampleAspect.num, int64_t(height) * sampleAspect.den, 65535);
    return dar;
}

PictureRect FitPicture(AVRational pictureAspect, AVRational frameAspect, int width, int height)
{
    PictureRect whole{0, 0, width, height};
    if (pictureAspect.num <= 0 || pictureAspect.den <= 0 || frameAspect.num <= 0 || frameAspect.den <= 0) return whole;
    double ratio = av_q2d(pictureAspect) / av_q2d(frameAspect);
    if (std::fabs(ratio - 1.0) < 0.01) return whole;
    auto even = [](double v) { return std::max(2, 2 * int(std::lround(v / 2))); };
    PictureRect fit = whole;
    if (ratio > 1.0) {
        fit.height = std::min(height, even(height / ratio));
        // With 360 lines and ratio 4/3 the picture gets 270; the upper bar of 45 is rounded down
        // to 44, so the lower one gets 46.
        fit.y = (height - fit.height) / 2 & ~1;
    } else {
        fit.width = std::min(width, even(width * ratio));
        fit.x = (width - fit.width) / 2 & ~1;
    }
    return fit;
}

MpegPictureInfo ParseMpegPicture(const uint8_t* data, size_t size)
{
    MpegPictureInfo info;
    // Six bytes must remain, as the picture header is read up to i + 5.
    for (size_t i = 0; i + 5 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        uint8_t code = data[i + 3];
        if (code == 0xB8) {
            info.groupStart = true;
        } else if (code == 0x00) {
            // temporal_reference: 10 bits, then picture_coding_type: 3 bits.
            info.temporalReference = (data[i + 4] << 2) | (data[i + 5] >> 6);
            // Bytes 00 90 after the start code give temporal reference 2 and type 2 (P).
            info.codingType = (data[i + 5] >> 3) & 0x07;
            return info;
        }
        i += 3;
    }
    return info;
}

std::vector<MpegPictureTimes> MpegPictureTiming(const std::vector<MpegPictureInfo>& pictures)
{
    std::vector<MpegPictureTimes> times(pictures.size());
    int64_t groupBase = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A first group decoded as I P B B with references 0 3 1 2 gets pts 0 3 1 2 and dts -1 0 1
        // 2; a group starting at picture 4 counts from 4.
        if (pictures[i].groupStart || i == 0) groupBase = int64_t(i);
        times[i].pts = groupBase + pictures[i].temporalReference;
        times[i].dts = int64_t(i) - 1;
    }
    return times;
}
