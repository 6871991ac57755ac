// One output file of the conversion pipeline: a libavformat muxer writing a local file.
// Streams are added before Start (which writes the header); packets may then come from
// several threads, one lock serialising them; Finish writes the trailer and closes the file.
//
// Ownership: the output owns its format context and file; packets given to Write are taken
// (their data moves into the muxer). Threads: Create, AddStream, Start, Finish and Discard on
// one thread (the job's); Write from any.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/ffmpeg_util.h"
#include "media/pipeline/transcode_job.h"

class TranscodeOutput {
public:
    // Prepares the muxer `destination.format` for `destination.path`; the file is made by Start.
    static HRESULT Create(const TranscodeDestination& destination, std::unique_ptr<TranscodeOutput>* out,
                          std::string* message);
    ~TranscodeOutput();
    TranscodeOutput(const TranscodeOutput&) = delete;
    TranscodeOutput& operator=(const TranscodeOutput&) = delete;

    // Whether encoders for this muxer must put their headers out of band.
    bool NeedsGlobalHeader() const;
    // Whether the file keeps each packet's time (raw elementary streams keep none: their
    // pictures and samples simply follow each other from the start).
    bool KeepsTimes() const;
    // A stream carrying what `encoder` (opened) produces; its coded side data (decoder buffer
    // properties) goes along. Returns the stream's index, or -1.
    int AddStream(const AVCodecContext* encoder);
    // A stream copied from a demuxed one (the multiplex step). Returns the stream, or null.
    AVStream* AddStream(const AVCodecParameters* parameters, AVRational timeBase);
    AVStream* Stream(int index) const;

    // Creates the file and writes the header with the destination's options.
    HRESULT Start(std::string* message);
    // Writes one packet whose times are in `timeBase`; takes the packet's data. Any thread.
    HRESULT Write(AVPacket* packet, int streamIndex, AVRational timeBase);
    // Writes the trailer (when the header was written) and closes the file.
    HRESULT Finish(std::string* message);
    // Closes the file and removes it (an output that never got going).
    void Discard();

    const std::string& Path() const { return m_destination.path; }
    // Packets written so far of the streams of one kind (AVMEDIA_TYPE_VIDEO, _AUDIO). Any thread.
    int64_t PacketsWritten(AVMediaType kind) const
    {
        return kind == AVMEDIA_TYPE_VIDEO   ? m_videoPackets.load()
               : kind == AVMEDIA_TYPE_AUDIO ? m_audioPackets.load()
                                            : 0;
    }

private:
    TranscodeOutput() = default;
    void Close();

    TranscodeDestination m_destination;
    AVFormatFileOutputPtr m_context;
    bool m_headerWritten = false;
    bool m_finished = false;
    std::mutex m_writeLock;  // guards the muxer while packets are written
    std::atomic<int64_t> m_videoPackets{0};
    std::atomic<int64_t> m_audioPackets{0};
};

// `options` as an AVDictionary, owned by the handle.
AVDictionaryHandle MakeDictionary(const TranscodeOptions& options);
