#include "AsfConversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "media/pipeline/transcode_job.h"
#include "media/source/source_probe.h"
#include "win/files.h"
#include "win/owned_files.h"

namespace {

constexpr const char* kRawPictureTag = "0x30323449";  // FOURCC 'I420', as ASF readers know raw pictures

// The folder part of a path ("." for a bare name), as stat takes it.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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
    if (std::string_view(s.videoCodec->identifier).empty()) {
        v.options.emplace_back("codec_tag", kRawPictureTag);
        return v;
    }
    if (s.videoBitrate > 0) {
        // Constant bitrate over a one-second buffer, as streaming profiles are meant.
        v.bitRate = s.videoBitrate;
        v.rcMaxRate = s.videoBitrate;
        v.rcBufferSize = s.videoBitrate;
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

struct AsfConversion::Impl {
    TranscodeJob job;
    TranscodeControl control;
    double duration = 0.0;  // known from the source before the pipeline runs
    OutputCommit output;    // the job writes under its temporary name
    std::thread worker;
    TranscodeResult result;
    std::atomic<bool> ran{false};
};

AsfConversion::AsfConversion(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

AsfConversion::~AsfConversion()
{
    Cancel();
    Wait();
}

bool AsfConversion::Open(const AsfConversionRequest& request, std::unique_ptr<AsfConversion>* out,
                         WmvSettingsError* error)
{
    SourceProbe probe;
    HRESULT hr = ProbeMediaFile(request.source, &probe);
    if (FAILED(hr)) {
        *error = {hr, "The source file \"" + request.source + "\" cannot be opened."};
        return false;
    }
    bool hasVideo = false, hasAudio = false;
    double length = 0.0;
    for (const ProbedStream& stream : probe.streams) {
        if (stream.majortype == MEDIATYPE_Video) hasVideo = true;
        if (stream.majortype == MEDIATYPE_Audio) hasAudio = true;
        length = std::max(length, stream.length);
    }
    if (!std::isfinite(request.startTime) || request.startTime < 0.0) {
        *error = {kBadSetting, "The start time must not be negative."};
        return false;
    }
    if (length > 0.0 && request.startTime >= length) {
        *error = {kBadSetting, "The start time is past the end of the source."};
        return false;
    }
    OutputCommit output({request.output});
    if (!output.ClashWithSource(request.source).empty() || !output.ClashWithSource(probe.openedPath).empty()) {
        *error = {kBadSetting, "The output file is the source file."};
        return false;
    }
    if (!IsDirectory(FolderOf(request.output))) {
        *error = {HRESULT_FROM_WIN32(3), "The folder of the output file \"" + request.output + "\" does not exist."};
        return false;
    }

    // A temporary that an earlier run left (a crash, a killed process) makes way.
    if (!output.Begin()) {
        *error = {HRESULT_FROM_WIN32(GetLastError()),
                  "The temporary file " + output.Temporary(0) + " beside the output cannot be replaced."};
        return false;
    }

    auto impl = std::make_unique<Impl>();
    TranscodeJob& job = impl->job;
    job.source = request.source;
    job.startTime = request.startTime;
    job.endTime = request.endTime;
    if (hasVideo) job.video = VideoSettingsFor(request.settings);
    if (hasAudio) job.audio = AudioSettingsFor(request.settings);
    job.combined.format = "asf";
    job.combined.path = output.Temporary(0);
    double end =
        request.endTime > request.startTime && (length <= 0.0 || request.endTime < length) ? request.endTime : length;
    impl->duration = std::max(0.0, end - request.startTime);
    impl->output = std::move(output);
    out->reset(new AsfConversion(std::move(impl)));
    return true;
}

void AsfConversion::Run(HWND notify, UINT message, WPARAM wParam)
{
    Impl* impl = m_impl.get();
    impl->ran = true;
    impl->worker = std::thread([impl, notify, message, wParam] {
        TranscodeResult result = RunTranscode(impl->job, impl->control);
        bool stopped = result.hr == E_ABORT;
        if (stopped) result = {};  // what was written is a complete, shorter file
        if (FAILED(result.hr) || (stopped && impl->control.WroteNothing())) {
            impl->output.Discard();  // the final name keeps what it held
        } else if (!impl->output.Commit()) {
            result = {HRESULT_FROM_WIN32(GetLastError()),
                      "The converted file could not be given its name " + impl->output.Outputs()[0] + "."};
        }
        impl->result = std::move(result);
        PostMessage(notify, message, wParam, 0);  // fails harmlessly once the control is gone
    });
}

void AsfConversion::Cancel()
{
    m_impl->control.Cancel();
}

void AsfConversion::Wait()
{
    if (m_impl->worker.joinable()) m_impl->worker.join();
}

WmvSettingsError AsfConversion::Result() const
{
    return {m_impl->result.hr, m_impl->result.message};
}

double AsfConversion::Progress() const
{
    return std::min(m_impl->control.Progress(), Duration());
}

double AsfConversion::Duration() const
{
    double known = m_impl->control.Duration();
    return known > 0.0 ? known : m_impl->duration;
}
