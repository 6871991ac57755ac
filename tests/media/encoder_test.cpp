// The encoder wrappers on their own: every audio capability opens and writes sound a decoder
// reads back in that format; video pictures of every input format come out at their size.
#include <gtest/gtest.h>

#include "media/core/media_format.h"
#include "media/devices/audio_encoder.h"
#include "media/devices/compressor_settings.h"
#include "media/devices/video_encoder.h"
#include "media_test_util.h"

namespace {
// The pointers own nothing, so the packets passed in must stay alive and unchanged for as long as
// the result is used.
std::vector<const AVPacket*> Borrow(const std::vector<AVPacketPtr>& packets)
{
    std::vector<const AVPacket*> p;
    for (const auto& x : packets) p.push_back(x.get());
    return p;
}
}  // namespace

TEST(AudioEncoder, EveryCapabilityEncodesSoundTheDecoderReadsInThatFormat)
{
    for (const CompressorDescriptor* d : AvailableCompressors(CLSID_AudioCompressorCategory)) {
        for (size_t i = 0; i < d->capabilities.size(); ++i) {
            const AudioCapability& cap = d->capabilities[i];
            SCOPED_TRACE(std::string(d->friendlyName) + " #" + std::to_string(i));
            std::unique_ptr<AudioEncoder> enc;
            ASSERT_EQ(S_OK, AudioEncoder::Open(*d, d->DefaultSettings(), cap, &enc));
            // Half a second of 44.1 kHz stereo in uneven pieces, whatever the output rate.
            std::vector<AVPacketPtr> packets;
            int64_t fed = 0;
            // The pieces add up to 22050 samples, half a second at 44.1 kHz. Their uneven sizes
            // make the encoder gather input across calls, as they don't match a codec's frame
            // size.
            for (int piece : {1000, 7000, 3333, 10717}) {
                // fed is passed before it is raised, so the pieces are given the offsets 0, 1000,
                // 8000 and 11333.
                AVFramePtr tone = MakeTone(44100, 2, piece, fed);
                fed += piece;
                ASSERT_EQ(S_OK, enc->Encode(tone.get(), &packets));
            }
            // Encoders may hold back input until they have a full frame, so the packets are
            // complete after the flush and are checked from here on.
            ASSERT_EQ(S_OK, enc->Flush(&packets));
            ASSERT_FALSE(packets.empty());
            // Times must rise strictly; two packets with the same pts would fail.
            for (size_t k = 1; k < packets.size(); ++k) {
                EXPECT_GT(packets[k]->pts, packets[k - 1]->pts);
            }

            WAVEFORMATEX wfx;
            std::vector<uint8_t> extra;
            enc->OutputFormat(&wfx, &extra);
            EXPECT_EQ(d->formatTag, wfx.wFormatTag);
            EXPECT_EQ(cap.samplesPerSec, wfx.nSamplesPerSec);
            EXPECT_EQ(cap.channels, wfx.nChannels);
            // Capabilities with a zero bit rate skip this check. Otherwise bits become bytes, so
            // 128000 bits per second must read as 16000.
            if (cap.bitRate) {
                EXPECT_EQ(cap.bitRate / 8, wfx.nAvgBytesPerSec);
            }

            DecodedFacts facts = DecodePackets(ParamsFromContext(enc->Context()).get(), Borrow(packets));
            EXPECT_EQ(int(cap.samplesPerSec), facts.sampleRate);
            EXPECT_EQ(cap.channels, facts.channels);
            // Lengths are compared in seconds because the input and output rates can differ. The
            // margin of 0.12 s leaves room for codec delay and for a padded last frame.
            EXPECT_NEAR(double(facts.samples) / cap.samplesPerSec, double(fed) / 44100, 0.12);
        }
    }
}

TEST(AudioEncoder, CapabilityTypesCarryTheEncodersExtraBytes)
{
    for (const char* encoder : {"adpcm_ms", "adpcm_ima_wav"}) {
        const CompressorDescriptor* d = nullptr;
        // The address is kept beyond the loop, which relies on AllCompressors giving a list that
        // lasts and not a temporary.
        for (const auto& e : AllCompressors())
            if (std::string(e.encoderName) == encoder) d = &e;
        ASSERT_NE(nullptr, d);
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(S_OK, DescribeAudioCapability(*d, 0, &mt));
        const WAVEFORMATEX* wfx = MediaTypeWaveFormat(mt);
        ASSERT_NE(nullptr, wfx);
        EXPECT_GT(wfx->cbSize, 0) << encoder;  // samples per block (and coefficients)
        // The format block is the fixed header followed directly by cbSize extra bytes, with
        // nothing left over.
        EXPECT_EQ(sizeof(WAVEFORMATEX) + wfx->cbSize, mt.cbFormat);
        EXPECT_EQ(4, wfx->wBitsPerSample);
        // Valid indexes run from 0 to size - 1, so size itself is the first to be refused.
        EXPECT_EQ(E_INVALIDARG, DescribeAudioCapability(*d, d->capabilities.size(), &mt));
    }
}

TEST(VideoEncoder, PicturesOfEveryInputFormatAreConvertedOnce)
{
    const CompressorDescriptor* divx = nullptr;
    for (const auto& e : AllCompressors())
        if (std::string(e.encoderName) == "mpeg4") divx = &e;
    ASSERT_NE(nullptr, divx);
    for (AVPixelFormat input : {AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR0, AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUV420P}) {
        VideoEncoderParams params;
        params.width = 96;
        params.height = 64;
        params.frameRate = {25, 1};
        params.inputFormat = input;
        std::unique_ptr<VideoEncoder> enc;
        ASSERT_EQ(S_OK, VideoEncoder::Open(*divx, divx->DefaultSettings(), params, &enc));
        std::vector<AVPacketPtr> packets;
        for (int i = 0; i < 3; ++i) {
            AVFramePtr pic = MakePicture(96, 64, input, i);
            ASSERT_EQ(S_OK, enc->Encode(pic.get(), i, &packets));
        }
        // A picture of another size is scaled to the encoder's.
        AVFramePtr big = MakePicture(192, 128, input, 3);
        ASSERT_EQ(S_OK, enc->Encode(big.get(), 3, &packets));
        ASSERT_EQ(S_OK, enc->Flush(&packets));
        // A flush ends the stream, and pictures sent after it are refused and not queued.
        EXPECT_EQ(VFW_E_WRONG_STATE, enc->Encode(big.get(), 4, &packets));
        DecodedFacts facts = DecodePackets(AV_CODEC_ID_MPEG4, Borrow(packets));
        // Three pictures of the encoder's size and the larger one make four. The width below stays
        // 96 although the last picture was 192 wide.
        EXPECT_EQ(4, facts.frames) << av_get_pix_fmt_name(input);
        EXPECT_EQ(96, facts.width);
    }
}

TEST(VideoEncoder, RepeatedTimesStillRise)
{
    const CompressorDescriptor* divx = nullptr;
    for (const auto& e : AllCompressors())
        if (std::string(e.encoderName) == "mpeg4") divx = &e;
    VideoEncoderParams params;
    params.width = 64;
    params.height = 48;
    std::unique_ptr<VideoEncoder> enc;
    ASSERT_EQ(S_OK, VideoEncoder::Open(*divx, divx->DefaultSettings(), params, &enc));
    std::vector<AVPacketPtr> packets;
    AVFramePtr pic = MakePicture(64, 48, AV_PIX_FMT_BGR24, 0);
    for (int i = 0; i < 3; ++i) {
        // The same time, 5, is given three times. The encoder must move each repeat one past the
        // time before it, giving 5, 6 and 7, since encoders need rising times.
        ASSERT_EQ(S_OK, enc->Encode(pic.get(), 5, &packets));
    }
    ASSERT_EQ(S_OK, enc->Flush(&packets));
    ASSERT_EQ(3u, packets.size());
    EXPECT_EQ(5, packets[0]->pts);
    EXPECT_EQ(6, packets[1]->pts);
    EXPECT_EQ(7, packets[2]->pts);
}

TEST(VideoEncoder, RefusedSizesFailToOpen)
{
    for (const auto& e : AllCompressors()) {
        if (std::string(e.encoderName) != "dvvideo") continue;
        VideoEncoderParams params;
        // DV has fixed picture sizes and 640x480 is not among them, so opening must fail and leave
        // no encoder behind.
        params.width = 640;
        params.height = 480;
        std::unique_ptr<VideoEncoder> enc;
        EXPECT_EQ(VFW_E_TYPE_NOT_ACCEPTED, VideoEncoder::Open(e, {}, params, &enc));
        EXPECT_EQ(nullptr, enc.get());
        // A zero width gets the same answer as an unsupported size.
        params.width = 0;
        EXPECT_EQ(VFW_E_TYPE_NOT_ACCEPTED, VideoEncoder::Open(e, {}, params, &enc));
    }
}
