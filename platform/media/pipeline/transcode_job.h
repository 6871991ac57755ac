// The conversion pipeline: one source file re-encoded over one time range, either into one
// muxer that holds both streams or into one elementary-stream file per stream; and the
// multiplex step that later joins elementary-stream files into one system or program stream.
// Encoder components run a job on a worker thread of their own and watch or stop it through
// a TranscodeControl from their apartment thread.
//
// Time range: seconds from the source's start (the container's start time). Output pictures
// lie on a grid anchored there, picture n at n / rate, and a job over [start, end) holds the
// grid's pictures in that interval: each shows the latest source frame due by then (frames are
// repeated or dropped to the output rate). Audio samples are cut the same way at the output's
// sample rate. Ranges that join (one's end is the next one's start, the same number) thus
// share no picture or sample and miss none. An end at or before the start, or past the
// source's length, means the source's end. Both streams cover the whole range: a stream that
// ends early is held (its last picture) or padded (silence).
//
// Missing streams: a source without video or without audio gives an output without that
// stream, unless the settings ask for a filler (black pictures, silence), which disc formats
// need because their authoring tools refuse a file without both streams.
//
// Threads inside RunTranscode (the call returns once every one has ended and every file is
// closed):
//   calling thread  opens source, codecs and outputs; demuxes and decodes both streams; at the
//                   end joins the others and writes the trailers
//   video rate      frame-rate conversion onto the output grid, then scaling (swscale) of each
//                   picture that is shown, once; a repeated picture is another reference to it
//   video encoder   encodes and writes the video packets
//   audio           resampling (swresample) into an AVAudioFifo, cut into the encoder's frame
//                   size, encoded and written
// Between threads, frames travel as reference-counted AVFrames through bounded queues (no
// picture is copied on the way). Codecs use their own threads (thread_count 0). A muxer that
// holds both streams is guarded by its own lock.
//
// Nothing converted: a job whose source has video but that wrote no picture of it (or, from a
// source with sound only, no sound) fails with kNothingConvertedText, though the file it wrote
// may be well formed: a header and no frames is no conversion.
//
// Stopping: TranscodeControl::Cancel from any thread. Queued frames are dropped, the encoders
// are drained and the trailers written within a second, so what was written stays a valid file;
// the result is then E_ABORT. A failure anywhere stops the whole job the same way and its
// HRESULT and English text are the result.
//
// Ownership: jobs and results are values. The caller owns the TranscodeControl and keeps it
// alive during the call; nothing of the job outlives the call.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "com/types.h"
#include "media/core/media_values.h"

// Name/value pairs handed to FFmpeg as an AVDictionary (encoder options, muxer options).
using TranscodeOptions = std::vector<std::pair<std::string, std::string>>;

struct TranscodeVideoSettings {
    std::string encoder;      // libavcodec encoder name; empty: no video in the output
    int width = 0;            // 0: the source's; sizes are rounded up to even
    int height = 0;           // 0: the source's
    MediaRational frameRate;  // 0: the source's, by the source reader's frame-rate rule
    MediaPixelFormat pixelFormat = MediaPixelFormat::Default;  // Default: the encoder's first
    int64_t bitRate = 0;                                       // bit/s (average); 0: the encoder's default
    int quantiser = 0;                                         // 1..31: constant quantiser scale (VBR), bitRate unused
    int gopSize = 12;                                          // pictures from one key frame to the next
    int maxBFrames = 0;
    int64_t rcBufferSize = 0;     // decoder buffer in bits; 0: the encoder's default
    int64_t rcMinRate = 0;        // bit/s; 0: none
    int64_t rcMaxRate = 0;        // bit/s; 0: none
    MediaRational displayAspect;  // shape of the shown picture; 0: the source's
    // With a displayAspect: the source's picture keeps its own shape inside it, letterboxed
    // or pillarboxed (black bars), instead of being stretched to it.
    bool fitPicture = false;
    TranscodeOptions options;      // encoder options (private ones too, e.g. "scan_offset")
    bool fillWhenMissing = false;  // a source without video gets black pictures
};

struct TranscodeAudioSettings {
    std::string encoder;  // libavcodec encoder name; empty: no audio in the output
    int sampleRate = 0;   // 0: the source's; the nearest the encoder takes
    int channels = 0;     // 0: the source's
    int64_t bitRate = 0;  // bit/s; 0: the encoder's default
    TranscodeOptions options;
    bool fillWhenMissing = false;  // a source without audio gets silence (at the rate and
                                   // channels given, else 44.1 kHz stereo)
};

// One output file: a libavformat muxer by name and a local path (UTF-8). Options go to the
// format context and the muxer ("packetsize", "muxrate", "preload", "max_delay", ...).
struct TranscodeDestination {
    std::string format;
    std::string path;
    TranscodeOptions options;
};

struct TranscodeJob {
    std::string source;  // any path SourceReader::Open takes (.asx included)
    double startTime = 0.0;
    double endTime = 0.0;
    TranscodeVideoSettings video;
    TranscodeAudioSettings audio;
    // Where the streams go: `combined` when its format is set; otherwise each stream into its
    // own file (a stream without a file is not encoded).
    TranscodeDestination combined;
    TranscodeDestination videoFile;
    TranscodeDestination audioFile;
};

// An elementary-stream file for the multiplex step; `format` is the demuxer ("mpegvideo",
// "mp3", ...), empty to let libavformat guess.
struct MultiplexInput {
    std::string path;
    std::string format;
};

struct MultiplexJob {
    std::vector<MultiplexInput> inputs;  // at least one
    TranscodeDestination output;
    // What the system stream announces for the video, when known from its encoding; 0: taken
    // from the stream (its average rate; its peak over one second for the maximum).
    int64_t videoBufferSize = 0;  // bits
    int64_t videoMaxRate = 0;     // bit/s
    int64_t videoBitRate = 0;     // bit/s
};

struct TranscodeResult {
    HRESULT hr = S_OK;
    std::string message;  // English, for the user; empty on success
};

// What the thread that runs a job shares with those that watch or stop it. Any thread.
class TranscodeControl {
public:
    void Cancel() { m_cancelled.store(true); }
    bool IsCancelled() const { return m_cancelled.load(); }
    // Seconds of the range written so far, and the range's length once the source is open.
    double Progress() const { return m_progress.load(); }
    double Duration() const { return m_duration.load(); }

    // Once the job has ended: packets of each kind written to its files. A stopped job that
    // wrote none has nothing worth keeping.
    int64_t VideoPacketsWritten() const { return m_videoPackets.load(); }
    int64_t AudioPacketsWritten() const { return m_audioPackets.load(); }
    bool WroteNothing() const { return VideoPacketsWritten() == 0 && AudioPacketsWritten() == 0; }

    // For the pipeline.
    void SetProgress(double seconds) { m_progress.store(seconds); }
    void SetDuration(double seconds) { m_duration.store(seconds); }
    void SetWritten(int64_t video, int64_t audio)
    {
        m_videoPackets.store(video);
        m_audioPackets.store(audio);
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<double> m_progress{0.0};
    std::atomic<double> m_duration{0.0};
    std::atomic<int64_t> m_videoPackets{0};
    std::atomic<int64_t> m_audioPackets{0};
};

inline constexpr HRESULT kNothingConverted = static_cast<HRESULT>(0x8004022F);  // VFW_E_INVALID_FILE_FORMAT
inline constexpr const char* kNothingConvertedVideoText =
    "Nothing was converted: no picture of the source file could be decoded. The file may be damaged.";
inline constexpr const char* kNothingConvertedAudioText =
    "Nothing was converted: no sound of the source file could be decoded. The file may be damaged.";

// Runs `job` on the calling thread and the pipeline's own threads; blocks until it has ended.
TranscodeResult RunTranscode(const TranscodeJob& job, TranscodeControl& control);

// Joins the inputs into job.output, in time order, on the calling thread. MPEG-1/2 video
// elementary streams get their timestamps from their picture headers (raw streams carry none).
// Progress: seconds of the inputs written. Cancel: the trailer is written, the result E_ABORT.
TranscodeResult RunMultiplex(const MultiplexJob& job, TranscodeControl& control);
