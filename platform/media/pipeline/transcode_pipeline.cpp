// RunTranscode: sets a job up, reads and decodes the source on the calling thread while the
// stages' threads convert and encode, then closes everything.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include "media/pipeline/transcode_rules.h"
#include "media/pipeline/transcode_stages.h"
#include "media/source/source_reader.h"

namespace {

const char kSourceUnreadable[] = "The source file cannot be opened or is not a supported video or audio file.";

// Before reading from a seek point, how far ahead of the range's start to seek: a little first;
// further back when the first frames found start after the range; finally from the beginning.
constexpr double kSeekMargins[] = {1.0, 10.0, 60.0};

// The first match in the reader's order wins, so further streams of the same kind are ignored;
// null when there is none.
const SourceStream* FirstStream(const SourceReader& reader, const GUID& majortype)
{
    for (const SourceStream& s : reader.Streams())
        if (s.majortype == majortype) return &s;
    return nullptr;
}

// Runs one job, once. Setup chooses streams, range and outputs, Read feeds the stages, and Run
// closes down in order. Members are destroyed in reverse order of declaration, so the stages go
// first and the outputs, demuxers and m_run they refer to go after them.
class TranscodeJobRunner {
public:
    TranscodeJobRunner(const TranscodeJob& job, TranscodeControl& control) : m_job(job), m_run(control) {}

    TranscodeResult Run()
    {
        HRESULT hr = Setup();
        // No stage has been started yet, so the outputs can be thrown away without joining
        // anything. A failure already recorded in m_run takes precedence over the setup's own code
        // and message.
        if (FAILED(hr)) {
            for (auto& output : m_outputs) output->Discard();
            TranscodeResult result = m_run.Result();
            if (SUCCEEDED(result.hr)) result = {hr, m_setupMessage.empty() ? kSourceUnreadable : m_setupMessage};
            return result;
        }
        if (m_video) m_video->Start();
        if (m_audio) m_audio->Start();
        Read();
        // Both stages are told before either is joined, so they can drain side by side. Joining
        // has to come before Finish, because an output refuses packets once it is finished.
        if (m_video) m_video->EndOfInput();
        if (m_audio) m_audio->EndOfInput();
        if (m_video) m_video->Join();
        if (m_audio) m_audio->Join();
        int64_t video = 0, audio = 0;
        for (auto& output : m_outputs) {
            std::string message;
            HRESULT finished = output->Finish(&message);
            if (FAILED(finished)) m_run.Fail(finished, message);
            video += output->PacketsWritten(AVMEDIA_TYPE_VIDEO);
            audio += output->PacketsWritten(AVMEDIA_TYPE_AUDIO);
        }
        m_run.Control().SetWritten(video, audio);
        // Only stages fed from the source are judged, since filled-in video or audio says nothing
        // about the conversion. Missing audio beside converted video is no failure, and an empty
        // audio result counts as one only when the source has no video stream at all.
        if (!m_run.Stopping()) {
            bool fromVideo = m_video && m_video->SourceStream();
            bool fromAudio = m_audio && m_audio->SourceStream();
            if (fromVideo && video == 0)
                m_run.Fail(kNothingConverted, kNothingConvertedVideoText);
            else if (!fromVideo && m_videoIndex < 0 && fromAudio && audio == 0)
                m_run.Fail(kNothingConverted, kNothingConvertedAudioText);
        }
        // Rounds the progress up to the full duration, as the last packet seldom falls exactly on
        // the end. The duration is 0 when the length is unknown.
        if (!m_run.Stopping()) m_run.Control().SetProgress(m_run.Control().Duration());
        return m_run.Result();
    }

private:
    HRESULT Setup()
    {
        HRESULT hr = SourceReader::Open(m_job.source, &m_reader);
        if (FAILED(hr)) {
            m_setupMessage = kSourceUnreadable;
            return hr;
        }
        AVFormatContext* format = m_reader->Format();
        const SourceStream* video = FirstStream(*m_reader, MEDIATYPE_Video);
        const SourceStream* audio = FirstStream(*m_reader, MEDIATYPE_Audio);
        m_videoIndex = video ? video->index : -1;
        m_audioIndex = audio ? audio->index : -1;

        // The range, from the container's start.
        TranscodeRange range;
        // The container's start time in seconds, for example 1400000 / AV_TIME_BASE = 1.4. The
        // range counts from this point, so seeking has to add it back.
        range.origin = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;
        double length =
            format->duration != AV_NOPTS_VALUE && format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0.0;
        // The longest of the container's duration and the streams' lengths counts; 0 means unknown
        // and sets no limit.
        for (const SourceStream& s : m_reader->Streams()) length = std::max(length, s.length);
        range.start = std::max(0.0, m_job.startTime);
        // An end at or before the start means up to the end of the source: start 10, end 5 and
        // length 60 give 10 to 60. A start beyond the length, such as 70 of 60, gives the empty
        // range 70 to 70 and not a negative one.
        double end = m_job.endTime > range.start ? m_job.endTime : std::numeric_limits<double>::infinity();
        if (length > 0) end = std::min(end, length);
        range.end = std::max(range.start, end);
        m_range = range;
        // An infinite end is reported as 0, so no infinity reaches the progress display.
        m_run.Control().SetDuration(std::isfinite(range.end) ? range.end - range.start : 0.0);

        bool combined = !m_job.combined.format.empty();
        // Video is made when an encoder is named, there is a file to put it in, and the source has
        // a stream or the job asks for a fill. Audio follows the same rule.
        bool wantVideo = !m_job.video.encoder.empty() && (combined || !m_job.videoFile.format.empty()) &&
                         (video || m_job.video.fillWhenMissing);
        bool wantAudio = !m_job.audio.encoder.empty() && (combined || !m_job.audioFile.format.empty()) &&
                         (audio || m_job.audio.fillWhenMissing);
        if (!wantVideo && !wantAudio) {
            m_setupMessage = "The source has no stream that this output can take.";
            return VFW_E_UNSUPPORTED_STREAM;
        }

        // Borrowed pointers: m_outputs owns the objects, and growing that vector moves only the
        // owning pointers, so these stay valid.
        TranscodeOutput* videoOut = nullptr;
        TranscodeOutput* audioOut = nullptr;
        if (combined) {
            if (FAILED(hr = AddOutput(m_job.combined, &videoOut))) return hr;
            // Both stages write to one muxer here, while m_outputs lists it once, so it is started
            // and finished once.
            audioOut = videoOut;
        } else {
            if (wantVideo && FAILED(hr = AddOutput(m_job.videoFile, &videoOut))) return hr;
            if (wantAudio && FAILED(hr = AddOutput(m_job.audioFile, &audioOut))) return hr;
        }
        if (wantVideo) {
            m_video = std::make_unique<VideoStage>(m_run);
            // Null tells the stage that there is no source stream and its output has to be filled
            // in.
            AVStream* source = video ? format->streams[video->index] : nullptr;
            hr = m_video->Open(source, video ? video->frameRate : 0.0, m_job.video, range, videoOut, &m_setupMessage);
            if (FAILED(hr)) return hr;
        }
        if (wantAudio) {
            m_audio = std::make_unique<AudioStage>(m_run);
            AVStream* source = audio ? format->streams[audio->index] : nullptr;
            hr = m_audio->Open(source, m_job.audio, range, audioOut, &m_setupMessage);
            if (FAILED(hr)) return hr;
        }
        // Started only after both stages are open, because the header fixes the streams. A stage
        // that fails to open therefore leaves no file behind.
        for (auto& output : m_outputs)
            if (FAILED(hr = output->Start(&m_setupMessage))) return hr;
        // Makes the demuxer drop packets that no stage decodes. This needs the stages opened
        // above, as StageFor asks them.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = StageFor(int(i)) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        return S_OK;
    }

    HRESULT AddOutput(const TranscodeDestination& destination, TranscodeOutput** out)
    {
        std::unique_ptr<TranscodeOutput> output;
        HRESULT hr = TranscodeOutput::Create(destination, &output, &m_setupMessage);
        if (FAILED(hr)) return hr;
        *out = output.get();
        m_outputs.push_back(std::move(output));
        return S_OK;
    }

    // Whether a stage decodes the source's stream `index`.
    bool StageFor(int index) const
    {
        // A stage that only fills in has no source stream and does not count. An index of -1 for a
        // missing kind never matches a real stream.
        return (index == m_videoIndex && m_video && m_video->SourceStream()) ||
               (index == m_audioIndex && m_audio && m_audio->SourceStream());
    }

    // Seeks to `margin` seconds before the range's start (negative: back to the beginning).
    bool SeekBefore(double margin)
    {
        // The read state and the decoders' contents belong to the old position and must not mix
        // with packets from the new one.
        m_readState = {};
        if (m_video) m_video->FlushDecoder();
        if (m_audio) m_audio->FlushDecoder();
        AVFormatContext* format = m_reader->Format();
        // With a start of 30 and a margin of 10 the target is 20 seconds after the origin. With a
        // start of 5 the same margin would pass the beginning, so the source is reopened instead.
        if (margin >= 0 && m_range.start - margin > 0) {
            int64_t target = int64_t((m_range.origin + m_range.start - margin) * AV_TIME_BASE);
            // Stream -1 makes the target count in AV_TIME_BASE units, and the backward flag asks
            // for a point at or before it. A failed seek falls through to reopening.
            if (av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) return true;
        }
        // From the beginning: a fresh demuxer is the one sure way there.
        std::unique_ptr<SourceReader> fresh;
        if (FAILED(SourceReader::Open(m_job.source, &fresh))) return false;
        // The stages keep the old demuxer's streams for their time bases; the new one's match.
        for (unsigned i = 0; i < fresh->Format()->nb_streams; ++i)
            fresh->Format()->streams[i]->discard = format->streams[i]->discard;
        m_oldReaders.push_back(std::move(m_reader));
        m_reader = std::move(fresh);
        return true;
    }

    // A stage whose first frame after a seek starts later than the range needs while its stream
    // has earlier data: the seek went too far.
    static bool LandedLate(double firstSeconds, double needed, double tolerance, const AVStream* stream, double origin)
    {
        // Example: 30 is needed with a tolerance of 0.5 and the first frame is at 32. If the
        // stream begins at 0, data was skipped and the seek was late; if the stream itself begins
        // at 32, going further back would find nothing more.
        if (firstSeconds <= needed + tolerance) return false;
        double streamStart =
            stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) - origin : 0.0;
        return streamStart < firstSeconds - tolerance;
    }

    // Seeks, then holds the first decoded frames until check accepts the position. Until then no
    // frame is delivered, so a bad seek can be thrown away and repeated. Afterwards frames go
    // straight to the stages.
    void Read()
    {
        AVPacketPtr packet = MakePacket();
        size_t attempt = 0;
        // Near the beginning reading simply starts there.
        bool checking = m_range.start > kSeekMargins[0] && SeekBefore(kSeekMargins[0]);
        std::vector<AVFramePtr> heldVideo, heldAudio;
        int checkedPackets = 0;
        // These go false when a stage wants no more, and reading ends early once both are off, for
        // example when the range is complete.
        bool videoOn = m_video && m_video->SourceStream();
        bool audioOn = m_audio && m_audio->SourceStream();

        // Ends the trial and passes the held frames on in decoding order. A stage that declines
        // one is switched off, and the rest of its frames are dropped.
        auto release = [&]() {
            checking = false;
            for (auto& f : heldVideo)
                if (videoOn && !m_video->Deliver(std::move(f))) videoOn = false;
            for (auto& f : heldAudio)
                if (audioOn && !m_audio->Deliver(std::move(f))) audioOn = false;
            heldVideo.clear();
            heldAudio.clear();
        };
        // Decides, once each stream has shown its first frame, whether the seek must go further back.
        auto check = [&]() {
            // A stream that is switched off has nothing to wait for and counts as seen.
            bool videoSeen = !videoOn || !heldVideo.empty();
            bool audioSeen = !audioOn || !heldAudio.empty();
            // A stream that yields no frame cannot hold up the decision forever: at the 2000th
            // packet the seek is judged by whichever stream has frames, and with none at all it is
            // accepted.
            if (!(videoSeen && audioSeen) && ++checkedPackets < 2000) return;
            bool late = false;
            if (videoOn && !heldVideo.empty()) {
                // Video is measured against the output grid's time for the range's start, with
                // half a second of tolerance. Audio is measured against the start itself and
                // allowed only 0.05 seconds.
                double needed =
                    GridTime(GridIndexAtOrAfter(m_range.start, m_video->OutputRate()), m_video->OutputRate());
                late |= LandedLate(m_video->FrameSeconds(heldVideo.front().get()), needed, 0.5, m_video->SourceStream(),
                                   m_range.origin);
            }
            if (audioOn && !heldAudio.empty())
                late |= LandedLate(m_audio->FrameSeconds(heldAudio.front().get()), m_range.start, 0.05,
                                   m_audio->SourceStream(), m_range.origin);
            if (!late) {
                release();
                return;
            }
            // Held frames come from the rejected position; keeping them would deliver later frames
            // ahead of the earlier ones about to be read.
            heldVideo.clear();
            heldAudio.clear();
            checkedPackets = 0;
            ++attempt;
            // The first margin was used before the loop, so attempts 1 and 2 take 10 and 60
            // seconds, and attempt 3 runs past the table and gets -1, the beginning.
            double margin = attempt < std::size(kSeekMargins) ? kSeekMargins[attempt] : -1.0;
            if (!SeekBefore(margin)) {
                m_run.Fail(VFW_E_INVALID_FILE_FORMAT, kSourceUnreadable);
                return;
            }
            if (margin < 0) release();  // from the beginning nothing can be missed
        };

        while (!m_run.Stopping() && (videoOn || audioOn)) {
            // Damaged packets are passed over; the end (a cut-off tail too) ends the reading,
            // and what was read is converted; a read error of the file fails the job.
            HRESULT read = ReadSourcePacket(m_reader->Format(), packet.get(), &m_readState);
            if (FAILED(read)) {
                m_run.Fail(read, kSourceReadErrorText);
                return;
            }
            if (read != S_OK) break;
            int index = packet->stream_index;
            if (videoOn && index == m_videoIndex) {
                // While the seek is on trial the frames are collected in the held list; a null
                // list sends them on to the stage.
                if (!m_video->Decode(packet.get(), checking ? &heldVideo : nullptr)) videoOn = false;
            } else if (audioOn && index == m_audioIndex) {
                if (!m_audio->Decode(packet.get(), checking ? &heldAudio : nullptr)) audioOn = false;
            }
            // The one packet is reused for every read, so its data is released whether or not a
            // stage took it.
            av_packet_unref(packet.get());
            if (checking) check();
        }
        if (m_run.Stopping()) return;
        // The source can end before check has decided, as in a short tail after the seek point.
        // The held frames must go out before the decoders are drained, or they would arrive after
        // later ones.
        if (checking) release();
        // What the decoders still hold.
        if (videoOn) m_video->Decode(nullptr, nullptr);
        // A null packet drains the decoder, and only for a stage that still wants frames.
        if (audioOn) m_audio->Decode(nullptr, nullptr);
    }

    // A reference, so the job has to outlive the runner; RunTranscode keeps the runner on its own
    // stack for that long.
    const TranscodeJob& m_job;
    TranscodeRun m_run;
    // SeekBefore may replace this, so the format context is fetched anew for each read and not
    // kept across a seek.
    std::unique_ptr<SourceReader> m_reader;
    std::vector<std::unique_ptr<SourceReader>> m_oldReaders;  // their streams outlive the stages
    std::vector<std::unique_ptr<TranscodeOutput>> m_outputs;  // declared before the stages: outlive them
    std::unique_ptr<VideoStage> m_video;
    std::unique_ptr<AudioStage> m_audio;
    // Start and end are seconds from the container's start; origin is where that start lies on the
    // demuxer's clock.
    TranscodeRange m_range;
    // Set from the source even when the job does not want that kind, so -1 means the source has
    // none.
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    SourceReadState m_readState;
    // Stays empty when a failing step gave no text; Run then reports the source as unreadable.
    std::string m_setupMessage;
};

}  // namespace

// The runner is destroyed on return, so both the job and the control need to live only as long as
// this call.
TranscodeResult RunTranscode(const TranscodeJob& job, TranscodeControl& control)
{
    TranscodeJobRunner runner(job, control);
    return runner.Run();
}
