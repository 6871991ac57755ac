/*
 * Multiplexes the samples of all connected inputs into one AVI file through libavformat, writing
 * to the stream of the file writer connected downstream. StartMuxer opens that stream, describes
 * each connected input and writes the header. From then on WriteSample turns a sample into a
 * packet on its input's queue, and WriteQueued moves packets from the queues to the file in dts
 * order. Once every input has ended, or the filter stops early, Finish drains the queues and
 * writes the trailer. The streaming, start and stop paths share the muxer state under m_lock, and
 * libavformat's I/O comes back through WriteBytes and SeekBytes.
 */
#include "media/avi/avi_mux.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/core/media_module.h"
#include "media/core/picture_converter.h"
#include "media/graph/graph_streaming.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace {

// How far (stream time) one stream may run ahead of one that has nothing queued before packets
// are written anyway: bounds what waits in memory when a stream stalls.
constexpr REFERENCE_TIME kInterleaveLimit = UNITS;
constexpr int kIoBufferSize = 64 * 1024;

// libavformat calls this from inside the header, packet and trailer writes, whose callers already
// hold m_lock. Neither it nor WriteBytes may take that non-recursive lock.
int WriteCallback(void* opaque, uint8_t* data, int size)
{
    return static_cast<AviMuxFilter*>(opaque)->WriteBytes(data, size);
}

int64_t SeekCallback(void* opaque, int64_t offset, int whence)
{
    return static_cast<AviMuxFilter*>(opaque)->SeekBytes(offset, whence);
}

std::u16string InputName(size_t number)
{
    // "Input " takes 6 characters, so 9 digits and the terminator still fit. Numbers are padded to
    // two digits: 1 gives "Input 01", 12 gives "Input 12".
    char name[16];
    std::snprintf(name, sizeof name, "Input %02zu", number);
    return Utf8ToUtf16(name);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pins

AviMuxInputPin::AviMuxInputPin(AviMuxFilter* filter, std::u16string name)
    : BaseInputPin(filter, std::move(name)), m_owner(filter)
{
}

// Runs the same DescribeAviStream that StartMuxer later uses on the connected type, so a format
// the muxer cannot describe is turned away at connection instead of at start.
HRESULT AviMuxInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    AviStreamFormat format;
    return SUCCEEDED(DescribeAviStream(mt, &format)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AviMuxInputPin::CompleteConnect(IPin*)
{
    m_owner->InputConnected();
    return S_OK;
}

FlowResult AviMuxInputPin::OnReceive(const MediaSample& sample)
{
    return m_owner->WriteSample(this, sample);
}

FlowResult AviMuxInputPin::OnEndOfStream()
{
    return m_owner->EndOfInput(this);
}

void AviMuxInputPin::OnBeginFlush()
{
    // WriteSample and EndOfInput run under m_lock too, so the queue is never cleared in the middle
    // of a write.
    m_owner->DropQueued(this);
}

AviMuxOutputPin::AviMuxOutputPin(AviMuxFilter* filter) : BaseOutputPin(filter, u"AVI Out") {}

HRESULT AviMuxOutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Stream && mt.subtype == MEDIASUBTYPE_Avi ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AviMuxOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    // One type is offered, at position 0; any other position answers S_FALSE and leaves *mt
    // untouched.
    if (position != 0) return S_FALSE;
    AM_MEDIA_TYPE t;
    t.majortype = MEDIATYPE_Stream;
    t.subtype = MEDIASUBTYPE_Avi;
    t.formattype = FORMAT_None;
    *mt = std::move(t);
    return S_OK;
}

HRESULT AviMuxOutputPin::CompleteConnect(IPin* peer)
{
    ComPtr<IFileSinkStream> sink;
    // The muxer needs somewhere to write and seek, so a peer without IFileSinkStream is refused
    // even when it accepts the media type.
    if (FAILED(peer->QueryInterface(IID_IFileSinkStream, sink.ReleaseAndGetVoidAddressOf())) || !sink)
        return VFW_E_NO_ACCEPTABLE_TYPES;
    m_sink = sink;
    return S_OK;
}

void AviMuxOutputPin::BreakConnect()
{
    // Without the sink, the next StartMuxer fails with VFW_E_NOT_CONNECTED. A stream already
    // fetched into m_file has its own reference and is not touched here.
    m_sink = nullptr;
}

// ---------------------------------------------------------------------------------------
// Filter

AviMuxFilter::AviMuxFilter() : BaseFilter(CLSID_AviDest, u"AVI Mux"), m_output(this)
{
    m_inputs.push_back(std::make_unique<AviMuxInputPin>(this, InputName(1)));
}

AviMuxFilter::~AviMuxFilter()
{
    FreeMuxer();
}

ComModule& AviMuxFilter::Module()
{
    return MediaModule();
}

void* AviMuxFilter::GetInterface(REFIID riid)
{
    // The pointers returned here carry no added reference; ComObject adds it. Each cast names its
    // interface because the bases lie at different addresses within the object.
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
    if (riid == IID_IAMFilterMiscFlags) return static_cast<IAMFilterMiscFlags*>(this);
    if (riid == IID_IAviMuxWritten) return static_cast<IAviMuxWritten*>(this);
    return nullptr;
}

BasePin* AviMuxFilter::PinAt(int index)
{
    // Inputs come first and the output last, so the output's index grows with each added input:
    // with two inputs it is 2. A negative index becomes a huge size_t, matches neither test and
    // gives null.
    if (index >= 0 && size_t(index) < m_inputs.size()) return m_inputs[size_t(index)].get();
    if (size_t(index) == m_inputs.size()) return &m_output;
    return nullptr;
}

void AviMuxFilter::InputConnected()
{
    // Any unconnected input counts as free, wherever it stands in the list, so reconnecting a pin
    // does not pile up spare ones. Pins are held by pointer, which keeps their addresses valid
    // when the vector grows.
    bool free = std::any_of(m_inputs.begin(), m_inputs.end(), [](const auto& p) { return !p->IsConnected(); });
    if (!free) m_inputs.push_back(std::make_unique<AviMuxInputPin>(this, InputName(m_inputs.size() + 1)));
}

// ---- Seeking ----

HRESULT AviMuxFilter::GetDuration(LONGLONG* duration)
{
    if (!duration) return E_POINTER;
    *duration = 0;
    // The file lasts as long as its longest input; with nothing connected the duration stays 0.
    for (const auto& pin : m_inputs)
        if (pin->IsConnected()) *duration = std::max(*duration, UpstreamDuration(pin.get()));
    return S_OK;
}

// ---- The muxer ----

int AviMuxFilter::WriteBytes(const uint8_t* data, int size)
{
    if (!m_file) return AVERROR(EIO);
    HRESULT hr = m_file->Write(data, ULONG(size), nullptr);
    if (FAILED(hr)) {
        // libavformat only gets an AVERROR back, so the HRESULT is kept aside and callers prefer
        // it to the converted code. The first failure is kept, as later ones tend to be its
        // consequences.
        if (SUCCEEDED(m_writeError)) m_writeError = hr;
        return AVERROR(EIO);
    }
    return size;
}

int64_t AviMuxFilter::SeekBytes(int64_t offset, int whence)
{
    // AVSEEK_SIZE asks for the file's size instead of moving, which is answered as not supported.
    if (!m_file || (whence & AVSEEK_SIZE)) return AVERROR(ENOSYS);
    DWORD origin = whence == SEEK_CUR ? STREAM_SEEK_CUR : whence == SEEK_END ? STREAM_SEEK_END : STREAM_SEEK_SET;
    ULONGLONG position = 0;
    HRESULT hr = m_file->Seek(offset, origin, &position);
    if (FAILED(hr)) return AVERROR(EIO);
    return int64_t(position);
}

HRESULT AviMuxFilter::GetChunksWritten(REFGUID majortype, LONGLONG* count)
{
    // Reads the atomic counters without m_lock, so a caller does not wait for a write in progress.
    // On an unknown major type *count is left as it was.
    if (!count) return E_POINTER;
    if (majortype == MEDIATYPE_Video)
        *count = m_videoChunks.load();
    else if (majortype == MEDIATYPE_Audio)
        *count = m_audioChunks.load();
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT AviMuxFilter::OnActive()
{
    std::lock_guard lock(m_lock);
    HRESULT hr = StartMuxer();
    if (FAILED(hr)) FreeMuxer();  // nothing stays open: a failed Pause leaves the filter stopped
    return hr;
}

HRESULT AviMuxFilter::StartMuxer()
{
    // Clears what an earlier run may have left, then resets the counters and flags, so each start
    // begins a new file from position 0.
    FreeMuxer();
    SetPosition(0);
    m_videoChunks.store(0);
    m_audioChunks.store(0);
    m_writeError = S_OK;
    m_finished = m_failed = m_headerWritten = false;
    if (!m_output.Sink()) return VFW_E_NOT_CONNECTED;
    HRESULT hr = m_output.Sink()->GetStream(m_file.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", nullptr) < 0 || !format) return E_OUTOFMEMORY;
    m_format.reset(format);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return E_OUTOFMEMORY;
    m_format->pb = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &WriteCallback, &SeekCallback);
    // On success the I/O context owns the buffer; only when its allocation fails must the buffer
    // be freed here.
    if (!m_format->pb) {
        av_free(buffer);
        return E_OUTOFMEMORY;
    }
    m_format->pb->seekable = AVIO_SEEKABLE_NORMAL;
    // Marks pb as ours, so libavformat does not try to open or close it.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // AVI places chunks by their count, not their times: an encoder's delay on one stream
    // (MP3's padding, B-frames) must not shift the others, as a shift to non-negative
    // times would (a picture late by a whole frame period at low rates).
    m_format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

    for (const auto& pin : m_inputs) {
        // The spare input is normally unconnected and gets no stream, so a stream's index can
        // differ from its pin's index.
        if (!pin->IsConnected()) continue;
        Stream s;
        s.pin = pin.get();
        hr = DescribeAviStream(pin->CurrentType(), &s.format);
        if (FAILED(hr)) return hr;
        AVStream* st = avformat_new_stream(m_format.get(), nullptr);
        if (!st) return E_OUTOFMEMORY;
        hr = FillAviCodecParameters(s.format, st->codecpar);
        if (FAILED(hr)) return hr;
        st->time_base = s.format.TimeBase();
        if (s.format.kind == AVMEDIA_TYPE_VIDEO) {
            st->avg_frame_rate = s.format.frameRate;
            // The OpenDML video properties header, which keeps the display shape.
            st->sample_aspect_ratio = s.format.sampleAspect;
        }
        s.index = st->index;
        m_streams.push_back(std::move(s));
    }
    if (m_streams.empty()) return VFW_E_NOT_CONNECTED;

    AVDictionaryHandle options;
    av_dict_set(options.Address(), "flipped_raw_rgb", "1", 0);  // our RGB chunks hold DIB rows, bottom-up
    int err = avformat_write_header(m_format.get(), options.Address());
    if (err < 0) return FAILED(m_writeError) ? m_writeError : HresultFromAVError(err, E_FAIL);
    // avformat_write_header may replace the time base asked for above, so the final one is read
    // back here. Packets scaled with the requested one could carry wrong times.
    for (auto& s : m_streams) s.timeBase = m_format->streams[s.index]->time_base;
    // The header waits in the I/O buffer; chunks from now on go to the file as they are.
    m_format->pb->direct = 1;
    m_headerWritten = true;
    return S_OK;
}

void AviMuxFilter::OnInactive()
{
    std::lock_guard lock(m_lock);
    // Stopped before the end: what came is written with its index, so the file plays.
    if (m_headerWritten && !m_finished && !m_failed) Finish(true);
    FreeMuxer();
}

void AviMuxFilter::FreeMuxer()
{
    // Runs before every start, after a failed one, at stop and on destruction, so each step has to
    // work on members that are already empty. With no streams left, a late sample finds none in
    // StreamOf and is answered with Flushing.
    m_streams.clear();
    m_format.reset();
    m_file = nullptr;
    m_headerWritten = false;
}

AviMuxFilter::Stream* AviMuxFilter::StreamOf(AviMuxInputPin* pin)
{
    for (auto& s : m_streams)
        if (s.pin == pin) return &s;
    return nullptr;
}

// Fills the packet with the chunk's bytes, sharing the sample's buffer where its layout already
// fits and copying otherwise, then sets times in the stream's time base. On failure the packet may
// be partly filled; WriteSample's AVPacketPtr owns it.
HRESULT AviMuxFilter::FillPacket(Stream& s, const MediaSample& sample, AVPacket* packet)
{
    const AviStreamFormat& f = s.format;
    const AVFrame* frame = sample.Frame();
    // PCM from a compressor ("PCM" itself) comes as packets of the chunk's bytes already.
    if (f.payload == AviPayload::Packets || (f.payload == AviPayload::PcmFrames && !frame && sample.Packet())) {
        const AVPacket* in = sample.Packet();
        if (!in) return VFW_E_INVALIDMEDIATYPE;
        if (av_packet_ref(packet, in) < 0) return E_OUTOFMEMORY;
        // Both times and a valid time base are needed; otherwise the sample's start serves as pts
        // and dts alike.
        if (in->time_base.num > 0 && in->dts != AV_NOPTS_VALUE && in->pts != AV_NOPTS_VALUE) {
            // The encoder's own times keep the decode order (B-frames) right.
            packet->dts = av_rescale_q(in->dts, in->time_base, s.timeBase);
            packet->pts = av_rescale_q(in->pts, in->time_base, s.timeBase);
        } else {
            packet->pts = packet->dts = ReferenceTimeToTimeBase(sample.Start(), s.timeBase);
        }
    } else {
        if (!frame) return VFW_E_INVALIDMEDIATYPE;
        if (f.payload == AviPayload::PcmFrames) {
            if (frame->format != AV_SAMPLE_FMT_S16 || frame->ch_layout.nb_channels != f.channels || !frame->buf[0])
                return VFW_E_INVALIDMEDIATYPE;
            // The new reference keeps the samples alive while the packet waits in the queue,
            // without a copy. The size is 2 bytes per sample and channel: 1152 stereo samples make
            // 4608 bytes.
            packet->buf = av_buffer_ref(frame->buf[0]);
            if (!packet->buf) return E_OUTOFMEMORY;
            packet->data = frame->data[0];
            packet->size = frame->nb_samples * f.channels * 2;
        } else {
            if (frame->format != f.pixelFormat || frame->width != f.width || frame->height != f.height)
                return VFW_E_INVALIDMEDIATYPE;
            const uint8_t* bottom = nullptr;
            int size = 0;
            if (f.payload == AviPayload::DibRows && IsDibLayout(frame, f.dibStride, &bottom, &size)) {
                // Already the chunk's bytes: share the buffer.
                packet->buf = av_buffer_ref(frame->buf[0]);
                if (!packet->buf) return E_OUTOFMEMORY;
                packet->data = const_cast<uint8_t*>(bottom);
                packet->size = size;
            } else if (f.payload == AviPayload::DibRows) {
                // DIB rows run bottom-up and are padded to the stride. With 5 pixels of 24 bits, a
                // stride of 16 and a height of 4, the top row's 15 bytes go to offset 48 and one
                // zero byte follows.
                if (av_new_packet(packet, f.dibStride * f.height) < 0) return E_OUTOFMEMORY;
                int rowBytes = f.width * f.bitsPerPixel / 8;
                for (int y = 0; y < f.height; ++y) {
                    uint8_t* row = packet->data + size_t(f.height - 1 - y) * size_t(f.dibStride);
                    std::memcpy(row, frame->data[0] + ptrdiff_t(y) * frame->linesize[0], size_t(rowBytes));
                    std::memset(row + rowBytes, 0, size_t(f.dibStride - rowBytes));
                }
            } else {
                // Alignment 1 packs the planes with no padding between rows, whatever linesize the
                // frame has.
                int size = av_image_get_buffer_size(f.pixelFormat, f.width, f.height, 1);
                if (size <= 0 || av_new_packet(packet, size) < 0) return E_OUTOFMEMORY;
                av_image_copy_to_buffer(packet->data, size, frame->data, frame->linesize, f.pixelFormat, f.width,
                                        f.height, 1);
            }
        }
        packet->pts = packet->dts = ReferenceTimeToTimeBase(sample.Start(), s.timeBase);
        // Raw pictures and PCM decode on their own, so each such chunk is a key frame.
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    packet->duration = ReferenceTimeToTimeBase(sample.Stop() - sample.Start(), s.timeBase);
    // The frame's own sample count replaces the duration converted from stream time, which may
    // have been rounded.
    if (f.payload == AviPayload::PcmFrames && frame) packet->duration = frame->nb_samples;
    packet->stream_index = s.index;
    packet->time_base = s.timeBase;
    return S_OK;
}

HRESULT AviMuxFilter::WriteQueued(bool drain)
{
    for (;;) {
        Stream* next = nullptr;
        bool starved = false;
        REFERENCE_TIME latest = 0;
        bool any = false;
        for (auto& s : m_streams) {
            if (s.queue.empty()) {
                // An empty queue holds the others back only while its stream is open, since an
                // earlier packet may still arrive on it. An ended stream has nothing more to wait
                // for.
                starved = starved || !s.ended;
                continue;
            }
            latest = any ? std::max(latest, s.queue.back().order) : s.queue.back().order;
            any = true;
            // The strict comparison lets the stream with the lower index go first when two orders
            // are equal.
            if (!next || s.queue.front().order < next->queue.front().order) next = &s;
        }
        if (!next) return S_OK;
        // The limit is one second, 10,000,000 units. With one stream empty and another holding
        // orders 0, 400,000 and 10,400,000, the spread is 10,400,000, so order 0 is written. The
        // next spread is exactly 10,000,000, and the rest waits.
        if (starved && !drain && latest - next->queue.front().order <= kInterleaveLimit) return S_OK;
        Queued q = std::move(next->queue.front());
        next->queue.pop_front();
        int err = av_write_frame(m_format.get(), q.packet.get());
        if (err < 0) return FAILED(m_writeError) ? m_writeError : HresultFromAVError(err, E_FAIL);
        // Packets leave in decode order, so with B-frames a later packet can stop earlier: after a
        // stop of 1,200,000, one of 800,000 must not move the value back.
        next->written = std::max(next->written, q.stop);
        ++(next->format.kind == AVMEDIA_TYPE_VIDEO ? m_videoChunks : m_audioChunks);
        UpdatePosition();
    }
}

void AviMuxFilter::UpdatePosition()
{
    // The file holds every stream up to the earliest of the open streams' last times; once
    // all have ended, up to the last of them.
    REFERENCE_TIME open = -1, all = 0;
    for (const auto& s : m_streams) {
        all = std::max(all, s.written);
        // A stream that has ended but still has packets queued counts as open. With open streams
        // written to 20,000,000 and 15,000,000 the position is 15,000,000; once the second has
        // ended and drained, it becomes 20,000,000.
        if (!s.ended || !s.queue.empty()) open = open < 0 ? s.written : std::min(open, s.written);
    }
    SetPosition(open < 0 ? all : open);
}

HRESULT AviMuxFilter::Finish(bool writeTrailer)
{
    // Set first, so that further samples get EndOfStream and OnInactive does not write a second
    // trailer.
    m_finished = true;
    HRESULT hr = S_OK;
    if (writeTrailer) {
        hr = WriteQueued(true);
        int err = av_write_trailer(m_format.get());
        if (SUCCEEDED(hr) && err < 0) hr = FAILED(m_writeError) ? m_writeError : HresultFromAVError(err, E_FAIL);
        if (SUCCEEDED(hr) && m_format->pb) {
            // avio_flush returns nothing, so a failure of this last write shows only in
            // m_writeError.
            avio_flush(m_format->pb);
            if (FAILED(m_writeError)) hr = m_writeError;
        }
    }
    m_file = nullptr;  // the file closes once the writer lets go too
    return hr;
}

FlowResult AviMuxFilter::Fail(HRESULT hr)
{
    // Stays set until the next StartMuxer: every input then gets Error, and OnInactive skips the
    // trailer. Called with m_lock held.
    m_failed = true;
    SetLastError(hr);
    return FlowResult::Error;
}

FlowResult AviMuxFilter::WriteSample(AviMuxInputPin* pin, const MediaSample& sample)
{
    std::lock_guard lock(m_lock);
    if (m_failed) return FlowResult::Error;
    Stream* s = StreamOf(pin);
    // No stream or no header means the muxer is not running, for instance after a stop, so the
    // sample is refused without marking the filter as failed.
    if (!s || !m_headerWritten) return FlowResult::Flushing;
    if (s->ended || m_finished) return FlowResult::EndOfStream;
    AVPacketPtr packet = MakePacket();
    if (!packet) return Fail(E_OUTOFMEMORY);
    HRESULT hr = FillPacket(*s, sample, packet.get());
    if (FAILED(hr)) return Fail(hr);
    // Streams have different time bases, so their packets are compared in 100 ns units: dts 3 at
    // 1/25 becomes 1,200,000.
    REFERENCE_TIME order = av_rescale_q(packet->dts, s->timeBase, AVRational{1, int(UNITS)});
    s->queue.push_back({std::move(packet), order, sample.Stop()});
    hr = WriteQueued(false);
    return FAILED(hr) ? Fail(hr) : FlowResult::Ok;
}

FlowResult AviMuxFilter::EndOfInput(AviMuxInputPin* pin)
{
    bool complete = false;
    {
        std::lock_guard lock(m_lock);
        if (m_failed) return FlowResult::Error;
        Stream* s = StreamOf(pin);
        if (!s || !m_headerWritten) return FlowResult::Flushing;
        if (s->ended || m_finished) return FlowResult::EndOfStream;
        s->ended = true;
        // The ended stream may have nothing queued, in which case WriteQueued might write nothing
        // and so never update the position; this call stops the stream from holding it back.
        UpdatePosition();
        HRESULT hr = WriteQueued(false);
        if (FAILED(hr)) return Fail(hr);
        complete = std::all_of(m_streams.begin(), m_streams.end(), [](const Stream& x) { return x.ended; });
        if (complete) {
            hr = Finish(true);
            if (FAILED(hr)) return Fail(hr);
        }
    }
    // Notifies after the block has released m_lock, so the lock is not held during the call. Only
    // the input that ends last gets here with complete set, so a run reports completion once.
    if (complete)
        NotifyGraphEvent(this, EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    return FlowResult::Ok;
}

void AviMuxFilter::DropQueued(AviMuxInputPin* pin)
{
    std::lock_guard lock(m_lock);
    if (Stream* s = StreamOf(pin)) {
        // Only packets still waiting are dropped; those already written stay in the file, and the
        // stream's ended flag and position are kept.
        s->queue.clear();
    }
}
