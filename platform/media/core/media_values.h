// Plain values that callers of the media layer hand to it or get back from it, so that a
// component can describe a job without FFmpeg's headers: a rational number, the picture
// formats a job may ask for, and a few rules on sizes and rates.
// Threads: values and pure functions; any thread.
#pragma once

#include <string>

// A rational number (a frame rate, a display aspect). {0, 1} stands for "unknown" or "as the
// source", as the fields that hold one say.
struct MediaRational {
    int num = 0;
    int den = 1;

    double Value() const { return den != 0 ? double(num) / double(den) : 0.0; }
    bool IsSet() const { return num > 0 && den > 0; }
    // The same number, whatever the terms: 16/9 equals 32/18.
    friend bool operator==(MediaRational a, MediaRational b)
    {
        return static_cast<long long>(a.num) * b.den == static_cast<long long>(b.num) * a.den;
    }
};

// The picture format an encoder is given; Default: the encoder's own first choice.
enum class MediaPixelFormat { Default, Yuv420p };

// A size for 4:2:0 pictures: odd values rounded up to even, at least 2.
int EvenSize(int value);

// The frame rate `framesPerSecond` is stored as in a video type (whole 100 ns per frame), snapped
// to the exact NTSC rates where it is within rounding of them (29.97 -> 30000/1001); 25/1 for 0
// or less.
MediaRational FrameRateNear(double framesPerSecond);

// Whether the linked libavcodec has an encoder of that name ("wmv2", "mp2", ...).
bool EncoderAvailable(const std::string& name);
