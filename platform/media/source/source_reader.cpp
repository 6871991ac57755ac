/*
 * Turns a path into an opened demuxer plus a list of its audio and video streams, and reads
 * packets past damage. SourceReader::Open lets ResolveSourcePath swap a playlist for its entry,
 * OpenDemuxer checks, probes and opens the file, and each kept stream then gets a length and a
 * DirectShow-shaped type. Facts the headers lack are found by reading the file through a second
 * demuxer, so the one handed to the caller stays at the start. ReadSourcePacket works apart from
 * the class, with its memory of the last good packet in the caller's SourceReadState.
 */
#include "media/source/source_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "com/factory.h"
#include "com/registry.h"
#include "media/core/media_format.h"
#include "media/graph/playlist.h"

namespace {

// Counting video packets reads the file; beyond this many the rate comes from their span.
constexpr int64_t kMaxCountedPackets = 20000;
// Damaged packets passed over in a row before the rest of the file counts as unreadable.
constexpr int kMaxDamagedInARow = 1000;

// Rejects a missing rate and one equal to the ticks per second. On a 1/1000 time base, 1000/1
// gives 1000 * 1 == 1 * 1000 and is refused, while 25/1 gives 25 against 1000 and passes.
// EstimateFrameRate and Open share this test, so packets are counted just when the average rate is
// really passed over.
bool IsRateUsable(AVRational rate, AVRational timeBase)
{
    if (rate.num <= 0 || rate.den <= 0) return false;
    // The inverse of the time base: a tick, not a frame.
    if (timeBase.num > 0 && timeBase.den > 0 && int64_t(rate.num) * timeBase.num == int64_t(rate.den) * timeBase.den)
        return false;
    return true;
}

// The extension with its dot in lower case: /a/Clip.ASX gives .asx. A dot in a folder name does
// not count, so /a.b/clip gives an empty string. Only ASCII letters are folded, which leaves UTF-8
// bytes untouched.
std::string Extension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

// The file-system part of opening: what stat says about the path.
HRESULT CheckFile(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (errno == ENOTDIR) return HRESULT_FROM_WIN32(3);
        if (errno == EACCES) return E_ACCESSDENIED;
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    if (S_ISDIR(st.st_mode)) return E_ACCESSDENIED;
    if (!S_ISREG(st.st_mode)) return VFW_E_UNKNOWN_FILE_TYPE;
    if (st.st_size == 0) return VFW_E_UNKNOWN_FILE_TYPE;
    return S_OK;
}

// Opens `path` as a local file and its demuxer on top. On success both are set.
HRESULT OpenDemuxer(const std::string& path, AVIOContextPtr* io, AVFormatInputPtr* format)
{
    HRESULT hr = CheckFile(path);
    if (FAILED(hr)) return hr;
    // The explicit prefix keeps a name with a colon, such as a:b.avi, from being read as a
    // protocol name.
    std::string url = "file:" + path;
    AVDictionaryHandle options;
    av_dict_set(options.Address(), "protocol_whitelist", "file", 0);
    AVIOContext* pb = nullptr;
    int err = avio_open2(&pb, url.c_str(), AVIO_FLAG_READ, nullptr, options.Address());
    if (err < 0) return HresultFromAVError(err, VFW_E_UNKNOWN_FILE_TYPE);
    // The I/O context needs its own owner: with AVFMT_FLAG_CUSTOM_IO libavformat does not close
    // it, neither when opening fails nor when the demuxer is closed. It is declared before
    // ownedFormat, so on an early return the demuxer goes first.
    AVIOContextPtr ownedIo(pb);

    const AVInputFormat* fmt = nullptr;
    // Probing reads the first bytes and then rewinds pb over them, so the demuxer opened below
    // still starts at the beginning of the file.
    err = av_probe_input_buffer2(pb, &fmt, url.c_str(), nullptr, 0, 0);
    if (err < 0 || !fmt) return VFW_E_UNKNOWN_FILE_TYPE;

    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return E_OUTOFMEMORY;
    ctx->pb = pb;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionaryHandle formatOptions;
    av_dict_set(formatOptions.Address(), "protocol_whitelist", "file", 0);
    err = avformat_open_input(&ctx, url.c_str(), fmt, formatOptions.Address());  // frees ctx on failure
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_INVALID_FILE_FORMAT;
    AVFormatInputPtr ownedFormat(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
    *format = std::move(ownedFormat);
    *io = std::move(ownedIo);
    return S_OK;
}

bool IsUsableStream(const AVStream* s)
{
    if (s->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;  // cover art, not a picture stream
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO || s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

double StreamLength(const AVFormatContext* ctx, const AVStream* s)
{
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) return double(s->duration) * av_q2d(s->time_base);
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) return double(ctx->duration) / AV_TIME_BASE;
    return 0.0;
}

// The length of streams whose container does not tell it (a partly downloaded file: the
// header's play time is dropped when the data stops short): the end of the last packet read of
// each stream, from the container's start. Reads the file on a demuxer of its own.
void ScanStreamEnds(const std::string& path, std::vector<double>* lengths)
{
    AVIOContextPtr io;
    AVFormatInputPtr format;
    // A failed open leaves the list empty, which Open checks before it takes a value from it.
    if (FAILED(OpenDemuxer(path, &io, &format))) return;
    lengths->assign(format->nb_streams, 0.0);
    // Timestamps may begin above zero, so the container's start is taken off: with a 1/1000 time
    // base, a packet at 4000 lasting 40 and a start of 0.5 s, the end is 4.04 - 0.5 = 3.54 s.
    double origin = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;
    AVPacketPtr packet = MakePacket();
    SourceReadState state;
    while (ReadSourcePacket(format.get(), packet.get(), &state) == S_OK) {
        int index = packet->stream_index;
        if (index >= 0 && index < int(format->nb_streams)) {
            const AVStream* s = format->streams[index];
            int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (t != AV_NOPTS_VALUE) {
                double end = double(t + std::max<int64_t>(0, packet->duration)) * av_q2d(s->time_base) - origin;
                (*lengths)[index] = std::max((*lengths)[index], end);
            }
        }
        av_packet_unref(packet.get());
    }
}

// Video packets of stream `index` over the whole file (or the first kMaxCountedPackets),
// read from a demuxer of its own so that the reader's stays at the start.
void CountVideoPackets(const std::string& path, int index, FrameRateEvidence* e)
{
    AVIOContextPtr io;
    AVFormatInputPtr format;
    if (FAILED(OpenDemuxer(path, &io, &format)) || index >= int(format->nb_streams)) return;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVRational tb = format->streams[index]->time_base;
    AVPacketPtr packet = MakePacket();
    int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE;
    int64_t count = 0;
    bool whole = true;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // Packets arrive in decoding order, where B-frames make presentation times go back and
            // forth, so both ends are tracked as minimum and maximum. A packet without a time
            // still counts as a frame but does not widen the span.
            int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (t != AV_NOPTS_VALUE) {
                if (first == AV_NOPTS_VALUE || t < first) first = t;
                if (last == AV_NOPTS_VALUE || t > last) last = t;
            }
            ++count;
        }
        av_packet_unref(packet.get());
        if (count >= kMaxCountedPackets) {
            whole = false;
            break;
        }
    }
    e->countedFrames = count;
    e->countedWholeFile = whole;
    if (first != AV_NOPTS_VALUE && last > first) e->countedSpan = double(last - first) * av_q2d(tb);
}

WORD AudioTag(const AVCodecParameters* p)
{
    if (p->codec_tag) return static_cast<WORD>(p->codec_tag);
    const AVCodecTag* tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return static_cast<WORD>(av_codec_get_tag(tables, p->codec_id));
}

AM_MEDIA_TYPE VideoStreamType(const AVCodecParameters* p, double frameRate)
{
    REFERENCE_TIME atpf = AvgTimePerFrameFromRate(frameRate);
    if (p->codec_id == AV_CODEC_ID_RAWVIDEO) {
        GUID subtype = SubtypeFromPixelFormat(static_cast<AVPixelFormat>(p->format));
        if (!(subtype == GUID_NULL)) return MakeVideoType(subtype, p->width, p->height, atpf);
    }
    DWORD tag = p->codec_tag;
    if (!tag) {
        const AVCodecTag* tables[] = {avformat_get_riff_video_tags(), nullptr};
        tag = av_codec_get_tag(tables, p->codec_id);
    }
    WORD bits = p->bits_per_coded_sample > 0 ? WORD(p->bits_per_coded_sample) : 24;
    AM_MEDIA_TYPE mt =
        MakeCompressedVideoType(tag, p->width, p->height, bits, atpf, p->bit_rate > 0 ? DWORD(p->bit_rate) : 0);
    if (p->extradata && p->extradata_size > 0 && p->extradata_size < (1 << 20)) {
        // The codec's extra bytes follow the bitmap header, as DirectShow sources give them.
        VIDEOINFOHEADER vih = *MediaTypeVideoInfo(mt);
        // biSize grows with the extra bytes, which is how a reader of the format finds them: 40
        // header bytes and 4 extra ones give 44.
        vih.bmiHeader.biSize = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + p->extradata_size);
        std::vector<uint8_t> block(sizeof vih + size_t(p->extradata_size));
        std::memcpy(block.data(), &vih, sizeof vih);
        std::memcpy(block.data() + sizeof vih, p->extradata, size_t(p->extradata_size));
        SetMediaTypeFormat(mt, block.data(), block.size());
    }
    return mt;
}

AM_MEDIA_TYPE AudioStreamType(const AVCodecParameters* p)
{
    WAVEFORMATEX wfx;
    wfx.wFormatTag = AudioTag(p);
    wfx.nChannels = static_cast<WORD>(p->ch_layout.nb_channels);
    wfx.nSamplesPerSec = static_cast<DWORD>(p->sample_rate);
    wfx.nBlockAlign = static_cast<WORD>(p->block_align);
    wfx.wBitsPerSample = static_cast<WORD>(p->bits_per_coded_sample);
    // Bytes per second come from the bit rate (128000 gives 16000), else from whole blocks: 48000
    // samples of 4 bytes give 192000.
    if (p->bit_rate > 0)
        wfx.nAvgBytesPerSec = static_cast<DWORD>(p->bit_rate / 8);
    else if (p->block_align > 0)
        wfx.nAvgBytesPerSec = static_cast<DWORD>(p->sample_rate) * p->block_align;
    std::vector<uint8_t> extra;
    if (p->extradata && p->extradata_size > 0 && p->extradata_size < 0xFFFF)
        extra.assign(p->extradata, p->extradata + p->extradata_size);
    return MakeAudioType(wfx, extra);
}

}  // namespace

namespace {

// Keeps what ResyncAfterDamage starts from. An unknown position or time leaves the earlier value
// in place, so the last good mark is not erased. Times go to AV_TIME_BASE units because streams
// may differ in their time bases.
void Remember(const AVFormatContext* format, const AVPacket* packet, SourceReadState* state)
{
    if (packet->pos >= 0) state->lastPacket = packet->pos;
    int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (t != AV_NOPTS_VALUE && packet->stream_index >= 0 && packet->stream_index < int(format->nb_streams))
        state->lastTime = av_rescale_q(t, format->streams[packet->stream_index]->time_base, AV_TIME_BASE_Q);
}

// After damage the demuxer cannot read past: reading goes on from a little after the last good
// packet's time, a little further each time the demuxer lands before it again. S_FALSE when
// nothing readable is left.
HRESULT ResyncAfterDamage(AVFormatContext* format, AVPacket* packet, SourceReadState* state)
{
    if (state->lastTime == AV_NOPTS_VALUE) return S_FALSE;
    // AV_NOPTS_VALUE is negative, so an unknown duration also takes the INT64_MAX branch and sets
    // no bound.
    int64_t end = format->duration > 0
                      ? (format->start_time != AV_NOPTS_VALUE ? format->start_time : 0) + format->duration
                      : INT64_MAX;
    // The jump starts at 0.1 s and doubles: 0.1, 0.2, 0.4 and so on up to 204.8 s at the twelfth
    // try. Each is measured from lastTime, which stays put until a packet is accepted.
    int64_t step = AV_TIME_BASE / 10;
    for (int attempt = 0; attempt < 12; ++attempt, step *= 2) {
        int64_t target = state->lastTime + step;
        if (target > end) return S_FALSE;
        if (av_seek_frame(format, -1, target, 0) < 0) return S_FALSE;
        int err = av_read_frame(format, packet);
        if (err < 0) {
            if (format->pb && format->pb->error < 0 && format->pb->error != AVERROR_EOF) return kSourceReadError;
            continue;
        }
        // Landing at or before the last good packet would deliver data twice, so the packet is
        // released and a longer jump is tried. A packet without a file position is accepted as it
        // is.
        if (packet->pos >= 0 && packet->pos <= state->lastPacket) {
            av_packet_unref(packet);
            continue;
        }
        Remember(format, packet, state);
        return S_OK;
    }
    return S_FALSE;
}

}  // namespace

// Loops until it has a packet, the end or an error. A good packet returns at once, so damaged and
// lastPosition cover one unbroken run of damage.
HRESULT ReadSourcePacket(AVFormatContext* format, AVPacket* packet, SourceReadState* state)
{
    int64_t lastPosition = -1;
    for (int damaged = 0;;) {
        int err = av_read_frame(format, packet);
        if (err >= 0) {
            Remember(format, packet, state);
            return S_OK;
        }
        if (err == AVERROR(EAGAIN)) continue;
        AVIOContext* pb = format->pb;
        // The I/O layer keeps its own error apart from the end of the data.
        if (pb && pb->error < 0 && pb->error != AVERROR_EOF) return kSourceReadError;
        if (err == AVERROR_EOF || (pb && avio_feof(pb))) {
            // The true end, or a damaged length field that sent the demuxer beyond it.
            int64_t size = pb ? avio_size(pb) : -1;
            // A position beyond the file's size betrays a false length; one exactly at the size is
            // an ordinary end.
            if (pb && size > 0 && avio_tell(pb) > size) return ResyncAfterDamage(format, packet, state);
            return S_FALSE;
        }
        // Damaged data: the demuxer goes on after it, as long as it moves through the file.
        int64_t position = pb ? avio_tell(pb) : -1;
        // A damaged read that brings no progress means the demuxer is stuck, so seeking takes
        // over, as it does after more than 1000 in a row. Without an I/O context the position is
        // -1, which leads there at the first damage.
        if (position <= lastPosition || ++damaged > kMaxDamagedInARow) return ResyncAfterDamage(format, packet, state);
        lastPosition = position;
    }
}

// Takes the first evidence that holds. A whole-file count is divided by the length: 250 frames
// over 10 s give 25. Otherwise the span serves, which holds one interval fewer than packets, so
// 251 packets over 10 s also give 25.
double EstimateFrameRate(const FrameRateEvidence& e)
{
    if (IsRateUsable(e.averageRate, e.timeBase)) return av_q2d(e.averageRate);
    if (e.headerFrameCount > 0 && e.length > 0) return double(e.headerFrameCount) / e.length;
    if (e.countedFrames > 0) {
        if (e.countedWholeFile && e.length > 0) return double(e.countedFrames) / e.length;
        if (e.countedFrames > 1 && e.countedSpan > 0) return double(e.countedFrames - 1) / e.countedSpan;
    }
    if (IsRateUsable(e.realBaseRate, e.timeBase)) return av_q2d(e.realBaseRate);
    return 0.0;
}

// Asks the registry whether a source filter is set for the extension; without one the path stands
// for itself. *resolved is written only on success.
HRESULT ResolveSourcePath(const std::string& path, std::string* resolved)
{
    if (!resolved) return E_POINTER;
    std::string ext = Extension(path);
    std::optional<std::string> clsidText;
    if (!ext.empty())
        clsidText = RegistryGetString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(ext), kSourceFilterValueName);
    if (!clsidText) {
        *resolved = path;
        return S_OK;
    }
    CLSID clsid;
    if (!GuidFromString(*clsidText, &clsid)) return REGDB_E_CLASSNOTREG;
    ComPtr<IFileSourceFilter> source;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSourceFilter,
                                  source.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr)) return hr;
    std::u16string wide = Utf8ToUtf16(path);
    hr = source->Load(wide.c_str(), nullptr);
    if (FAILED(hr)) return hr;
    ComPtr<IPlaylistSource> playlist = source.As<IPlaylistSource>();
    if (!playlist) {
        // A source of another kind: the file itself is what libavformat reads.
        *resolved = path;
        return S_OK;
    }
    BSTR entry;
    hr = playlist->GetEntry(&entry);
    if (FAILED(hr)) return hr;
    if (entry.IsNull() || entry.Length() == 0) return VFW_E_NOT_FOUND;
    *resolved = entry.ToUtf8();
    return S_OK;
}

SourceReader::~SourceReader()
{
    m_format.reset();  // before its I/O context
}

// Builds the reader in locals and hands it over last, so each failure after the reset closes what
// was opened and leaves *out null.
HRESULT SourceReader::Open(const std::string& path, std::unique_ptr<SourceReader>* out)
{
    if (!out) return E_POINTER;
    out->reset();
    if (path.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::string file;
    HRESULT hr = ResolveSourcePath(path, &file);
    if (FAILED(hr)) return hr;

    AVIOContextPtr io;
    AVFormatInputPtr format;
    hr = OpenDemuxer(file, &io, &format);
    if (FAILED(hr)) return hr;

    std::unique_ptr<SourceReader> reader(new SourceReader());
    reader->m_openedPath = file;
    AVFormatContext* ctx = format.get();
    std::vector<double> scanned;  // read only when a stream's length is unknown
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        if (!IsUsableStream(s)) continue;
        const AVCodecParameters* p = s->codecpar;
        SourceStream stream;
        // The list skips unusable streams, so its positions can differ from the container's: with
        // video 0, subtitles 1 and audio 2, the audio is entry 1 with index 2.
        stream.index = int(i);
        stream.length = StreamLength(ctx, s);
        // The negated test also catches NaN. One successful scan serves all streams; the size
        // check covers a scan that could not open the file.
        if (!(stream.length > 0)) {
            if (scanned.empty()) ScanStreamEnds(file, &scanned);
            if (i < scanned.size()) stream.length = scanned[i];
        }
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (p->width <= 0 || p->height <= 0) return VFW_E_INVALID_FILE_FORMAT;
            FrameRateEvidence e;
            e.averageRate = s->avg_frame_rate;
            e.realBaseRate = s->r_frame_rate;
            e.timeBase = s->time_base;
            e.headerFrameCount = s->nb_frames;
            e.length = stream.length;
            // Counting reads the file, so it runs only when the first two rules of
            // EstimateFrameRate have nothing to use.
            if (!IsRateUsable(e.averageRate, e.timeBase) && !(e.headerFrameCount > 0 && e.length > 0))
                CountVideoPackets(file, int(i), &e);
            stream.majortype = MEDIATYPE_Video;
            stream.frameRate = EstimateFrameRate(e);
            stream.mediaType = VideoStreamType(p, stream.frameRate);
            SetVideoTypeSampleAspect(&stream.mediaType,
                                     av_guess_sample_aspect_ratio(ctx, const_cast<AVStream*>(s), nullptr));
        } else {
            if (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0) return VFW_E_INVALID_FILE_FORMAT;
            stream.majortype = MEDIATYPE_Audio;
            stream.mediaType = AudioStreamType(p);
        }
        reader->m_streams.push_back(std::move(stream));
    }
    if (reader->m_streams.empty()) return VFW_E_UNKNOWN_FILE_TYPE;
    reader->m_io = std::move(io);
    reader->m_format = std::move(format);
    *out = std::move(reader);
    return S_OK;
}
