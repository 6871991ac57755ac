#include "AsfConversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "media/source_reader.h"
#include "media/transcode_job.h"

namespace {

constexpr const char* kRawPictureTag = "0x30323449";  // FOURCC 'I420', as ASF readers know raw pictures

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TranscodeVideoSettings VideoSettingsFor(const WmvEncodeSettings& s)
{
    TranscodeVideoSettings v;
    v.encoder = s.videoCodec->encoderName;
    v.width = s.width;  // 0 for custom profiles: the source's, made even
    v.height = s.height;
    v.frameRate = s.frameRate;
    v.pixelFormat = AV_PIX_FMT_YUV420P;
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
    double duration = 0.0;       // known from the source before the pipeline runs
    bool outputExisted = false;  // then a failure leaves it alone: it is not ours to remove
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
    std::unique_ptr<SourceReader> reader;
    HRESULT hr = SourceReader::Open(request.source, &reader);
    if (FAILED(hr)) {
        *error = {hr, "The source file \"" + request.source + "\" cannot be opened."};
        return false;
    }
    bool hasVideo = false, hasAudio = false;
    double length = 0.0;
    for (const SourceStream& stream : reader->Streams()) {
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
    if (SameFile(request.source, request.output) || SameFile(reader->OpenedPath(), request.output)) {
        *error = {kBadSetting, "The output file is the source file."};
        return false;
    }
    if (!IsDirectory(DirectoryOf(request.output))) {
        *error = {HRESULT_FROM_WIN32(3), "The folder of the output file \"" + request.output + "\" does not exist."};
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
    job.combined.path = request.output;
    double end =
        request.endTime > request.startTime && (length <= 0.0 || request.endTime < length) ? request.endTime : length;
    impl->duration = std::max(0.0, end - request.startTime);
    impl->outputExisted = Exists(request.output);
    out->reset(new AsfConversion(std::move(impl)));
    return true;
}

void AsfConversion::Run(HWND notify, UINT message, WPARAM wParam)
{
    Impl* impl = m_impl.get();
    impl->ran = true;
    impl->worker = std::thread([impl, notify, message, wParam] {
        TranscodeResult result = RunTranscode(impl->job, impl->control);
        const std::string& path = impl->job.combined.path;
        if (FAILED(result.hr) && result.hr != E_ABORT) {
            // A failed job leaves no incomplete file of its own making behind.
            if (!impl->outputExisted && IsRegularFile(path)) std::remove(path.c_str());
        } else if (result.hr == E_ABORT) {
            result = {};  // stopped: what was written is a complete, shorter file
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
