// Damaged and hostile inputs through both probes and the three encoders, as the program
// drives them: each job set up, started, stopped after an Error, and awaited until Complete,
// with a bound on the time. Nothing may crash or hang, and a job that wrote nothing must not
// end with a Complete alone. The inputs are made here, from the media fixtures.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "IAsfwrightObj.h"
#include "IPswrightObj.h"
#include "PswrightProbe.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "common/event_sink.h"
#include "common/ffprobe.h"
#include "common/files.h"
#include "common/media.h"
#include "common/tempdir.h"
#include "component/identities.h"
#include "engine/MediaProbe.h"
#include "win/library.h"
#include "win/messages.h"

namespace fs = std::filesystem;

namespace {

// Time one job may take from StartConversion to its Complete; a conversion of these clips
// takes about a second (several under the sanitizers).
constexpr DWORD kJobMilliseconds = 90'000;
// Time a whole case may take, synchronous calls included; past it the process is ended with
// the step that hung, since a call that never returns cannot be bounded otherwise.
constexpr auto kCaseTime = std::chrono::minutes(8);

std::string Fixture(const std::string& name)
{
    return testkit::FixturePath(name);
}

// Ends the process when a case outlives its time, naming the step it was at.
class Watchdog {
public:
    // The thread starts with the object, so the time covers everything until destruction; a call
    // to Step only renames the current step and does not restart the clock.
    Watchdog()
        : m_thread([this] {
              std::unique_lock lock(m_lock);
              // With a predicate, wait_for returns false only when the time is up and m_stop is
              // still unset. Spurious wake-ups go back to waiting, and a stop set before the wait
              // began ends it at once.
              if (!m_done.wait_for(lock, kCaseTime, [this] { return m_stop; })) {
                  std::fprintf(stderr, "HANG: still at \"%s\" after the case's time\n", m_step.c_str());
                  std::fflush(stderr);
                  // _Exit runs no destructors and no exit handlers, so the hung thread cannot hold
                  // up the ending. stderr is flushed first because _Exit need not do it.
                  std::_Exit(3);
              }
          })
    {
    }
    // The flag is set under the lock so the thread cannot miss it between testing the predicate
    // and going to sleep. The lock is released before the join, since the thread must take it
    // again to leave its wait.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    void Step(const std::string& step)
    {
        // The test's thread writes the step while the watchdog's thread may be reading it for its
        // message, so both hold the lock.
        std::lock_guard lock(m_lock);
        m_step = step;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_stop = false;
    std::string m_step = "set-up";
    // Declared last on purpose: members are built in this order, and the thread uses the lock, the
    // condition, the flag and the step as soon as it starts.
    std::thread m_thread;
};

// Packets an independent reader finds in a file: 0 for none, or for a file it cannot read.
long PacketsIn(const std::string& path)
{
    return long(testkit::Packets(path).size());
}

// ---- the encoders, as the program drives them ----

struct Encoder {
    const char* name;
    const char* path;
    CLSID clsid;
    // The event interface the sink is connected for; `complete` and `error` are ids within it.
    // They differ by encoder, so RunJob compares with these fields and not with fixed constants.
    IID events;
    DISPID complete;
    DISPID error;
    const char* extension;
};

// Each case runs its one source through these in turn, with a new control and an output file of
// its own for each.
const Encoder kEncoders[] = {
    {"Riffwright", RIFFWRIGHT_PATH, CLSID_Riffwright, DIID__IRiffwrightObjEvents, DISPID_Complete, DISPID_Error,
     ".avi"},
    {"Pswright", PSWRIGHT_PATH, CLSID_Pswright, DIID__IPswrightObjEvents, DISPID_PSW_COMPLETE, DISPID_PSW_ERROR,
     ".mpg"},
    {"Asfwright", ASFWRIGHT_PATH, CLSID_Asfwright, DIID__IAsfwrightObjEvents, DISPID_ASF_COMPLETE, DISPID_ASF_ERROR,
     ".wmv"},
};

// The ASSERT macros return from this function only, so the caller has to test HasFatalFailure
// before going on. TESSEL_PATH is registered too, although the encoder table has no entry for it.
void RegisterModules()
{
    for (const char* path : {RIFFWRIGHT_PATH, PSWRIGHT_PATH, ASFWRIGHT_PATH, TESSEL_PATH}) {
        HMODULE module = LoadLibrary(path);  // stays loaded, as in the program
        ASSERT_NE(module, nullptr) << path;
        auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
        ASSERT_NE(entry, nullptr) << path;
        ASSERT_EQ(entry(), S_OK) << path;
    }
}

DISPID IdOf(IDispatch* object, const char* name)
{
    std::u16string wide = Utf8ToUtf16(name);
    // Holds a pointer into `wide`, which must therefore live until the lookup has returned.
    LPOLESTR names[] = {wide.c_str()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

// Looks the id up by name on each call, so one set of names serves all three encoders, whatever
// ids they give their properties.
HRESULT PutByName(IDispatch* object, const char* name, VARIANT value)
{
    return DispInvoke(object, IdOf(object, name), DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr);
}

HRESULT CallByName(IDispatch* object, const char* name)
{
    VARIANT result;
    return DispInvoke(object, IdOf(object, name), DISPATCH_METHOD, {}, &result);
}

// The defaults describe a job that never ran: when the control cannot be created, RunJob returns
// them as they are and the caller's check of `ended` fails.
struct JobResult {
    bool ended = false;    // Complete arrived within the time
    bool errored = false;  // an Error came first
    std::string trace;     // the events as they came
    long packets = 0;      // what the output holds, read by ffprobe
};

// Drives one job from creation to release on the calling thread. It uses EXPECT throughout,
// because the ASSERT macros cannot be used in a function that returns a value.
JobResult RunJob(const Encoder& encoder, const std::string& source, const std::string& output, double endTime,
                 Watchdog& watchdog)
{
    JobResult result;
    ComPtr<IDispatch> control;
    EXPECT_EQ(CoCreateInstance(encoder.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               control.ReleaseAndGetVoidAddressOf()),
              S_OK);
    if (!control) return result;
    ComPtr<testkit::EventSink> sinkObject = testkit::MakeEventSink(encoder.events);
    testkit::EventSink& sink = *sinkObject.Get();
    ComPtr<IConnectionPointContainer> container = control.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    EXPECT_EQ(container->FindConnectionPoint(encoder.events, point.ReleaseAndGetAddressOf()), S_OK);
    // Connected before the properties are set and the job is started, so events raised during the
    // StartConversion call itself are recorded as well.
    EXPECT_EQ(point->Advise(sinkObject.Get(), &cookie), S_OK);

    EXPECT_EQ(PutByName(control.Get(), "SourceFile", VARIANT::Str(BSTR::FromUtf8(source))), S_OK);
    EXPECT_EQ(PutByName(control.Get(), "OutputFile", VARIANT::Str(BSTR::FromUtf8(output))), S_OK);
    EXPECT_EQ(PutByName(control.Get(), "StartTime", VARIANT::R8(0.0)), S_OK);
    EXPECT_EQ(PutByName(control.Get(), "EndTime", VARIANT::R8(endTime)), S_OK);
    // Multiplex is set on this encoder alone, as ProfileIndex is on the next one; the four
    // properties above are common to all three.
    if (encoder.clsid == CLSID_Pswright) {
        EXPECT_EQ(PutByName(control.Get(), "Multiplex", VARIANT::Bool(true)), S_OK);
    }
    if (encoder.clsid == CLSID_Asfwright) {
        EXPECT_EQ(PutByName(control.Get(), "ProfileIndex", VARIANT::I4(10)), S_OK);
    }

    // Named before the call, because a StartConversion that never returns is bounded only by the
    // watchdog; the job's own time limit begins with the message loop below.
    watchdog.Step(std::string(encoder.name) + " StartConversion");
    // The result is dropped on purpose of the checks: a start that is refused still has to show
    // itself through the events, or the missing Complete fails the case.
    CallByName(control.Get(), "StartConversion");
    auto has = [&](DISPID id) { return sink.Has(id); };
    // As the driver: an Error marks the job failed and stops the encoder; its Complete moves on.
    bool stopped = false;
    watchdog.Step(std::string(encoder.name) + " running");
    result.ended = PumpMessagesUntil(
        [&] {
            // The sink keeps the Error, so this condition would hold at each later test of the
            // predicate; `stopped` limits the reaction to one StopConversion. The wait then goes
            // on until Complete.
            if (has(encoder.error) && !stopped) {
                stopped = true;
                CallByName(control.Get(), "StopConversion");
            }
            return has(encoder.complete);
        },
        kJobMilliseconds);
    // A job past its time is still told to stop before its control is released. `ended` is already
    // settled, so a Complete that arrives late shows in the trace but does not pass the case.
    if (!result.ended) CallByName(control.Get(), "StopConversion");
    // Delivers what is still queued, so the trace also shows events that came after the Complete.
    PumpPendingMessages();
    result.errored = has(encoder.error);
    // A job that fails and is then stopped gives a trace such as: Error "text"; Complete; where
    // the text is the event's argument 1. Any other event appears by its number.
    for (const testkit::Event& e : sink.events)
        result.trace += e.id == encoder.complete ? "Complete; "
                        : e.id == encoder.error  ? "Error \"" + e.Text(1) + "\"; "
                                                 : "event " + std::to_string(e.id) + "; ";
    // The sink is disconnected while the connection point is still held; then this function's
    // references to the encoder go, and only after that is the output read.
    point->Unadvise(cookie);
    point = nullptr;
    container = nullptr;
    control = nullptr;
    watchdog.Step(std::string(encoder.name) + " output check");
    // With an error_code, a missing output gives false instead of an exception, and `packets`
    // stays 0. The same holds for an output path that is not a regular file.
    std::error_code ec;
    if (fs::is_regular_file(output, ec)) result.packets = PacketsIn(output);
    return result;
}

// ---- capabilities: an unreadable file for a root test ----

// Root reads any file. For the unreadable case the process gives up, in this thread's effective
// set, the capabilities that override file permissions (threads made afterwards inherit that),
// and takes them back when the case ends.
class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        // Without root there is nothing to give up: the object counts as ready, and m_dropped
        // stays false so that the destructor changes nothing.
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        // This version of the interface passes the capability sets as two 32-bit halves, hence the
        // arrays of two. A pid of 0 means the calling thread.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Both capabilities have numbers below 32, so they lie in the first half. Only the
        // effective set is reduced; the permitted set keeps them, which is what lets the
        // destructor raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
        m_dropped = m_ok;
    }
    ~WithoutFileOverride()
    {
        // capset acts on the calling thread, so the object must be destroyed on the thread that
        // made it.
        if (m_dropped) syscall(SYS_capset, &m_header, m_saved);
    }
    bool Ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
    bool m_dropped = false;
};

// ---- the inputs ----

// Offset just past the ASF header object (its size is the 64-bit field after its GUID).
size_t AsfHeaderSize(const std::string& bytes)
{
    // The GUID takes 16 bytes and the size 8, so a shorter file has no complete size field. 0
    // stands for "no usable header", as it does when the claimed size reaches or passes the end of
    // the file.
    if (bytes.size() < 24) return 0;
    uint64_t size = 0;
    // Reads the little-endian field from its highest byte down. With the bytes 10 02 00 00 00 00
    // 00 00, the value stays 0 until i = 1 makes it 0x02, and i = 0 makes it 0x0210, or 528.
    for (int i = 7; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[16 + i]);
    return size < bytes.size() ? size_t(size) : 0;
}

// Flips `count` bits within [from, to), which must not be empty, since to - 1 is unsigned. The
// fixed seed makes the same damage on each run. Two flips may hit the same bit and cancel out, so
// `count` is an upper limit.
std::string FlipBits(std::string bytes, size_t from, size_t to, unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> at(from, to - 1);
    for (int i = 0; i < count; ++i) bytes[at(random)] ^= static_cast<char>(1u << (random() % 8));
    return bytes;
}

std::string ZeroSpan(std::string bytes, size_t from, size_t to, unsigned seed, size_t length)
{
    std::mt19937 random(seed);
    // The distribution includes both ends, so the last possible start is to - length and the span
    // then ends exactly at `to`. The range must hold at least `length` bytes.
    size_t start = std::uniform_int_distribution<size_t>(from, to - length)(random);
    std::fill(bytes.begin() + long(start), bytes.begin() + long(start + length), '\0');
    return bytes;
}

// The video stream's claimed picture size, in its stream properties and its bitmap header.
std::string ClaimSize(std::string bytes, uint32_t width, uint32_t height)
{
    static const char kVideoMedia[] = "\xC0\xEF\x19\xBC\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B";
    // The length is given because the pattern contains a zero byte, at which a string built from
    // the pointer alone would end.
    size_t type = bytes.find(std::string(kVideoMedia, 16));
    if (type == std::string::npos) return bytes;
    // Writes four bytes, lowest first: 40000 is 0x9C40 and becomes 40 9C 00 00.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The pattern was found 24 bytes into its object, so this is 54 bytes past the match.
    size_t specific = type - 24 + 78;  // the object's type-specific data
    put(specific, width);
    put(specific + 4, height);
    // The size is stored twice, the second copy 15 bytes after the first. Both are changed so that
    // the two claims agree and a reader of either one sees the false size.
    put(specific + 15, width);   // biWidth
    put(specific + 19, height);  // biHeight
    return bytes;
}

std::string Asx(const std::string& body)
{
    return "<ASX version=\"3.0\">\n" + body + "\n</ASX>\n";
}

struct Case {
    // Also the test's name suffix and the stem of the output file, so it must be unique and made
    // of letters and digits. The test compares it with "UnreadableFile" to decide on dropping
    // capabilities; renaming that entry needs the same change there.
    const char* name;
    // Makes the input in `dir`; returns its path, or "" to skip with *skip set.
    std::function<std::string(const TempDir& dir, std::string* skip)> make;
    bool mustConvert = false;  // a valid source: every encoder but one that cannot take it converts it
};

const std::string kBase = "wmv2-wmav2.wmv";

std::function<std::string(const TempDir&, std::string*)> Damaged(const char* name,
                                                                 std::function<std::string(const std::string&)> damage)
{
    // Nothing is read or written when the table is built; the returned function does the work once
    // the case runs and its folder exists. `name` is kept as a pointer, so it has to be a literal.
    return [name, damage](const TempDir& dir, std::string*) {
        std::string path = dir.File(name);
        testkit::WriteFile(path, damage(testkit::ReadFile(Fixture(kBase))));
        return path;
    };
}

std::function<std::string(const TempDir&, std::string*)> Playlist(const char* name,
                                                                  std::function<std::string(const TempDir&)> text)
{
    // `text` receives the folder as well, so an entry can put the files its playlist refers to
    // beside it before the playlist itself is written.
    return [name, text](const TempDir& dir, std::string*) {
        std::string path = dir.File(name);
        testkit::WriteFile(path, text(dir));
        return path;
    };
}

// The header cases start their damage at offset 30, past the 24 bytes of GUID and size, so the
// file still begins as an ASF header of the right length and a reader gets as far as the damaged
// contents.
const Case kCases[] = {
    {"TruncatedInHeader", Damaged("cut-header.wmv", [](const std::string& b) { return b.substr(0, 600); })},
    {"TruncatedAfterHeader",
     Damaged("cut-after-header.wmv", [](const std::string& b) { return b.substr(0, AsfHeaderSize(b) + 100); })},
    {"TruncatedHalfway", Damaged("cut-half.wmv", [](const std::string& b) { return b.substr(0, b.size() / 2); })},
    {"TruncatedAtTheEnd", Damaged("cut-end.wmv", [](const std::string& b) { return b.substr(0, b.size() - 7); })},
    {"BitFlipsInHeader",
     Damaged("flips-header.wmv", [](const std::string& b) { return FlipBits(b, 30, AsfHeaderSize(b), 1, 12); })},
    {"BitFlipsInPayload",
     Damaged("flips-payload.wmv",
             [](const std::string& b) { return FlipBits(b, AsfHeaderSize(b) + 50, b.size(), 2, 40); })},
    {"ZeroedSpanInHeader",
     Damaged("zeros-header.wmv", [](const std::string& b) { return ZeroSpan(b, 30, AsfHeaderSize(b), 3, 64); })},
    {"ZeroedSpanInPayload",
     Damaged("zeros-payload.wmv",
             [](const std::string& b) { return ZeroSpan(b, AsfHeaderSize(b) + 50, b.size(), 4, 2048); })},
    {"ZeroBytes", Damaged("empty.wmv", [](const std::string&) { return std::string(); })},
    {"TextNamedWmv", Damaged("text.wmv", [](const std::string&) { return std::string("Not media.\nJust text.\n"); })},
    {"TextNamedAsf", Damaged("text.asf", [](const std::string&) { return std::string("<html>not media</html>\n"); })},
    {"HugeClaimedSize", Damaged("huge.wmv", [](const std::string& b) { return ClaimSize(b, 40000, 30000); })},
    {"AudioOnly",
     [](const TempDir& dir, std::string*) {
         std::string path = dir.File("audio-only.wmv");
         // Copied under another extension, so the name promises video and the contents have none.
         fs::copy_file(Fixture("audio-only.wma"), path);
         return path;
     }},
    {"VideoOnly", [](const TempDir&, std::string*) { return Fixture("video-only.wmv"); }},
    {"DirectoryNamedWmv",
     [](const TempDir& dir, std::string*) {
         std::string path = dir.File("folder.wmv");
         fs::create_directory(path);
         return path;
     }},
    {"FifoNamedWmv",
     [](const TempDir& dir, std::string*) {
         std::string path = dir.File("pipe.wmv");
         // Nothing ever opens the pipe for writing, so a plain blocking open for reading would
         // wait forever.
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    {"UnreadableFile",
     [](const TempDir& dir, std::string*) {
         std::string path = dir.File("unreadable.wmv");
         fs::copy_file(Fixture(kBase), path);
         // With no permission bits even the owner is refused, but root is not; the test drops
         // root's override before this runs.
         chmod(path.c_str(), 0);
         return path;
     }},
    {"SymlinkLoop",
     [](const TempDir& dir, std::string*) {
         // A link may be made before its target exists. The two then point at each other, and
         // opening either fails instead of reaching a file.
         fs::create_symlink(dir.File("b.wmv"), dir.File("a.wmv"));
         fs::create_symlink(dir.File("a.wmv"), dir.File("b.wmv"));
         return dir.File("a.wmv");
     }},
    {"DeviceZero",
     [](const TempDir& dir, std::string*) {
         // The device never reports an end, so a reader that goes on until end of file would not
         // finish.
         fs::create_symlink("/dev/zero", dir.File("zero.wmv"));
         return dir.File("zero.wmv");
     }},
    {"NameNotUtf8",
     [](const TempDir& dir, std::string*) {
         // The bytes FF and FE never occur in UTF-8. The clip itself is valid and the entry is
         // marked mustConvert, so the name has to survive the conversions to and from BSTR
         // unchanged for the file to be found.
         std::string path = dir.File("clip-\xff\xfe-\xe9t\xe9.wmv");
         fs::copy_file(Fixture(kBase), path);
         return path;
     },
     true},
    {"PlaylistOfItself",
     Playlist("loop.asx", [](const TempDir&) { return Asx("<Entry><Ref href=\"loop.asx\"/></Entry>"); })},
    {"PlaylistsOfEachOther", Playlist("ping.asx",
                                      [](const TempDir& dir) {
                                          // Only the second playlist is written here; the text
                                          // returned below becomes ping.asx, which closes the
                                          // circle.
                                          testkit::WriteFile(dir.File("pong.asx"),
                                                             Asx("<Entry><Ref href=\"ping.asx\"/></Entry>"));
                                          return Asx("<Entry><Ref href=\"pong.asx\"/></Entry>");
                                      })},
    {"PlaylistOfMissingFile",
     Playlist("missing.asx", [](const TempDir&) { return Asx("<Entry><Ref href=\"missing.wmv\"/></Entry>"); })},
    {"PlaylistOfUrls", Playlist("urls.asx",
                                [](const TempDir& dir) {
                                    // The clip exists at the path the URLs carry: neither may reach it.
                                    std::string clip = dir.File("x.wmv");
                                    fs::copy_file(Fixture(kBase), clip);
                                    // Three ways to wrap the same path: http with a host, http
                                    // with the path directly after the slashes, and mms with a
                                    // host.
                                    return Asx("<Entry><Ref href=\"http://localhost" + clip +
                                               "\"/><Ref href=\"http://" + clip + "\"/><Ref href=\"mms://localhost" +
                                               clip + "\"/></Entry>");
                                })},
    {"PlaylistOfDeviceZero",
     Playlist("zero.asx", [](const TempDir&) { return Asx("<Entry><Ref href=\"/dev/zero\"/></Entry>"); })},
    {"PlaylistOfFifo", Playlist("fifo.asx",
                                [](const TempDir& dir) {
                                    EXPECT_EQ(mkfifo(dir.File("fifo.wmv").c_str(), 0600), 0);
                                    return Asx("<Entry><Ref href=\"fifo.wmv\"/></Entry>");
                                })},
    {"PlaylistDeeplyNested", Playlist("deep.asx",
                                      [](const TempDir&) {
                                          std::string open, close;
                                          // The result is about 1.5 MB of tags (7 + 8 bytes per
                                          // level), nested 100,000 deep. A parser that calls
                                          // itself for each level would need as many stack frames.
                                          for (int i = 0; i < 100000; ++i) {
                                              open += "<Entry>";
                                              close += "</Entry>";
                                          }
                                          return Asx(open + "<Ref href=\"x.wmv\"/>" + close);
                                      })},
    {"Playlist50MB", Playlist("big.asx",
                              [](const TempDir&) {
                                  std::string body;
                                  body.reserve(50u << 20);
                                  // Each line is 41 bytes, so it takes about 1.28 million entries
                                  // to reach 50 MB.
                                  while (body.size() < (50u << 20))
                                      body += "<Entry><Ref href=\"missing.wmv\"/></Entry>\n";
                                  // The one entry that names an existing clip comes last, behind
                                  // all the missing ones.
                                  return Asx(body + "<Entry><Ref href=\"" + Fixture(kBase) + "\"/></Entry>");
                              })},
};

class DamagedInput : public testing::TestWithParam<const Case*> {};

TEST_P(DamagedInput, NoCrashNoHangNoSilentSuccess)
{
    const Case& c = *GetParam();
    TempDir dir;
    RegisterModules();
    if (HasFatalFailure()) return;
    Watchdog watchdog;
    // Declared after the folder and the watchdog, so it is destroyed first: root's capabilities
    // are back before the folder is cleaned up. The watchdog's thread, started earlier, never
    // loses them.
    std::optional<WithoutFileOverride> noOverride;
    if (std::string(c.name) == "UnreadableFile") {
        noOverride.emplace();
        if (!noOverride->Ok()) GTEST_SKIP() << "cannot give up the file-permission override of root";
    }
    std::string skip;
    std::string source = c.make(dir, &skip);
    if (source.empty()) GTEST_SKIP() << skip;

    // Both probes, as Add and StartConversion probe.
    watchdog.Step("MPEG encoder's probe");
    PswrightProbeResult probe = ProbeSource(source);
    watchdog.Step("AVI encoder's probe");
    SourceFacts facts;
    // S_OK is expected for damaged sources too; what the probe could make of the file shows in the
    // facts, not in the result.
    EXPECT_EQ(ProbeSource(BSTR::FromUtf8(source), &facts), S_OK);
    if (c.mustConvert) {
        EXPECT_TRUE(probe.ok);
        EXPECT_GT(facts.VideoLength, 0.0);
    }

    fs::create_directory(dir.File("out"));
    for (const Encoder& encoder : kEncoders) {
        SCOPED_TRACE(encoder.name);
        std::string output = dir.File(std::string("out/") + c.name + encoder.extension);
        // The MPEG encoder's probe supplies the end time for all three encoders. A source it
        // rejects is still started, with an end time of 0, so the encoders' own handling is tested
        // as well.
        JobResult job = RunJob(encoder, source, output, probe.ok ? probe.duration : 0.0, watchdog);
        std::printf("%s %s: %s%ld packets\n", c.name, encoder.name, job.trace.c_str(), job.packets);
        EXPECT_TRUE(job.ended) << "no Complete within the time: " << job.trace;
        // An Error excuses an empty output, and output written before an Error is accepted; only a
        // job that ends without either fails here.
        if (!job.errored) {
            EXPECT_GT(job.packets, 0) << "Complete without Error, and nothing written: " << job.trace;
        }
        if (c.mustConvert) {
            EXPECT_FALSE(job.errored) << job.trace;
            EXPECT_GT(job.packets, 0) << job.trace;
        }
    }
}

// Hands out pointers into the static table, which stay valid for the whole run, so the entries are
// not copied.
std::vector<const Case*> AllCases()
{
    std::vector<const Case*> cases;
    for (const Case& c : kCases) cases.push_back(&c);
    return cases;
}

// The case's name replaces the index, so a single one can be picked with a filter ending in, for
// example, /TruncatedInHeader.
INSTANTIATE_TEST_SUITE_P(Table, DamagedInput, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<const Case*>& info) { return info.param->name; });

}  // namespace
