/*
 * Turns resolved WMV settings into a transcode job and runs it. The constructor fills the job
 * completely, and Run hands it to the pipeline, then either commits or discards the temporary
 * file. Cancel and the progress figures go through the control object that Run shares with the
 * pipeline, so they work while Run is blocked.
 */
#include "AsfConversion.h"

#include <algorithm>

#include "win/files.h"

namespace {

constexpr const char* kRawPictureTag = "0x30323449";  // FOURCC 'I420', as ASF readers know raw pictures

TranscodeVideoSettings VideoSettingsFor(const WmvEncodeSettings& s)
{
    TranscodeVideoSettings v;
    v.encoder = s.videoCodec->encoderName;
    v.width = s.width;  // 0 for custom profiles: the source's, made even
    v.height = s.height;
    v.frameRate = s.frameRate;
    v.pixelFormat = MediaPixelFormat::Yuv420p;
    v.gopSize = KeyFrameDistance(s);
    v.maxBFrames = 0;
    // Raw pictures leave here, before any bitrate or quantiser is set.
    if (std::string_view(s.videoCodec->identifier).empty()) {
        v.options.emplace_back("codec_tag", kRawPictureTag);
        return v;
    }
    if (s.videoBitrate > 0) {
        // Constant bitrate over a one-second buffer, as streaming profiles are meant.
        v.bitRate = s.videoBitrate;
        v.rcMaxRate = s.videoBitrate;
        v.rcBufferSize = s.videoBitrate;
        // Sets a floor: the rate control may not go finer than this quantiser, even with bits to
        // spare.
        v.options.emplace_back("qmin", std::to_string(s.quantiser));
    } else {
        v.quantiser = s.quantiser;
    }
    return v;
}

TranscodeAudioSettings AudioSettingsFor(const WmvEncodeSettings& s)
{
    TranscodeAudioSettings a;
    a.encoder = s.audioCodec->encoderName;
    a.sampleRate = s.audio.sampleRate;
    a.channels = s.audio.channels;
    a.bitRate = s.audio.bitrate;
    return a;
}

}  // namespace

AsfConversion::AsfConversion(const EncoderStartRequest& request, EncoderStart start, const WmvEncodeSettings& settings)
    : m_duration(start.rangeLength), m_output(std::move(start.files))
{
    bool hasVideo = false, hasAudio = false;
    // A kind of stream the source lacks leaves its part of the job unset.
    for (const ProbedStream& stream : start.source.streams) {
        if (stream.majortype == MEDIATYPE_Video) hasVideo = true;
        if (stream.majortype == MEDIATYPE_Audio) hasAudio = true;
    }
    m_job.source = request.source;
    m_job.startTime = request.startTime;
    m_job.endTime = request.endTime;
    if (hasVideo) m_job.video = VideoSettingsFor(settings);
    if (hasAudio) m_job.audio = AudioSettingsFor(settings);
    m_job.combined.format = "asf";
    m_job.combined.path = m_output.Temporary(0);
}

EncoderResult AsfConversion::Run(const std::function<void(LONG, std::string)>&)
{
    TranscodeResult result = RunTranscode(m_job, m_control);
    bool stopped = result.hr == E_ABORT;
    // Clearing the result sends a stopped job down the commit path; the flag still makes Run
    // return E_ABORT.
    if (stopped) result = {};  // what was written is a complete, shorter file
    if (FAILED(result.hr) || (stopped && m_control.WroteNothing())) {
        m_output.Discard();  // the final name keeps what it held
    } else if (!m_output.Commit()) {
        // Braced initialisers are evaluated left to right, so the error code is read before
        // building the text could change it.
        return {HRESULT_FROM_WIN32(GetLastError()),
                "The converted file could not be given its name " + m_output.Outputs()[0] + "."};
    }
    if (FAILED(result.hr)) return {result.hr, result.message};
    return {stopped ? E_ABORT : S_OK, ""};
}

void AsfConversion::Cancel()
{
    m_control.Cancel();
}

double AsfConversion::Progress() const
{
    return std::min(m_control.Progress(), Duration());
}

double AsfConversion::Duration() const
{
    // The pipeline's figure wins once it is above zero; until then the range length from the start
    // checks is used.
    double known = m_control.Duration();
    return known > 0.0 ? known : m_duration;
}
