// The source reader on the generated fixtures and the shared real files: the facts of each
// stream, the frame-rate rule, refusals of every kind of bad input, and .asx through Tessel.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "com/registry.h"
#include "common/tempdir.h"
#include "media/graph/playlist.h"
#include "media/source/source_reader.h"
#include "media_test_util.h"
#include "win/library.h"

namespace {

// The values of a file's streams, flattened for comparison. A field keeps its zero when the file
// has no stream of that kind, which is what the case tables expect.
struct StreamFacts {
    bool video = false;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    double length = 0;
    bool audio = false;
    DWORD fourcc = 0;  // video subtype
    WORD tag = 0;      // audio format tag
};

// Collects the facts and also checks that each video stream agrees with itself. If a file had two
// streams of one kind, the later one would overwrite the earlier.
StreamFacts Facts(const SourceReader& r)
{
    StreamFacts f;
    for (const auto& s : r.Streams()) {
        if (s.majortype == MEDIATYPE_Video) {
            f.video = true;
            const VIDEOINFOHEADER* vih = MediaTypeVideoInfo(s.mediaType);
            EXPECT_NE(nullptr, vih);
            if (!vih) continue;
            f.width = vih->bmiHeader.biWidth;
            f.height = vih->bmiHeader.biHeight;
            f.frameRate = s.frameRate;
            f.length = s.length;
            f.fourcc = vih->bmiHeader.biCompression;
            // biSize counts the bitmap header plus the extra codec bytes behind it, but not the
            // part of VIDEOINFOHEADER in front. With 4 extra bytes it is 40 + 4 = 44.
            EXPECT_EQ(sizeof(BITMAPINFOHEADER) + s.mediaType.cbFormat - sizeof(VIDEOINFOHEADER), vih->bmiHeader.biSize);
            EXPECT_EQ(FourccSubtype(f.fourcc), s.mediaType.subtype);
            // A rate of 0 means unknown and would divide by zero. Otherwise the frame time must
            // match to within one unit of 100 ns: 25 frames a second is 400000.
            if (s.frameRate > 0) {
                EXPECT_NEAR(double(UNITS) / s.frameRate, double(vih->AvgTimePerFrame), 1.0);
            }
        } else if (s.majortype == MEDIATYPE_Audio) {
            f.audio = true;
            const WAVEFORMATEX* wfx = MediaTypeWaveFormat(s.mediaType);
            EXPECT_NE(nullptr, wfx);
            if (wfx) f.tag = wfx->wFormatTag;
        }
    }
    return f;
}

struct FileCase {
    std::string path;
    bool video;
    int width;
    int height;
    double frameRate;
    double length;
    bool audio;
    const char* fourcc;
    WORD tag;
};

// The fatal check leaves just this function when a file does not open, so the callers' loops go on
// with their next case. The trace adds the path to each failure message.
void ExpectFacts(const FileCase& c)
{
    SCOPED_TRACE(c.path);
    std::unique_ptr<SourceReader> reader;
    ASSERT_EQ(S_OK, SourceReader::Open(c.path, &reader));
    StreamFacts f = Facts(*reader);
    EXPECT_EQ(c.video, f.video);
    EXPECT_EQ(c.audio, f.audio);
    EXPECT_EQ(c.width, f.width);
    EXPECT_EQ(c.height, f.height);
    EXPECT_NEAR(c.frameRate, f.frameRate, c.frameRate * 0.05 + 0.001);
    EXPECT_NEAR(c.length, f.length, 0.2);
    // A null code marks a file without video, and the comparison is left out for it.
    if (c.fourcc) {
        EXPECT_EQ(FourccFromText(c.fourcc), f.fourcc);
    }
    EXPECT_EQ(c.tag, f.tag);
}

}  // namespace

TEST(SourceReader, GeneratedClipsTellTheirStreams)
{
    // The length is that of the video stream, which is why the audio-only file expects 0 although
    // it has a duration. The 175x99 clip shows that odd sizes are reported as they are and not
    // rounded to even numbers.
    const FileCase cases[] = {
        {FixturePath("wmv2-wmav2.wmv"), true, 160, 120, 25, 1.5, true, "WMV2", 0x161},
        {FixturePath("wmv1-wmav1.wmv"), true, 160, 120, 15, 1.0, true, "WMV1", 0x160},
        {FixturePath("msmpeg4.asf"), true, 176, 144, 25, 1.0, true, "MP43", 0x161},
        {FixturePath("video-only.wmv"), true, 320, 240, 30, 1.0, false, "WMV2", 0},
        {FixturePath("audio-only.wma"), false, 0, 0, 0, 0, true, nullptr, 0x161},
        {FixturePath("odd-size.asf"), true, 175, 99, 10, 1.0, false, "MP43", 0},
        // The container states no average rate: counted, ~1, never the 1000 of its time base.
        {FixturePath("slideshow-1fps.wmv"), true, 160, 120, 1, 3.0, false, "WMV2", 0},
    };
    for (const auto& c : cases) ExpectFacts(c);
}

TEST(SourceReader, RealFilesFromOtherEncoders)
{
    const FileCase cases[] = {
        {SharedMediaPath("slideshow-1fps.wmv"), true, 352, 288, 1, 20.0, true, "WMV3", 0x161},
        {SharedMediaPath("audio-only.wma"), false, 0, 0, 0, 0, true, nullptr, 0x161},
    };
    for (const auto& c : cases) ExpectFacts(c);
}

TEST(SourceReader, AudioStreamsCarryTheirWaveFormat)
{
    std::unique_ptr<SourceReader> reader;
    ASSERT_EQ(S_OK, SourceReader::Open(FixturePath("wmv2-wmav2.wmv"), &reader));
    for (const auto& s : reader->Streams()) {
        if (s.majortype == MEDIATYPE_Video) {
            // Strictly greater, because codec bytes must follow the header; a decoder built from
            // this type takes its setup from them.
            EXPECT_GT(s.mediaType.cbFormat, sizeof(VIDEOINFOHEADER));  // WMV2's extra bytes
        }
        if (!(s.majortype == MEDIATYPE_Audio)) continue;
        const WAVEFORMATEX* wfx = MediaTypeWaveFormat(s.mediaType);
        ASSERT_NE(nullptr, wfx);
        EXPECT_EQ(2, wfx->nChannels);
        EXPECT_EQ(44100u, wfx->nSamplesPerSec);
        EXPECT_EQ(8000u, wfx->nAvgBytesPerSec);  // 64 kbit/s
        EXPECT_GT(wfx->cbSize, 0);               // WMA's own extra bytes
        EXPECT_NEAR(1.5, s.length, 0.2);
    }
    // For a file opened directly the opened path is the path given. It differs when a playlist
    // leads to another file.
    EXPECT_EQ(FixturePath("wmv2-wmav2.wmv"), reader->OpenedPath());
    ASSERT_NE(nullptr, reader->Format());
}

TEST(SourceReader, BadInputsFailCleanly)
{
    struct Case {
        std::string path;
        HRESULT hr;
    };
    // Each kind of failure has its own code, and callers can tell them apart. A path that goes
    // through a regular file as if it were a folder is not the same as a missing name, folders
    // count as access denied, and an empty file is an unknown type while a cut-off one is an
    // invalid file of a known type.
    const Case cases[] = {
        {FixturePath("no-such-file.wmv"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {FixturePath("wmv2-wmav2.wmv/inside"), HRESULT_FROM_WIN32(3)},
        {"", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {FixturePath("text.asf"), VFW_E_UNKNOWN_FILE_TYPE},
        {FixturePath("truncated.wmv"), VFW_E_INVALID_FILE_FORMAT},
        {FixturePath("empty.wmv"), VFW_E_UNKNOWN_FILE_TYPE},
        {FixturePath("folder.wmv"), E_ACCESSDENIED},
        {FixturePath(""), E_ACCESSDENIED},  // the fixtures folder itself
        {"/dev/null", VFW_E_UNKNOWN_FILE_TYPE},
        {SharedMediaPath("SOURCES.md"), VFW_E_UNKNOWN_FILE_TYPE},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SourceReader> reader;
        EXPECT_EQ(c.hr, SourceReader::Open(c.path, &reader)) << c.path;
        // A failed Open must leave the caller without a reader.
        EXPECT_EQ(nullptr, reader.get()) << c.path;
    }
}

TEST(SourceReader, UnreadableFileIsAccessDenied)
{
    // Permission bits do not stop root, so the file would open and the check would have nothing to
    // show.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir temp;
    std::string path = temp.File("locked.wmv");
    std::string data;
    ASSERT_TRUE(std::filesystem::copy_file(FixturePath("wmv2-wmav2.wmv"), path));
    // The copy has to come first: with all permission bits gone the file can no longer be opened
    // by its owner.
    chmod(path.c_str(), 0);
    std::unique_ptr<SourceReader> reader;
    EXPECT_EQ(E_ACCESSDENIED, SourceReader::Open(path, &reader));
}

TEST(SourceReader, NamesAreLocalFilesNotUrls)
{
    TempDir temp;
    std::unique_ptr<SourceReader> reader;
    // A name that libavformat would take for a protocol is a file name like any other.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), SourceReader::Open("http://127.0.0.1:9/clip.wmv", &reader));
    // libavformat would read this name as its pipe protocol, that is, standard input. Here a real
    // clip carries such a name inside the temporary folder, and finding its single video stream
    // shows that the file itself was read.
    std::string colon = temp.File("pipe:0");
    ASSERT_TRUE(std::filesystem::copy_file(FixturePath("video-only.wmv"), colon));
    ASSERT_EQ(S_OK, SourceReader::Open(colon, &reader));
    EXPECT_EQ(1u, reader->Streams().size());
}

TEST(SourceReader, FrameRateRule)
{
    struct Case {
        const char* what;
        FrameRateEvidence e;
        double rate;
    };
    // Builds the evidence in one line per case. The arguments are the average rate, time base,
    // header frame count, length, counted frames, whether the whole file was counted, the span of
    // the count and the base rate.
    auto ev = [](AVRational avg, AVRational tb, int64_t header, double length, int64_t counted, bool whole, double span,
                 AVRational base) {
        FrameRateEvidence e;
        e.averageRate = avg;
        e.timeBase = tb;
        e.headerFrameCount = header;
        e.length = length;
        e.countedFrames = counted;
        e.countedWholeFile = whole;
        e.countedSpan = span;
        e.realBaseRate = base;
        return e;
    };
    // A rate equal to the clock's tick, 1000 against a time base of 1/1000, is no evidence and is
    // passed over. A whole-file count is divided by the length, 3 / 3 = 1. A partial count uses
    // the gaps between frames, (201 - 1) / 8 = 25, since 201 frames enclose 200 intervals. With
    // nothing usable the answer is 0.
    const Case cases[] = {
        {"average rate", ev({25, 1}, {1, 1000}, 0, 2, 0, false, 0, {0, 0}), 25},
        {"NTSC average", ev({30000, 1001}, {1, 90000}, 0, 2, 0, false, 0, {0, 0}), 29.97002997},
        {"time base is no rate", ev({1000, 1}, {1, 1000}, 0, 20, 20, true, 19, {0, 0}), 1.0},
        {"header count", ev({0, 0}, {1, 1000}, 50, 2, 0, false, 0, {0, 0}), 25},
        {"counted whole file", ev({0, 0}, {1, 1000}, 0, 3, 3, true, 2, {0, 0}), 1},
        {"counted in part", ev({0, 0}, {1, 1000}, 0, 100, 201, false, 8, {0, 0}), 25},
        {"base rate last", ev({0, 0}, {1, 1000}, 0, 0, 0, false, 0, {15, 1}), 15},
        {"base rate is the tick", ev({0, 0}, {1, 1000}, 0, 0, 0, false, 0, {1000, 1}), 0},
        {"nothing", ev({0, 0}, {1, 1000}, 0, 0, 0, false, 0, {0, 0}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.rate, EstimateFrameRate(c.e), 1e-6) << c.what;
    }
}

namespace {
// Registers build/bin/Tessel.ax into the test's registry, as the program does at start.
bool RegisterTessel()
{
    // The variable names the folder that holds the built module; without it the path is relative
    // to the working directory.
    const char* bin = std::getenv("MORVANE_BIN_DIR");
    std::string path = std::string(bin ? bin : "bin") + "/Tessel.ax";
    if (!std::filesystem::exists(path)) return false;
    HMODULE module = LoadLibrary(path);
    if (!module) return false;
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    // The lookup can yield null when the export is missing, so the pointer is tested before the
    // call. Any failure is reported as false and the caller skips its test.
    return reg && SUCCEEDED(reg());
}
}  // namespace

TEST(SourceReader, AsxOpensTheClipItNamesThroughItsSourceFilter)
{
    TempDir temp;
    if (!RegisterTessel()) GTEST_SKIP() << "Tessel.ax is not built";
    // This registry value is what ties the extension to a source filter, so it is checked first.
    // If it were absent, the Open below would fail for a reason hard to tell from a playlist
    // error.
    ASSERT_TRUE(RegistryGetString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".asx"), kSourceFilterValueName));
    std::unique_ptr<SourceReader> reader;
    ASSERT_EQ(S_OK, SourceReader::Open(FixturePath("clip.asx"), &reader));
    // The reader reports the clip that the playlist names and not the playlist, so code that needs
    // the media file can use this path.
    EXPECT_EQ(FixturePath("wmv2-wmav2.wmv"), reader->OpenedPath());
    StreamFacts f = Facts(*reader);
    EXPECT_TRUE(f.video);
    EXPECT_TRUE(f.audio);
    EXPECT_EQ(160, f.width);
    // A playlist without a local entry, and one that is no playlist.
    EXPECT_EQ(PLAYLIST_E_NO_LOCAL_ENTRY, SourceReader::Open(FixturePath("nothing.asx"), &reader));
    // The same text under its own .asf name is an unknown file type. Renamed to .asx it gets the
    // playlist error, so the extension picks the filter and the filter's own error reaches the
    // caller.
    std::string notAPlaylist = temp.File("fake.asx");
    ASSERT_TRUE(std::filesystem::copy_file(FixturePath("text.asf"), notAPlaylist));
    EXPECT_EQ(PLAYLIST_E_MALFORMED, SourceReader::Open(notAPlaylist, &reader));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), SourceReader::Open(temp.File("gone.asx"), &reader));
    // The reader still held the clip when the failing calls began, so this shows that a failed
    // Open also clears an earlier one.
    EXPECT_EQ(nullptr, reader.get());
}

// Points the extension at a class id that is not registered. The error must come through as it is,
// without falling back to reading the playlist text as media.
TEST(SourceReader, ExtensionWithAnUnregisteredSourceClassFails)
{
    TempDir temp;
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".asx"), kSourceFilterValueName,
                                  "{00000000-1111-2222-3333-444444444444}"));
    std::unique_ptr<SourceReader> reader;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, SourceReader::Open(FixturePath("clip.asx"), &reader));
}

// ---- Reading a conversion's packets ----

namespace {

// A file served from memory that fails (`failure`, e.g. an I/O error) once `limit` bytes have
// been read, as a disk that cannot read further or a download that stops there.
struct ServedFile {
    // The test fills this struct by position, so the order of bytes, limit and failure matters.
    std::string bytes;
    size_t limit = 0;
    int failure = AVERROR_EOF;
    size_t position = 0;

    // Hands out bytes up to the smaller of the file size and the limit, possibly fewer than asked
    // for. With 1000 bytes and a limit of 600, a request for 4096 gets 600 and the next one gets
    // the failure. At or past the real end the answer is end of file, whatever the failure is set
    // to.
    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* f = static_cast<ServedFile*>(opaque);
        size_t end = std::min(f->bytes.size(), f->limit);
        if (f->position >= end) return f->position >= f->bytes.size() ? AVERROR_EOF : f->failure;
        size_t n = std::min(end - f->position, size_t(size));
        memcpy(buffer, f->bytes.data() + f->position, n);
        f->position += n;
        return int(n);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* f = static_cast<ServedFile*>(opaque);
        // This is a question about the size and not a move, so it is answered before the position
        // is touched. It tells the full size even when the limit is lower, so the demuxer expects
        // more data than it can get.
        if (whence & AVSEEK_SIZE) return int64_t(f->bytes.size());
        // The force flag may be combined with the origin, so it is masked off before the
        // comparison. An absolute offset needs no adjustment.
        if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) offset += int64_t(f->position);
        if ((whence & ~AVSEEK_FORCE) == SEEK_END) offset += int64_t(f->bytes.size());
        if (offset < 0) return AVERROR(EINVAL);
        // A position beyond the limit is accepted; the next Read then reports the failure.
        f->position = size_t(offset);
        return offset;
    }
};

// The result starts as E_UNEXPECTED, which stays when the input could not even be opened, so that
// cannot be mistaken for a normal end.
struct PacketCount {
    HRESULT end = E_UNEXPECTED;
    int packets = 0;
};

// Opens the served bytes as ASF, reads packets until ReadSourcePacket returns something other than
// S_OK, and keeps that last result beside the count. The file must outlive the call, because the
// I/O context holds a plain pointer to it.
PacketCount ReadAll(ServedFile& file)
{
    PacketCount count;
    // The buffer has to come from av_malloc, because libavformat may free it and put another in
    // its place.
    auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
    AVIOContext* pb = avio_alloc_context(buffer, 4096, 0, &file, &ServedFile::Read, nullptr, &ServedFile::Seek);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = pb;
    // Tells libavformat that the I/O context belongs to the caller, so closing the input leaves it
    // to be freed below.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format, nullptr, av_find_input_format("asf"), nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        // One state serves the whole loop, so that it can carry over from packet to packet.
        SourceReadState state;
        while ((count.end = ReadSourcePacket(format, packet, &state)) == S_OK) {
            ++count.packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    } else {
        // When avformat_open_input fails it has already freed the context and set the pointer to
        // null, so this call finds nothing left to free.
        avformat_free_context(format);
    }
    // Frees the buffer that the context holds now, which may not be the one allocated above. It
    // comes after the input is closed and before the context that points to it is freed.
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return count;
}

// Reads a file whole, zero bytes included. One that cannot be opened gives an empty string, which
// the caller's check for emptiness catches.
std::string Bytes(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    char chunk[65536];
    for (size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    if (f) std::fclose(f);
    return text;
}

}  // namespace

TEST(SourcePackets, OnlyAReadErrorOfTheFileEndsTheReadingAsAFailure)
{
    const std::string whole = Bytes(FixturePath("four-seconds.wmv"));
    const std::string damaged = Bytes(FixturePath("damaged-packet.wmv"));
    ASSERT_FALSE(whole.empty());
    // Equal sizes mean that the damaged clip has nothing cut off, so a lower packet count comes
    // from its contents and not from missing data.
    ASSERT_EQ(whole.size(), damaged.size());
    struct Case {
        const char* what;
        // A reference and not a copy, because the loop below tells the two clips apart by address.
        const std::string& bytes;
        double part;  // of the file that can be read
        int failure;  // past it
        HRESULT end;
    } cases[] = {
        {"the whole file", whole, 1.0, AVERROR_EOF, S_FALSE},
        {"a download that stopped at 60 %", whole, 0.6, AVERROR_EOF, S_FALSE},
        {"a read error at 60 %", whole, 0.6, AVERROR(EIO), kSourceReadError},
        {"a damaged packet", damaged, 1.0, AVERROR_EOF, S_FALSE},
    };
    // Set by the first row and used by the last, so the whole clip has to stay ahead of the
    // damaged one.
    int wholeCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is a share of the size. At 60 percent the bytes stop early, and the failure
        // code alone separates a download that ended, which is a normal end, from a disk error,
        // which is not.
        ServedFile file{c.bytes, size_t(double(c.bytes.size()) * c.part), c.failure};
        PacketCount count = ReadAll(file);
        EXPECT_EQ(count.end, c.end);
        if (c.part == 1.0 && &c.bytes == &whole) wholeCount = count.packets;
        EXPECT_GT(count.packets, 0);
        if (&c.bytes == &damaged) {
            // More than 80 percent of the whole clip's packets must arrive: of 100, at least 81.
            // Reading that gave up at the damaged packet would also end with S_FALSE, so the
            // result code alone would not show it.
            EXPECT_GT(count.packets, wholeCount * 8 / 10) << "reading stopped at the damage";
        }
    }
}
