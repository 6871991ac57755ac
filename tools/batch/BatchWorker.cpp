/*
 * Takes source files one at a time from a shared list and drives each through probing, planning,
 * encoding and checking on the worker's own thread. Workers share one BatchContext: an atomic
 * counter hands out file indexes, the stop flag ends work early, and the board receives the
 * results. Encoder events are heard while the thread pumps its messages, so each run goes through
 * the same cycle of reset, set-up, start and pump. Output names are reserved before the first run
 * and released once the files are settled. At the end the components are destroyed before the
 * worker counts as ended.
 */
#include "BatchWorker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "EncoderClient.h"
#include "settings/PanelRules.h"
#include "win/files.h"
#include "win/messages.h"
#include "win/owned_files.h"
#include "workbench/DiscClips.h"

namespace batch {

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock time, because DiscardOutputs compares it with file modification times. The steady
// clock used for elapsed time has no fixed relation to the epoch and could not serve there.
long long WallNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How long a stopped or failed job may take to answer with Complete before the worker gives
// up on it.
constexpr DWORD kCompleteAfterStopMs = 60000;
// Longest single wait inside Pump. The stop flag is set by another thread and posts no message
// here, so this bounds how late a stop is noticed.
constexpr DWORD kPollMs = 100;

// Both clients are created on first use and kept for later files, so a batch pays for creation and
// listing once per worker. The object must be built, used and destroyed on the same thread.
class Worker {
public:
    explicit Worker(BatchContext& context) : m_context(context), m_settings(context.settings) {}

    void Run()
    {
        while (!m_context.stop.load()) {
            // The atomic add gives each index to one worker. The counter may pass the end: with 3
            // files and 2 workers, indexes 0 to 2 are run, 3 and 4 each end a worker, and the
            // counter stays at 5.
            const size_t index = m_context.next.fetch_add(1);
            if (index >= m_context.files.size()) break;
            RunFile(index);
        }
    }

private:
    enum class Outcome { Completed, Failed, Stopped };

    // The MPEG encoder probes every source, as Add does; for MPEG and disc jobs it also
    // converts.
    bool EnsureProbe(std::string* error)
    {
        if (m_probe.IsCreated()) return true;
        return m_probe.Create(kPswrightClsid, pswright::EventComplete, pswright::EventError, error);
    }

    // Picks the client that converts the configured format. Formats 1 and 2 share the probing
    // client and therefore its event flags, while 0 and 3 use m_encoder. The format does not
    // change during a batch, so m_encoder holds a single class for its whole life.
    EncoderClient* EnsureEncoder(std::string* error)
    {
        switch (m_settings.Main.OutputFormat) {
            case 1:
            case 2:
                return EnsureProbe(error) ? &m_probe : nullptr;
            case 0:
                if (!m_encoder.IsCreated()) {
                    if (!m_encoder.Create(kRiffwrightClsid, riffwright::EventComplete, riffwright::EventError, error))
                        return nullptr;
                    // The codec objects a job hands back come from these lists.
                    if (!m_encoder.Call(riffwright::ListAVICompressionCodecs, {VARIANT::I4(riffwright::kCategoryAudio)},
                                        error) ||
                        !m_encoder.Call(riffwright::ListAVICompressionCodecs, {VARIANT::I4(riffwright::kCategoryVideo)},
                                        error))
                        return nullptr;
                }
                return &m_encoder;
            case 3:
                if (!m_encoder.IsCreated()) {
                    if (!m_encoder.Create(kAsfwrightClsid, asfwright::EventComplete, asfwright::EventError, error))
                        return nullptr;
                    if (!m_encoder.Call(asfwright::ListProfiles, {}, error)) return nullptr;
                }
                return &m_encoder;
            default:
                *error = "no encoder serves output format " + std::to_string(m_settings.Main.OutputFormat);
                return nullptr;
        }
    }

    struct Probe {
        double frameRate = 0;
        double duration = 0;
        bool ok = false;
    };

    // False means the call itself failed. A source the component could not handle still gives
    // true, with probe->ok carrying the component's verdict, so the caller has to test both. The
    // locals are passed by reference and must stay alive until Call returns.
    bool ProbeSource(const std::string& source, Probe* probe, std::string* error)
    {
        double frameRate = 0, duration = 0;
        VARIANT_BOOL ok = VARIANT_FALSE, hasAudio = VARIANT_FALSE;
        int32_t width = 0, height = 0, bitrate = 0;
        BSTR description;
        std::vector<VARIANT> args;
        args.push_back(VARIANT::Str(source));
        args.push_back(VARIANT::ByRef(&frameRate));
        args.push_back(VARIANT::ByRef(&duration));
        args.push_back(VARIANT::ByRef(&ok));
        args.push_back(VARIANT::ByRef(&hasAudio));
        args.push_back(VARIANT::ByRef(&width));
        args.push_back(VARIANT::ByRef(&height));
        args.push_back(VARIANT::ByRef(&bitrate));
        args.push_back(VARIANT::ByRef(&description));
        if (!m_probe.Call(pswright::ProbeSourceFile, std::move(args), error)) return false;
        probe->frameRate = frameRate;
        probe->duration = duration;
        // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not against 1.
        probe->ok = ok != VARIANT_FALSE;
        return true;
    }

    // The job set-up of the program's driver and panels, in their order, for run `r` of `plan`.
    bool SetUpRun(EncoderClient& e, const JobPlan& plan, size_t r, const std::string& source, std::string* error)
    {
        const PlannedRun& run = plan.runs[r];
        const ConverterSettings& s = m_settings;
        // Sets one property and leaves the reason in `error` on refusal. The chains below
        // short-circuit, so the first refused property ends the set-up and its message is the one
        // reported.
        auto put = [&](DISPID id, VARIANT v) { return e.Put(id, std::move(v), error); };
        switch (plan.format) {
            case 0: {
                using namespace riffwright;
                if (!put(SourceFile, VARIANT::Str(source)) ||
                    !put(OutputHeight, VARIANT::I4(OutputHeightAt(s.Avi.WidthHeightIndex))) ||
                    !put(OutputWidth, VARIANT::I4(OutputWidthAt(s.Avi.WidthHeightIndex))) ||
                    !put(OutputFPS, VARIANT::R8(FrameRateAt(AviFrameRateTable(), s.Avi.FramerateIndex))))
                    return false;
                // Audio first, then video: the codec object at the saved index is read from the
                // encoder's own list and handed back as the current codec. The indexes therefore
                // depend on the lists EnsureEncoder requested.
                for (auto [getter, setter, index] :
                     {std::tuple{AudioCodec, CurrentAudioCodec, s.Avi.AudioCompressorIndex},
                      std::tuple{VideoCodec, CurrentVideoCodec, s.Avi.VideoCompressorIndex}}) {
                    VARIANT codec;
                    if (!e.Get(getter, {VARIANT::I4(index)}, &codec, error)) return false;
                    // The codec object goes back right after use, as the program releases it.
                    if (!put(setter, std::move(codec))) return false;
                }
                return put(StartTime, VARIANT::R8(run.start)) && put(EndTime, VARIANT::R8(run.end)) &&
                       put(OutputFile, VARIANT::Str(run.output));
            }
            case 1: {
                using namespace pswright;
                if (!put(Multiplex, VARIANT::Bool(true)) || !put(AlternateMode, VARIANT::Bool(false)) ||
                    !put(SourceFile, VARIANT::Str(source)) || !put(TargetType, VARIANT::I4(plan.targetType)) ||
                    !put(OutputFrameRate, VARIANT::R8(FrameRateAt(MpegFrameRateTable(), s.Mpeg.FramerateIndex))) ||
                    !put(OutputWidth, VARIANT::I4(OutputWidthAt(s.Mpeg.WidthHeightIndex))) ||
                    !put(OutputHeight, VARIANT::I4(OutputHeightAt(s.Mpeg.WidthHeightIndex))))
                    return false;
                // Variable bitrate is steered by Quality alone. Constant bitrate sets both stream
                // rates and leaves Quality as it was.
                if (s.Mpeg.IsVBRMode != 0) {
                    if (!put(VariableBitrate, VARIANT::Bool(true)) || !put(Quality, VARIANT::I4(s.Mpeg.Qulity)))
                        return false;
                } else if (!put(VariableBitrate, VARIANT::Bool(false)) ||
                           !put(AudioBitrate, VARIANT::I4(s.Mpeg.AudioRate)) ||
                           !put(VideoBitrate, VARIANT::I4(s.Mpeg.VideoRate))) {
                    return false;
                }
                return put(OutputFile, VARIANT::Str(run.output)) && put(StartTime, VARIANT::R8(run.start)) &&
                       put(EndTime, VARIANT::R8(run.end));
            }
            case 2: {
                using namespace pswright;
                // A single run still counts as split when IsSplitSize is 1, so a DVD job short
                // enough for one run gets the same fixed bitrates as one cut into several.
                const bool split = plan.runs.size() > 1 || s.Vcd.IsSplitSize == 1;
                auto discSetUp = [&] {
                    return put(TargetType, VARIANT::I4(plan.targetType)) &&
                           put(Multiplex, VARIANT::Bool(IsMultiplexedTarget(plan.targetType))) &&
                           put(VariableBitrate, VARIANT::Bool(false)) && put(AlternateMode, VARIANT::Bool(false)) &&
                           (!split || !plan.dvd ||
                            (put(AudioBitrate, VARIANT::I4(kSplitDvdAudioBitrate)) &&
                             put(VideoBitrate, VARIANT::I4(kSplitDvdVideoBitrate))));
                };
                // The first run sets the output file last; later runs set it before the disc
                // properties. Keep the two orders apart when adding a property.
                if (r == 0)
                    return put(SourceFile, VARIANT::Str(source)) && discSetUp() &&
                           put(StartTime, VARIANT::R8(run.start)) && put(EndTime, VARIANT::R8(run.end)) &&
                           put(OutputFile, VARIANT::Str(run.output));
                return put(SourceFile, VARIANT::Str(source)) && put(OutputFile, VARIANT::Str(run.output)) &&
                       discSetUp() && put(StartTime, VARIANT::R8(run.start)) && put(EndTime, VARIANT::R8(run.end));
            }
            case 3: {
                using namespace asfwright;
                if (!put(SourceFile, VARIANT::Str(source))) return false;
                if (s.Wmv.ProfileType == 0) {
                    if (!put(ProfileIndex, VARIANT::I4(s.Wmv.ProfilesIndex))) return false;
                } else {
                    // The encoder's custom slot is the profile object the program fills.
                    VARIANT slot;
                    if (!e.Get(Profile, {VARIANT::I4(0)}, &slot, error)) return false;
                    if (slot.vt != VT_DISPATCH || !slot.pdispVal) {
                        *error = "the WMV encoder offers no custom profile";
                        return false;
                    }
                    // Borrowed from `slot` without a reference of its own, so it must not be used
                    // once `slot` has gone out of scope.
                    IDispatch* profile = slot.pdispVal;
                    auto on = [&](DISPID id, VARIANT v) { return e.PutOn(profile, id, std::move(v), error); };
                    // The profile is filled completely before it is handed over as CustomProfile.
                    // ProfileIndex 0 then names the same index the object was read from.
                    if (!on(AudioCodecId, VARIANT::Str(s.Wmv.AudioCodecIdentifier)) ||
                        !on(VideoCodecId, VARIANT::Str(s.Wmv.VideoCodecIdentifier)) ||
                        !on(AudioFormat, VARIANT::I4(s.Wmv.AudioFormatIndex)) ||
                        !on(VideoFrameRate, VARIANT::R8(s.Wmv.FrameRate)) ||
                        !on(KeyFrameInterval, VARIANT::I4(s.Wmv.KeyFrame)) ||
                        !on(VideoQuality, VARIANT::I4(s.Wmv.Qulity)) ||
                        !put(CustomProfile, VARIANT::Dispatch(profile)) || !put(ProfileIndex, VARIANT::I4(0)))
                        return false;
                }
                return put(StartTime, VARIANT::R8(run.start)) && put(EndTime, VARIANT::R8(run.end)) &&
                       put(OutputFile, VARIANT::Str(run.output));
            }
        }
        *error = "no encoder serves this output format";
        return false;
    }

    // Dispatch ids belong to one component: 1 starts Asfwright but stops Riffwright. These three
    // selectors must therefore follow the same format mapping as EnsureEncoder, with the default
    // covering formats 1 and 2.
    DISPID StartId() const
    {
        switch (m_settings.Main.OutputFormat) {
            case 0:
                return riffwright::StartConversion;
            case 3:
                return asfwright::StartConversion;
            default:
                return pswright::StartConversion;
        }
    }
    DISPID StopId() const
    {
        switch (m_settings.Main.OutputFormat) {
            case 0:
                return riffwright::StopConversion;
            case 3:
                return asfwright::StopConversion;
            default:
                return pswright::StopConversion;
        }
    }
    DISPID ProgressId() const
    {
        switch (m_settings.Main.OutputFormat) {
            case 0:
                return riffwright::Progress;
            case 3:
                return asfwright::Progress;
            default:
                return pswright::Progress;
        }
    }

    // The frame rate the output runs at, for the frames-per-second figure.
    double OutputRate(double sourceRate) const
    {
        const ConverterSettings& s = m_settings;
        // Zero stands for no rate of its own. Format 3 sets none here, and a table rate of 0 or
        // less counts the same; both fall back to the source's rate.
        double rate = 0;
        if (s.Main.OutputFormat == 0) rate = FrameRateAt(AviFrameRateTable(), s.Avi.FramerateIndex);
        if (s.Main.OutputFormat == 1) rate = FrameRateAt(MpegFrameRateTable(), s.Mpeg.FramerateIndex);
        // TVType 1 gives 25 frames a second, any other value 30000/1001, about 29.97.
        if (s.Main.OutputFormat == 2) rate = s.Vcd.TVType == 1 ? 25.0 : 30000.0 / 1001.0;
        return rate > 0 ? rate : sourceRate;
    }

    // Pumps this thread's queue until the encoder completes, fails or the batch is stopped;
    // `tick` runs about every 100 ms.
    template <class Tick>
    Outcome Pump(EncoderClient& e, Tick tick)
    {
        EventCatcher& events = e.Events();
        for (;;) {
            PumpMessagesUntil([&] { return events.completed || events.failed || m_context.stop.load(); }, kPollMs);
            // The order decides ties. A run that raised both events counts as failed, and one that
            // completed just as the stop came counts as completed. In that case the next run, if
            // there is one, is started and then stopped by its own Pump.
            if (events.failed) return Outcome::Failed;
            if (events.completed) return Outcome::Completed;
            if (m_context.stop.load()) return Outcome::Stopped;
            tick();
        }
    }

    // After a stop or an Error: the encoder is told to stop and answers with Complete.
    void StopAndWait(EncoderClient& e)
    {
        // The answer to the stop call is ignored, since the caller is already ending the job.
        e.Call(StopId(), {}, nullptr);
        EventCatcher& events = e.Events();
        // Waits for `completed` alone, because after an Error `failed` is already set and would
        // end the wait at once. When the time runs out the worker simply goes on.
        PumpMessagesUntil([&] { return events.completed; }, kCompleteAfterStopMs);
    }

    // Ends with one Failed, Stopped or Done on the board. The exception is a stop seen before the
    // names are reserved, which returns without a report.
    void RunFile(size_t index)
    {
        const std::string& source = m_context.files[index];
        BatchBoard& board = m_context.board;
        std::string error = SourceProblem(source);
        if (!error.empty()) return board.Failed(index, error);
        if (!EnsureProbe(&error)) return board.Failed(index, error);
        Probe probe;
        if (!ProbeSource(source, &probe, &error)) return board.Failed(index, error);
        // Written as a negated comparison so that a NaN duration is refused too. The progress and
        // planning below rely on a positive duration.
        if (!probe.ok || !(probe.duration > 0))
            return board.Failed(index, "There is no CODEC for this file or can't support it.");
        EncoderClient* encoder = EnsureEncoder(&error);
        if (!encoder) return board.Failed(index, error);
        // Probing and creating an encoder can take a while, so the flag is read again here, while
        // there are still no names to release and no outputs to discard.
        if (m_context.stop.load()) return;

        // From here on each way out has to pass the plan to Release.
        const JobPlan plan = m_context.names.Reserve(m_settings, source, probe.duration);
        const long long startedAt = WallNanos();
        const Clock::time_point t0 = Clock::now();
        board.Started(index, plan.results.empty() ? plan.runs.front().output : plan.results.front());
        const double rate = OutputRate(probe.frameRate);

        bool failed = false;
        for (size_t r = 0; r < plan.runs.size() && !failed; ++r) {
            const PlannedRun& run = plan.runs[r];
            EventCatcher& events = encoder->Events();
            // Clears what an earlier run or its closing stop left behind. A stale `completed`
            // would make Pump report the new run as finished at once.
            events.Reset();
            if (!SetUpRun(*encoder, plan, r, source, &error) || !encoder->Call(StartId(), {}, &error)) {
                // A refused start may still be answered by a Complete; no job runs either way.
                StopAndWait(*encoder);
                failed = true;
                break;
            }
            const Outcome outcome = Pump(*encoder, [&] {
                const double length = run.end - run.start;
                double position = encoder->GetReal(ProgressId());
                if (position < 0) position = 0;
                if (position > length) position = length;
                // Progress is counted over the whole file, not the run. With a duration of 7200 s,
                // a second run from 3600 to 7200 and a position of 900, `done` is 4500 and
                // `percent` 62.5. After 1500 s at a rate of 25 that gives 75 frames per second and
                // 900 s left.
                const double done = run.start + position;
                const double percent = probe.duration > 0 ? 100.0 * done / probe.duration : 0;
                const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
                const double fps = elapsed > 0 ? done * rate / elapsed : 0;
                std::optional<double> eta;
                // No estimate below half a percent, where it would swing wildly, and at 0 percent
                // it would divide by zero.
                if (percent >= 0.5) eta = elapsed * (100.0 - percent) / percent;
                board.Progress(index, percent, fps, eta);
            });
            if (outcome == Outcome::Stopped) {
                StopAndWait(*encoder);
                // The encoder is stopped first so that it can let go of its files, and the names
                // stay reserved until those files have been dealt with.
                DiscardOutputs(plan, startedAt);
                m_context.names.Release(plan);
                return board.Stopped(index);
            }
            if (outcome == Outcome::Failed) {
                error = events.errorText;
                StopAndWait(*encoder);
                failed = true;
                break;
            }
            if (plan.format == 1 || plan.format == 2) {
                // The encoder closes the finished job before its files are touched.
                encoder->Call(pswright::StopConversion, {}, nullptr);
                // Runs after each finished run and before the next is set up. A failure text fails
                // the whole job, and the loop condition then skips the remaining runs.
                const ElementaryStreamCleanUp cleanUp = CleanUpElementaryStreams(run.output, plan.dvd);
                if (!cleanUp.failure.empty()) {
                    error = cleanUp.failure;
                    failed = true;
                }
            }
        }
        if (!failed) {
            // A job that says it is done has left what it was asked for.
            for (const std::string& result : plan.results)
                if (!PathExists(result)) {
                    error = "the encoder left no " + FileNameOf(result);
                    failed = true;
                    break;
                }
        }
        // Success and failure meet here; the stopped path has already released the plan and
        // returned.
        m_context.names.Release(plan);
        if (failed) return board.Failed(index, error.empty() ? std::string("the encoder failed") : error);
        board.Done(index, plan.results.empty() ? plan.runs.front().output : plan.results.front(),
                   std::chrono::duration<double>(Clock::now() - t0).count());
    }

    BatchContext& m_context;
    const ConverterSettings& m_settings;
    EncoderClient m_probe;    // Pswright: probes; converts MPEG and disc jobs
    // Stays uncreated for formats 1 and 2.
    EncoderClient m_encoder;  // Riffwright or Asfwright
};

}  // namespace

std::string SourceProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    // Tested before access, because a readable folder would pass that check. stat follows links,
    // so a link is judged by its target.
    if (S_ISDIR(st.st_mode)) return "is a folder, not a video file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

void DiscardOutputs(const JobPlan& plan, long long jobStart)
{
    std::vector<std::string> paths = plan.written;
    // An encoder that never answered the stop may still hold its hidden temporaries.
    for (const std::string& path : plan.written) paths.push_back(TemporaryOutputName(path));
    for (const std::string& path : paths) {
        struct stat st {};
        // lstat does not follow links, so a symbolic link under an output name is skipped, as is a
        // missing file or a folder.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const long long changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        // A coarse file-system clock may stamp a new file a little before the job's start.
        if (changed + 2000000000LL >= jobStart) ::unlink(path.c_str());
    }
}

void WorkerMain(BatchContext& context)
{
    {
        Worker worker(context);
        worker.Run();
    }  // the components go on this thread, their apartment
    // Comes last because the main thread leaves its reporting loop once as many workers have ended
    // as it started.
    context.board.WorkerEnded();
}

}  // namespace batch
