// The media runtime's version: full only when every capability the system needs is there.
#include <gtest/gtest.h>

#include "media/core/runtime_version.h"

// Clears one capability at a time from a complete set and expects the lower version for each, so a
// check left out of MediaRuntimeVersion shows up.
TEST(MediaRuntime, VersionNeedsEveryCapability)
{
    MediaRuntimeCapabilities all;
    all.asfDemuxer = all.wmvDecoders = all.wmaDecoders = all.aviMuxer = all.mpegMuxers = all.asfMuxer =
        all.videoEncoder = all.audioEncoder = true;
    EXPECT_EQ("4.09.00.0904", MediaRuntimeVersion(all));
    // Pointers to members let one loop clear each field in turn. A capability has to be listed
    // here, and set in the full set above, for its absence to be tested.
    bool MediaRuntimeCapabilities::*fields[] = {
        &MediaRuntimeCapabilities::asfDemuxer,   &MediaRuntimeCapabilities::wmvDecoders,
        &MediaRuntimeCapabilities::wmaDecoders,  &MediaRuntimeCapabilities::aviMuxer,
        &MediaRuntimeCapabilities::mpegMuxers,   &MediaRuntimeCapabilities::asfMuxer,
        &MediaRuntimeCapabilities::videoEncoder, &MediaRuntimeCapabilities::audioEncoder,
    };
    for (auto field : fields) {
        MediaRuntimeCapabilities missing = all;
        missing.*field = false;
        EXPECT_EQ("4.07.00.0700", MediaRuntimeVersion(missing));
    }
    // With no capability at all the answer is the same as with one missing; there is no step in
    // between.
    EXPECT_EQ("4.07.00.0700", MediaRuntimeVersion(MediaRuntimeCapabilities()));
}

// Asks the FFmpeg libraries this test is linked with. The checks are separate and non-fatal, so
// one run names every capability that is missing.
TEST(MediaRuntime, TheLinkedFfmpegIsComplete)
{
    MediaRuntimeCapabilities caps = ProbeMediaRuntime();
    EXPECT_TRUE(caps.asfDemuxer);
    EXPECT_TRUE(caps.wmvDecoders);
    EXPECT_TRUE(caps.wmaDecoders);
    EXPECT_TRUE(caps.aviMuxer);
    EXPECT_TRUE(caps.mpegMuxers);
    EXPECT_TRUE(caps.asfMuxer);
    EXPECT_TRUE(caps.videoEncoder);
    EXPECT_TRUE(caps.audioEncoder);
}
