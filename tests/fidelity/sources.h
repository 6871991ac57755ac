// The generated sources of the fidelity tests (made by make_fidelity_sources.sh, whose table
// this one follows) and what is known of each by construction: size, pixel shape, rate,
// length, sound, where its audio starts. Plain values; any thread.
#pragma once

#include <cstdlib>
#include <string>

#include "conversion/media_tools.h"

#ifndef FIDELITY_SOURCES_DIR
#define FIDELITY_SOURCES_DIR "fidelity-sources"
#endif
#ifndef FIDELITY_SOURCES_SCRIPT
#define FIDELITY_SOURCES_SCRIPT "tests/fidelity/make_fidelity_sources.sh"
#endif

namespace fidelity {

// Flash and beep markers sit at every multiple of this many seconds (none at 0).
constexpr double kMarkerPeriod = 2.0;

struct Source {
    const char* file;
    int width, height;
    int sarNum, sarDen;  // pixel shape
    double fps;
    double seconds;  // the pictures' length
    int sampleRate, channels;
    double audioDelay;  // the first sample's time, seconds

    double DisplayAspect() const { return double(width) * sarNum / (double(height) * sarDen); }
    double FramePeriod() const { return 1.0 / fps; }
};

inline const Source kMarkers25{"markers-25.wmv", 320, 240, 1, 1, 25.0, 4.2, 44100, 2, 0.0};
inline const Source kMarkers2997{"markers-2997.wmv", 320, 240, 1, 1, 30000.0 / 1001, 4.2, 48000, 1, 0.0};
inline const Source kWidePal{"wide-pal.wmv", 720, 576, 64, 45, 25.0, 2.2, 44100, 2, 0.0};
inline const Source kWideNtsc{"wide-ntsc.wmv", 720, 480, 32, 27, 30000.0 / 1001, 2.2, 48000, 2, 0.0};
inline const Source kOddSize{"odd-351x263.asf", 351, 263, 1, 1, 25.0, 2.2, 44100, 2, 0.0};
inline const Source kLateAudio{"late-audio.wmv", 320, 240, 1, 1, 25.0, 4.2, 44100, 2, 0.5};
// Made only by the slow cases (MakeLongSource), in their own directory.
inline const Source kLong{"markers-long.wmv", 160, 120, 1, 1, 25.0, 120.0, 44100, 2, 0.0};

inline std::string SourcePath(const Source& s)
{
    return std::string(FIDELITY_SOURCES_DIR) + "/" + s.file;
}

// Slow cases run only when MORVANE_SLOW_TESTS is set (README: running the slow tests).
inline bool SlowTestsWanted()
{
    const char* v = std::getenv("MORVANE_SLOW_TESTS");
    return v && *v && std::string(v) != "0";
}

// Makes the 2-minute source in `dir`; its path, or "" when ffmpeg failed.
inline std::string MakeLongSource(const std::string& dir)
{
    testkit::RunResult r = testkit::Run({"/bin/bash", FIDELITY_SOURCES_SCRIPT, dir, testkit::kFfmpeg, "--long"});
    return r.exitCode == 0 ? dir + "/" + kLong.file : std::string();
}

}  // namespace fidelity
