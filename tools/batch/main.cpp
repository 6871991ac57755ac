// morvane-batch: converts a list of files with the converter's encoders, naming rules and
// settings, several files at once, for scripts and for spreading a batch over machines.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BatchOptions.h"
#include "BatchReporter.h"
#include "BatchSettings.h"
#include "BatchWorker.h"
#include "EncoderClient.h"
#include "com/factory.h"
#include "settings/PanelRules.h"
#include "win/library.h"
#include "win/messages.h"
#include "workbench/OutputNaming.h"
#include "workbench/ProgramDirectory.h"

namespace {

using namespace batch;

// Zero until a signal arrives, then its number. Run polls it to stop the workers and to form the
// exit status.
std::atomic<int> g_signal{0};

void OnSignal(int signo)
{
    // A second Ctrl-C while the jobs wind down ends the process at once.
    if (g_signal.exchange(signo) != 0) {
        signal(signo, SIG_DFL);
        raise(signo);
    }
}

void InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls that support it resume instead of failing with EINTR, so the
    // first signal does not disturb a read or write in progress.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Complain(const std::string& message)
{
    // Empties the buffered output first, so that the message appears after the lines printed
    // before it when both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "morvane-batch: %s\n", message.c_str());
}

// Returns the exit status so that callers can complain and leave in one statement.
int UsageError(const std::string& message)
{
    Complain(message);
    std::fprintf(stderr, "Try 'morvane-batch --help'.\n");
    return kExitUsage;
}

// The components beside the executable, registered as the program registers them at start.
bool RegisterComponents(std::string* error)
{
    const std::string dir = GetProgramDirectory();
    for (const char* file : {"Tessel.ax", "Pswright.dll", "Riffwright.dll", "Asfwright.dll"}) {
        // Joined without a separator, so the directory has to end with one.
        const std::string path = dir + file;
        HMODULE module = LoadLibrary(path);
        if (!module) {
            *error = "cannot load " + path + ": " + ModuleLoadError();
            return false;
        }
        // The module is not freed after this, so it stays loaded for the component creation that
        // follows. A missing entry point and a failed registration give the same message.
        auto registerServer = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
        if (!registerServer || FAILED(registerServer())) {
            *error = "cannot register " + path;
            return false;
        }
    }
    return true;
}

// Reads from the component itself unless `on` names an object it handed out. The value is
// converted to a string, so properties of other types can be read as text too.
bool ReadText(EncoderClient& e, DISPID id, std::vector<VARIANT> args, std::string* text, std::string* error,
              IDispatch* on = nullptr)
{
    VARIANT value, converted;
    EXCEPINFO excep;
    HRESULT hr = DispInvoke(on ? on : e.Object(), id, DISPATCH_PROPERTYGET, std::move(args), &value, &excep);
    if (FAILED(hr)) {
        *error = DescribeFailure(hr, excep);
        return false;
    }
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR))) return false;
    *text = converted.bstrVal.ToUtf8();
    return true;
}

// The names of one of Riffwright's compressor lists, in the order the AVI panel shows them.
bool CodecNames(EncoderClient& riff, int category, std::vector<std::string>* names, std::string* error)
{
    VARIANT count, n;
    if (!riff.Get(riffwright::CodecCount, {VARIANT::I4(category)}, &count, error) ||
        FAILED(VariantChangeType(&n, &count, 0, VT_I4)))
        return false;
    for (int i = 0; i < n.lVal; ++i) {
        VARIANT codec;
        DISPID getter = category == riffwright::kCategoryAudio ? riffwright::AudioCodec : riffwright::VideoCodec;
        if (!riff.Get(getter, {VARIANT::I4(i)}, &codec, error)) return false;
        std::string name;
        if (codec.vt == VT_DISPATCH && codec.pdispVal)
            ReadText(riff, riffwright::CodecName, {}, &name, error, codec.pdispVal);
        // Pushed even when the name could not be read. The position in the list is the codec's
        // index, and leaving an entry out would shift the indexes of those after it.
        names->push_back(name);
    }
    return true;
}

bool OpenRiffwright(EncoderClient& riff, std::vector<std::string>* video, std::vector<std::string>* audio,
                    std::string* error)
{
    // The order matters: both lists are requested before any count or name is read from them. The
    // first failing step ends the chain with its reason in `error`.
    return riff.Create(kRiffwrightClsid, riffwright::EventComplete, riffwright::EventError, error) &&
           riff.Call(riffwright::ListAVICompressionCodecs, {VARIANT::I4(riffwright::kCategoryAudio)}, error) &&
           riff.Call(riffwright::ListAVICompressionCodecs, {VARIANT::I4(riffwright::kCategoryVideo)}, error) &&
           CodecNames(riff, riffwright::kCategoryVideo, video, error) &&
           CodecNames(riff, riffwright::kCategoryAudio, audio, error);
}

struct ListedProfile {
    // The component's own profile number, not the position in the list; unlisted profiles can
    // leave gaps between the numbers.
    int index;
    std::string name;
};

bool WmvProfiles(std::vector<ListedProfile>* profiles, std::string* error)
{
    EncoderClient asf;
    if (!asf.Create(kAsfwrightClsid, asfwright::EventComplete, asfwright::EventError, error) ||
        !asf.Call(asfwright::ListProfiles, {}, error))
        return false;
    ProfileSource source;
    // The two callbacks hold `asf` by reference, so `source` must not be used after it is gone. An
    // unreadable count becomes 0, which means no profiles.
    source.count = [&] {
        VARIANT v, n;
        if (!asf.Get(asfwright::ProfileCount, {}, &v, nullptr) || FAILED(VariantChangeType(&n, &v, 0, VT_I4)))
            return 0L;
        return static_cast<long>(n.lVal);
    };
    // Any failed read answers false, so a profile whose flag cannot be read is treated as listed.
    source.unlisted = [&](long i) {
        VARIANT profile, flag, b;
        if (!asf.Get(asfwright::Profile, {VARIANT::I4(static_cast<int32_t>(i))}, &profile, nullptr) ||
            profile.vt != VT_DISPATCH || !profile.pdispVal)
            return false;
        if (FAILED(DispInvoke(profile.pdispVal, asfwright::Unlisted, DISPATCH_PROPERTYGET, {}, &flag)) ||
            FAILED(VariantChangeType(&b, &flag, 0, VT_BOOL)))
            return false;
        return b.boolVal != VARIANT_FALSE;
    };
    for (long i : ListedProfiles(source, 0, nullptr)) {
        std::string name;
        ReadText(asf, asfwright::ProfileName, {VARIANT::I4(static_cast<int32_t>(i))}, &name, error);
        profiles->push_back({static_cast<int>(i), name});
    }
    return true;
}

int Run(const BatchOptions& options)
{
    std::string error;
    // Comes before everything else because the listings, the codec choice and the workers all
    // create these components.
    if (!RegisterComponents(&error)) {
        Complain(error);
        return kExitFailed;
    }

    if (options.listCodecs) {
        EncoderClient riff;
        std::vector<std::string> video, audio;
        if (!OpenRiffwright(riff, &video, &audio, &error)) {
            Complain(error);
            return kExitFailed;
        }
        std::printf("Video compressors:\n");
        for (const std::string& name : video) std::printf("  %s\n", name.c_str());
        std::printf("Audio compressors:\n");
        for (const std::string& name : audio) std::printf("  %s\n", name.c_str());
    }
    std::vector<ListedProfile> profiles;
    // The profiles are also fetched when a number was given without asking for the list, since
    // that number is checked against them further down.
    if (options.listProfiles || options.profile) {
        if (!WmvProfiles(&profiles, &error)) {
            Complain(error);
            return kExitFailed;
        }
    }
    if (options.listProfiles) {
        std::printf("WMV profiles:\n");
        for (const ListedProfile& p : profiles) std::printf("  %2d  %s\n", p.index, p.name.c_str());
    }
    // Listing without files is a complete job in itself; with files, the listings are printed
    // first and the conversion follows.
    if (options.files.empty()) return kExitSuccess;

    // Every setting the command line does not give comes from param.ini.
    ConverterSettings settings;
    std::string settingsFile = ConverterSettings::FilePath();
    if (options.settingsFile) {
        settingsFile = *options.settingsFile;
        if (access(settingsFile.c_str(), R_OK) != 0) return UsageError("cannot read the settings file " + settingsFile);
    }
    // The file is loaded before the options are applied, so the command line wins wherever both
    // give a value.
    settings.LoadFrom(settingsFile);
    ApplyOptions(options, &settings);

    // The codec indexes have to be settled before the settings are copied into the batch context.
    // The block also ends the life of this Riffwright client before any worker starts.
    if (settings.Main.OutputFormat == 0) {
        // The AVI panel's choices: named by the command line, else param.ini's, else the panel's
        // first-start choice.
        EncoderClient riff;
        std::vector<std::string> video, audio;
        if (!OpenRiffwright(riff, &video, &audio, &error)) {
            Complain(error);
            return kExitFailed;
        }
        // References into the settings, so the choices below are stored directly. An index of -1
        // means none has been chosen yet; any other saved index is kept unless the command line
        // names a codec.
        int& videoIndex = settings.Avi.VideoCompressorIndex;
        int& audioIndex = settings.Avi.AudioCompressorIndex;
        if (options.videoCodec) {
            videoIndex = FindCodec(video, *options.videoCodec, "video", &error);
            if (videoIndex < 0) return UsageError(error);
        } else if (videoIndex == -1) {
            videoIndex = ChooseVideoCompressor(video);
        }
        if (options.audioCodec) {
            audioIndex = FindCodec(audio, *options.audioCodec, "audio", &error);
            if (audioIndex < 0) return UsageError(error);
        } else if (audioIndex == -1) {
            audioIndex = ChooseAudioCompressor(audio);
        }
    }
    if (options.profile) {
        bool listed = false;
        // Searched by number and not tested against a range, because the listed numbers need not
        // be consecutive.
        for (const ListedProfile& p : profiles) listed = listed || p.index == *options.profile;
        if (!listed)
            return UsageError("there is no WMV profile " + std::to_string(*options.profile) +
                              "; --list-profiles prints them");
    }

    const std::string& folder = settings.Main.OutputPath;
    if (!FolderExists(folder) && !CreateFolderPath(folder)) {
        Complain("cannot create the output folder " + folder);
        return kExitFailed;
    }

    // The first match wins: with both json and quiet given, the output is JSON. The terminal check
    // applies only when neither is set.
    BatchReporter::Mode mode = options.json            ? BatchReporter::Mode::Json
                               : options.quiet         ? BatchReporter::Mode::Quiet
                               : isatty(STDOUT_FILENO) ? BatchReporter::Mode::Terminal
                                                       : BatchReporter::Mode::Plain;
    BatchContext context(settings, options.files);
    BatchReporter reporter(mode, context.files);
    // No more workers than files: 8 jobs for 3 files start 3 threads. Without a positive job count
    // the default is used.
    const size_t workers = std::min<size_t>(options.jobs > 0 ? options.jobs : DefaultJobs(), context.files.size());
    std::vector<std::thread> threads;
    // Each thread holds the context by reference, so the threads must be joined before this
    // function returns.
    for (size_t i = 0; i < workers; ++i) threads.push_back(StartThread([&context] { WorkerMain(context); }, nullptr));

    while (context.board.WorkersEnded() < workers) {
        context.board.Wait(std::chrono::milliseconds(250), workers);
        // The signal handler only records the signal; the stop flag is set here. The wait of at
        // most 250 ms bounds the delay when the board has no news.
        if (g_signal.load() != 0) context.stop.store(true);
        reporter.Show(context.board.TakeEvents(), context.board.Files());
    }
    for (std::thread& t : threads) t.join();
    // Picks up events that were added after the loop last took them.
    reporter.Show(context.board.TakeEvents(), context.board.Files());
    reporter.Finish(context.board.Files());

    // Follows the shell's convention for a process ended by a signal: SIGINT, 2, gives 130 and
    // SIGTERM, 15, gives 143. It takes precedence over failed files.
    if (g_signal.load() != 0) return 128 + g_signal.load();
    return reporter.Failed() > 0 ? kExitFailed : kExitSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    BatchOptions options;
    std::string error;
    if (!ParseBatchCommandLine(args, &options, &error)) return UsageError(error);
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitSuccess;
    }
    InstallSignalHandlers();
    // Run creates components on this thread, so COM is initialized first. Its clients are local to
    // Run and the functions it calls, and are gone before CoUninitialize.
    CoInitialize(nullptr);
    const int status = Run(options);
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
