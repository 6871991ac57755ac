// Soak: one process converts the same short source N times in a row with each encoder, on one
// control each, as the program's driver does over a long list, and reports how its resident
// memory and open descriptors move after the first ten jobs (the warm-up: codecs, caches).
//   morvane-soak SOURCE WORKDIR [JOBS]     (JOBS default 100)
// Prints one line per encoder: "soak NAME: N jobs, RSS A MB after 10, B MB after N (+G MB),
// descriptors C -> D" and exits 1 when the memory grew by 5 MB or more, or the descriptors grew.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "win/library.h"
#include "win/messages.h"

namespace {

// Event ids are kept per row because the encoders number them differently: Error is 3 for the AVI
// and WMV controls but 4 for the MPEG-1 one.
struct Encoder {
    const char* name;
    const char* file;
    CLSID clsid;
    IID events;
    DISPID complete;
    DISPID error;
    const char* extension;
    bool compressed = true;  // AVI: DivX and MP3, else uncompressed
};

// The order matters: Soak picks its settings by comparing class ids with rows 0 and 2, and treats
// whatever is left as the WMV control. A row inserted before those two needs the indices there
// changed as well.
const Encoder kEncoders[] = {
    {"AVI (Riffwright, DivX + MP3)", "Riffwright.dll", MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}"),
     MakeGuid("{77E6D8E0-353D-4B94-A97C-EF99ED09124A}"), 2, 3, ".avi"},
    {"AVI (Riffwright, uncompressed)", "Riffwright.dll", MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}"),
     MakeGuid("{77E6D8E0-353D-4B94-A97C-EF99ED09124A}"), 2, 3, ".avi", false},
    {"MPEG-1 (Pswright)", "Pswright.dll", MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}"),
     MakeGuid("{1212DF68-72E3-4CC7-BF93-8A99A918D7DE}"), 2, 4, ".mpg"},
    {"WMV (Asfwright)", "Asfwright.dll", MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}"),
     MakeGuid("{481584F2-2E9F-4066-A011-DD40768B5766}"), 2, 3, ".wmv"},
};

// Parses the kernel's text, where the figure is in kB: the six characters of the label are skipped
// and atof passes over the blanks, so "VmRSS:   20480 kB" gives 20.0. Without such a line the
// result is 0.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

int OpenDescriptors()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++n;
        closedir(dir);
    }
    return n - 3;  // ".", ".." and the listing's own
}

// Records the ids of the events a control fires, for Soak to look through afterwards. It lives on
// Soak's stack, so the reference counts are constants and Release never deletes it.
class Sink final : public IDispatch {
public:
    explicit Sink(IID events) : m_events(events) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // The control's own event interface must be accepted too, since a connection point may ask
        // its sink for exactly that one.
        if (!(riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events)) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Only the id is kept; the arguments, such as an error's text, are dropped.
        events.push_back(id);
        return S_OK;
    }
    std::vector<DISPID> events;

private:
    IID m_events;
};

DISPID IdOf(IDispatch* object, const char* name)
{
    // The names array points into this string, so it has to outlive the lookup.
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.c_str()};
    // Stays at this value when the lookup writes nothing, so an unknown name does not turn into
    // some valid member's id.
    DISPID id = DISPID_UNKNOWN;
    object->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

bool Put(IDispatch* object, const char* name, VARIANT value)
{
    return SUCCEEDED(DispInvoke(object, IdOf(object, name), DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr));
}

bool Invoke(IDispatch* object, const char* name)
{
    VARIANT result;
    return SUCCEEDED(DispInvoke(object, IdOf(object, name), DISPATCH_METHOD, {}, &result));
}

// One encoder's soak; false when a job failed or a limit was passed.
bool Soak(const Encoder& encoder, const std::string& binDir, const std::string& source, const std::string& work,
          int jobs)
{
    std::string path = binDir + "/" + encoder.file;
    HMODULE module = LoadLibrary(path.c_str());
    auto registerServer =
        module ? reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    // Registration has to come before CoCreateInstance, which finds the class by its id and not by
    // this path.
    if (!registerServer || FAILED(registerServer())) {
        std::fprintf(stderr, "soak: cannot register %s\n", path.c_str());
        return false;
    }
    ComPtr<IDispatch> control;
    if (FAILED(CoCreateInstance(encoder.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                control.ReleaseAndGetVoidAddressOf()))) {
        std::fprintf(stderr, "soak: cannot create %s\n", encoder.name);
        return false;
    }
    Sink sink(encoder.events);
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    control.As<IConnectionPointContainer>()->FindConnectionPoint(encoder.events, point.ReleaseAndGetAddressOf());
    // Connected before the first job so that none of its events are missed; the cookie is what
    // Unadvise needs to end the connection.
    point->Advise(&sink, &cookie);

    IDispatch* c = control.Get();
    // Both AVI rows share one class id, so the compressed flag tells them apart. The settings are
    // written once, before the loop, and serve all the jobs; only the file names are written anew
    // for each job.
    if (encoder.clsid == kEncoders[0].clsid && encoder.compressed) {
        Put(c, "CurrentVideoCodecGuid",
            VARIANT::Str(BSTR::FromUtf8("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx")));
        Put(c, "CurrentAudioCodecGuid",
            VARIANT::Str(BSTR::FromUtf8("@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3")));
    } else if (encoder.clsid == kEncoders[0].clsid) {
        Put(c, "CurrentVideoCodecGuid", VARIANT::Str(BSTR::FromUtf8("")));
        Put(c, "CurrentAudioCodecGuid", VARIANT::Str(BSTR::FromUtf8("")));
    } else if (encoder.clsid == kEncoders[2].clsid) {
        Put(c, "Multiplex", VARIANT::Bool(true));
    } else {
        // Index 0 is the control's custom slot, so 10 selects the tenth predefined profile.
        Put(c, "ProfileIndex", VARIANT::I4(10));
    }
    double rssAtOne = 0.0;
    double rssAtTen = 0.0;
    int fdsAtTen = 0;
    for (int job = 1; job <= jobs; ++job) {
        std::string output = work + "/soak-" + std::to_string(job) + encoder.extension;
        // Emptied before the start; otherwise the previous job's Complete would end this job's
        // wait at once.
        sink.events.clear();
        Put(c, "SourceFile", VARIANT::Str(BSTR::FromUtf8(source)));
        Put(c, "OutputFile", VARIANT::Str(BSTR::FromUtf8(output)));
        // The result is not looked at here: a refused start shows as an Error event, or as a
        // Complete that does not come before the wait runs out.
        Invoke(c, "StartConversion");
        // The control's worker thread reports by posting to a window of this thread, so the wait
        // has to pump messages; a plain sleep would never see the Complete.
        bool completed = PumpMessagesUntil(
            [&] {
                for (DISPID id : sink.events)
                    if (id == encoder.complete) return true;
                return false;
            },
            120000);
        // A failed job can raise Complete after its Error, so Complete alone does not mean
        // success.
        for (DISPID id : sink.events)
            if (id == encoder.error) completed = false;
        if (!completed) {
            std::fprintf(stderr, "soak: %s: job %d failed\n", encoder.name, job);
            return false;
        }
        std::error_code ec;
        // Deletes by prefix, so the work directory does not fill up over a long run. Leftovers of
        // earlier runs go too, as does anything else there whose name starts this way.
        for (const auto& entry : std::filesystem::directory_iterator(work, ec))
            if (entry.path().filename().string().rfind("soak-", 0) == 0) std::filesystem::remove(entry.path(), ec);
        // Printed for information only; the verdict uses the reading after job 10.
        if (job == 1) rssAtOne = ResidentMegabytes();
        // Each encoder is measured against its own tenth job, so what earlier encoders left in the
        // process does not count against it.
        if (job == 10) {
            rssAtTen = ResidentMegabytes();
            fdsAtTen = OpenDescriptors();
        }
    }
    point->Unadvise(cookie);
    // Read while the control is still alive, as it was at job 10, so the control's own memory is
    // in both readings and cancels out.
    double rss = ResidentMegabytes();
    int fds = OpenDescriptors();
    double growth = rss - rssAtTen;
    std::printf(
        "soak %s: %d jobs, RSS %.1f MB after 1, %.1f MB after 10, %.1f MB after %d (%+.1f MB), "
        "descriptors %d -> %d\n",
        encoder.name, jobs, rssAtOne, rssAtTen, rss, jobs, growth, fdsAtTen, fds);
    std::fflush(stdout);
    // With 80.0 MB after ten jobs, 84.5 MB at the end passes and 85.0 MB fails. An equal or lower
    // descriptor count passes, and a single extra one fails.
    return growth < 5.0 && fds <= fdsAtTen;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, which keeps it apart from the 1 of a failed soak.
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvane-soak SOURCE WORKDIR [JOBS]\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string work = argv[2];
    // At least 11, so that the reading at job 10 is taken and one more job follows it. An argument
    // of 5, or one that is not a number (atoi gives 0), becomes 11.
    const int jobs = argc > 3 ? std::max(11, std::atoi(argv[3])) : 100;
    const std::string binDir = std::filesystem::path(MORVANE_BIN_DIR).string();
    bool ok = true;
    // Soak stands left of the && so that the remaining encoders still run after one has failed.
    for (const Encoder& encoder : kEncoders) ok = Soak(encoder, binDir, source, work, jobs) && ok;
    return ok ? 0 : 1;
}
