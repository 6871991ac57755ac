// The media probes on damaged Windows Media files: the AVI encoder's (through the media
// detector) and the MPEG encoder's (through the source reader). Input: the file's bytes,
// probed as a .wmv. Checks: what a probe reports is a picture and a length a job can take.
#include <cmath>
#include <cstdint>

#include "PswrightProbe.h"
#include "engine/MediaProbe.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::WorkDir() + "/input.wmv";
    FUZZ_CHECK(fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size)));

    SourceFacts facts;
    FUZZ_CHECK(ProbeSource(BSTR::FromUtf8(path), &facts) == S_OK);
    FUZZ_CHECK(std::isfinite(facts.FrameRate) && std::isfinite(facts.VideoLength));
    FUZZ_CHECK(facts.Height >= 0);

    PswrightProbeResult probe = ProbeSource(path);
    if (probe.ok) {
        FUZZ_CHECK(std::isfinite(probe.duration) && probe.duration > 0);
        FUZZ_CHECK(std::isfinite(probe.frameRate) && probe.frameRate >= 0);
        FUZZ_CHECK(probe.width >= 0 && probe.height >= 0);
    }
    return 0;
}
