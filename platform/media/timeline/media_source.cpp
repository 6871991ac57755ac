/*
 * Reads a media file, decodes its first video and first audio stream and delivers the frames
 * through two pins, paced by the graph's clock when there is one. Open picks the streams and sets
 * the pin types; OnActive prepares decoders and packet queues, then starts a reading thread and a
 * decoding thread per connected pin. Packets go from ReadLoop through an output's queue to
 * DecodeLoop, whose frames pass Emit and WaitToDeliver on their way out. m_runLock and
 * m_runChanged carry run, pause and stop to waiting threads, and OnInactive joins the threads
 * before freeing what they use.
 */
#include "media/timeline/media_source.h"

#include <chrono>

#include "media/core/media_format.h"
#include "media/core/media_module.h"
#include "media/graph/graph_streaming.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

constexpr size_t kVideoPackets = 24;
constexpr size_t kAudioPackets = 64;
// Seeking only pays off well into the file; near its start reading through is as quick.
constexpr REFERENCE_TIME kSeekThreshold = 2 * UNITS;

AM_MEDIA_TYPE DecodedVideoType(const SourceStream* s)
{
    VIDEOINFOHEADER vih;
    if (s) {
        const VIDEOINFOHEADER* in = MediaTypeVideoInfo(s->mediaType);
        if (in) {
            vih.bmiHeader.biWidth = in->bmiHeader.biWidth;
            vih.bmiHeader.biHeight = in->bmiHeader.biHeight < 0 ? -in->bmiHeader.biHeight : in->bmiHeader.biHeight;
            vih.bmiHeader.biXPelsPerMeter = in->bmiHeader.biXPelsPerMeter;  // the pixel shape
            vih.bmiHeader.biYPelsPerMeter = in->bmiHeader.biYPelsPerMeter;
        }
        vih.AvgTimePerFrame = AvgTimePerFrameFromRate(s->frameRate);
    }
    vih.bmiHeader.biBitCount = 0;
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_DecodedVideo;
    mt.formattype = FORMAT_VideoInfo;
    SetMediaTypeFormat(mt, &vih, sizeof vih);
    return mt;
}

AM_MEDIA_TYPE DecodedAudioType(const SourceStream* s)
{
    WAVEFORMATEX wfx;
    if (const WAVEFORMATEX* in = s ? MediaTypeWaveFormat(s->mediaType) : nullptr) {
        wfx.nChannels = in->nChannels;
        wfx.nSamplesPerSec = in->nSamplesPerSec;
    }
    AM_MEDIA_TYPE mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_DecodedAudio;
    mt.formattype = FORMAT_WaveFormatEx;
    SetMediaTypeFormat(mt, &wfx, sizeof wfx);
    return mt;
}

}  // namespace

SourceOutputPin::SourceOutputPin(MediaSourceFilter* filter, std::u16string name, AM_MEDIA_TYPE type)
    : BaseOutputPin(filter, std::move(name)), m_type(std::move(type))
{
}

HRESULT SourceOutputPin::GetMediaType(int position, AM_MEDIA_TYPE* mt)
{
    if (position != 0) return S_FALSE;
    *mt = m_type;
    return S_OK;
}

// Both pins exist before a file is opened, with types built from no stream. Index 0 is video and 1
// is audio, here and in Open.
MediaSourceFilter::MediaSourceFilter() : BaseFilter(CLSID_MediaSource, u"Media Source")
{
    m_outputs[0].pin = std::make_unique<SourceOutputPin>(this, u"Video", DecodedVideoType(nullptr));
    m_outputs[1].pin = std::make_unique<SourceOutputPin>(this, u"Audio", DecodedAudioType(nullptr));
}

MediaSourceFilter::~MediaSourceFilter()
{
    OnInactive();
}

ComModule& MediaSourceFilter::Module()
{
    return MediaModule();
}

BasePin* MediaSourceFilter::PinAt(int index)
{
    if (index < 0 || index > 1) return nullptr;
    return m_outputs[index].pin.get();
}

HRESULT MediaSourceFilter::Open(const std::string& path)
{
    if (m_outputs[0].pin->IsConnected() || m_outputs[1].pin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
    m_reader.reset();
    m_path = path;
    m_outputs[0].stream = m_outputs[1].stream = nullptr;
    if (!path.empty()) {
        std::unique_ptr<SourceReader> reader;
        HRESULT hr = SourceReader::Open(path, &reader);
        if (FAILED(hr)) return hr;
        for (const SourceStream& s : reader->Streams()) {
            int kind = s.majortype == MEDIATYPE_Video ? 0 : 1;
            if (m_outputs[kind].stream) continue;  // the first of each kind
            const AVCodecParameters* par = reader->Format()->streams[s.index]->codecpar;
            // Only the chosen stream of each kind needs a decoder, so a second audio track in an
            // unknown codec does not keep the file from opening.
            if (!avcodec_find_decoder(par->codec_id)) return VFW_E_UNSUPPORTED_STREAM;
            m_outputs[kind].stream = &s;
            m_outputs[kind].timeBase = reader->Format()->streams[s.index]->time_base;
        }
        int64_t start = reader->Format()->start_time;
        // The file's own start time, from microseconds to 100 ns units: 1400000 becomes 14000000.
        // Emit subtracts it, so a file that starts at 1.4 s still delivers times from about 0.
        m_origin = start != AV_NOPTS_VALUE ? av_rescale(start, UNITS, AV_TIME_BASE) : 0;
        m_reader = std::move(reader);
        m_readFromStart = true;
    }
    m_outputs[0].pin->SetType(DecodedVideoType(m_outputs[0].stream));
    m_outputs[1].pin->SetType(DecodedAudioType(m_outputs[1].stream));
    return S_OK;
}

HRESULT MediaSourceFilter::OpenDecoder(Output& o)
{
    const AVStream* st = m_reader->Format()->streams[o.stream->index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return VFW_E_UNSUPPORTED_STREAM;
    o.decoder.reset(avcodec_alloc_context3(codec));
    if (!o.decoder || avcodec_parameters_to_context(o.decoder.get(), st->codecpar) < 0) return E_OUTOFMEMORY;
    o.decoder->thread_count = 0;
    o.decoder->pkt_timebase = st->time_base;
    int err = avcodec_open2(o.decoder.get(), codec, nullptr);
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : VFW_E_UNSUPPORTED_STREAM;
    return S_OK;
}

HRESULT MediaSourceFilter::OnActive()
{
    // Assigning to a std::thread that is still joinable ends the process, so any earlier run is
    // wound up first.
    OnInactive();
    GetSyncSource(m_clock.ReleaseAndGetAddressOf());
    {
        std::lock_guard lock(m_runLock);
        m_stopping = false;
    }
    bool reading = false;
    for (Output& o : m_outputs) {
        o.active = o.pin->IsConnected();
        o.firstTime.reset();
        o.nextTime = 0;
        o.decoder.reset();
        o.packets.reset();
        // A connected pin with no stream gets no decoder or queue, but still gets a thread below,
        // which sends its end of stream.
        if (!o.active || !o.stream) continue;
        HRESULT hr = OpenDecoder(o);
        if (FAILED(hr)) return hr;
        o.frameTime = AvgTimePerFrameFromRate(o.stream->frameRate);
        o.packets = std::make_unique<BoundedQueue<AVPacketPtr>>(o.stream->majortype == MEDIATYPE_Video ? kVideoPackets
                                                                                                       : kAudioPackets);
        reading = true;
    }
    if (m_reader) {
        AVFormatContext* ctx = m_reader->Format();
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            bool wanted = false;
            for (const Output& o : m_outputs) wanted = wanted || (o.active && o.stream && o.stream->index == int(i));
            // AVDISCARD_ALL makes the demuxer drop packets of streams that no connected pin needs.
            ctx->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        // Back to the start for a second run; ahead to the range for a late one.
        if (reading && (!m_readFromStart || m_startPosition > kSeekThreshold)) {
            // The seek works in file time, so the origin is added back. With ts as the upper limit
            // it lands at or before the start position, and Emit still delivers the earlier frames
            // with their own times. A first run from 1 s reads through, one from 90 s seeks, and a
            // second run seeks even for position 0.
            int64_t ts = av_rescale(m_origin + m_startPosition, AV_TIME_BASE, UNITS);
            // A late start that cannot seek reads through; a second run must get back.
            if (avformat_seek_file(ctx, -1, INT64_MIN, ts, ts, 0) < 0 && !m_readFromStart) return VFW_E_WRONG_STATE;
        }
        m_readFromStart = false;
    }
    for (Output& o : m_outputs)
        if (o.active) o.thread = std::thread([this, &o] { DecodeLoop(o); });
    if (reading) m_readThread = std::thread([this] { ReadLoop(); });
    return S_OK;
}

void MediaSourceFilter::OnInactive()
{
    {
        // Set under the lock so that a thread between testing the flag and going to sleep cannot
        // miss the wake-up.
        std::lock_guard lock(m_runLock);
        m_stopping = true;
    }
    m_runChanged.notify_all();
    for (Output& o : m_outputs)
        if (o.packets) o.packets->Abort();
    // The reader is joined first because it touches both queues, while a decoding thread uses only
    // its own. A queue is freed once its users have left.
    if (m_readThread.joinable()) m_readThread.join();
    for (Output& o : m_outputs) {
        if (o.thread.joinable()) o.thread.join();
        o.decoder.reset();
        o.packets.reset();
    }
    m_clock = nullptr;
}

void MediaSourceFilter::WakeThreads()
{
    {
        // The empty lock is needed: the state changes outside m_runLock, so a waiter may have just
        // seen the old one. Taking the lock waits until that thread is really asleep, and the
        // notification then reaches it.
        std::lock_guard lock(m_runLock);
    }
    m_runChanged.notify_all();
}

HRESULT MediaSourceFilter::Pause()
{
    HRESULT hr = BaseFilter::Pause();
    WakeThreads();
    return hr;
}

HRESULT MediaSourceFilter::Run(REFERENCE_TIME start)
{
    HRESULT hr = BaseFilter::Run(start);
    {
        std::lock_guard lock(m_runLock);
        m_runStart = start;
    }
    m_runChanged.notify_all();
    return hr;
}

void MediaSourceFilter::Fail(HRESULT hr)
{
    SetLastError(hr);
    NotifyGraphEvent(this, EC_ERRORABORT, hr, 0);
}

void MediaSourceFilter::ReadLoop()
{
    AVFormatContext* ctx = m_reader->Format();
    AVPacketPtr packet = MakePacket();
    SourceReadState state;
    for (;;) {
        // Damaged packets are passed over; only a read error of the file ends the run early.
        HRESULT read = ReadSourcePacket(ctx, packet.get(), &state);
        // A read error aborts the queues, so DecodeLoop leaves without flushing. The end of the
        // file closes them instead, so packets already queued are still decoded.
        if (read != S_OK) {
            if (FAILED(read)) {
                Fail(read);
                for (Output& o : m_outputs)
                    if (o.packets) o.packets->Abort();
                return;
            }
            break;
        }
        Output* target = nullptr;
        for (Output& o : m_outputs)
            if (o.packets && o.stream->index == packet->stream_index) target = &o;
        bool open = false;
        if (target) {
            AVPacketPtr queued = MakePacket();
            if (!queued) break;
            av_packet_move_ref(queued.get(), packet.get());
            target->packets->Push(std::move(queued));
        }
        av_packet_unref(packet.get());
        // Every output done (ended early, failed or stopping): nothing left to read for.
        for (Output& o : m_outputs) open = open || (o.packets && !o.packets->IsAborted());
        if (!open) return;
    }
    for (Output& o : m_outputs)
        if (o.packets) o.packets->Close();
}

// Holds the decoding thread until the graph runs and the sample is due; false means the run is
// stopping and nothing may be delivered. Without a clock, samples go out as soon as the graph
// runs.
bool MediaSourceFilter::WaitToDeliver(Output& o, REFERENCE_TIME time)
{
    std::unique_lock lock(m_runLock);
    m_runChanged.wait(lock, [&] { return m_stopping || State() == State_Running; });
    if (m_stopping) return false;
    if (!m_clock) return true;
    // An output is timed from its own first sample, which is due at m_runStart: after a first
    // sample at 5 s, one at 5.04 s is due 400000 units later.
    if (!o.firstTime) o.firstTime = time;
    REFERENCE_TIME due = m_runStart + (time - *o.firstTime);
    for (;;) {
        REFERENCE_TIME now = 0;
        m_clock->GetTime(&now);
        if (now >= due) return true;
        // Dividing by 10 turns 100 ns units into microseconds. The 10 ms cap makes the loop read
        // the clock again, since that clock need not keep pace with the system timer; 40 ms to go
        // is waited out in steps.
        auto wait = std::chrono::microseconds(std::min<REFERENCE_TIME>((due - now) / 10, 10000));
        m_runChanged.wait_for(lock, wait);
        if (m_stopping) return false;
        if (State() != State_Running) {
            m_runChanged.wait(lock, [&] { return m_stopping || State() == State_Running; });
            if (m_stopping) return false;
            due = m_runStart + (time - *o.firstTime);
        }
    }
}

// Gives a frame its times and sends it; false ends the output. A frame without a timestamp begins
// where the previous one ended. Audio length comes from the sample count: 1024 samples at 48000 Hz
// last 213333 units.
bool MediaSourceFilter::Emit(Output& o, const AVFrame* frame)
{
    int64_t ts = frame->best_effort_timestamp;
    REFERENCE_TIME start = ts != AV_NOPTS_VALUE ? TimeBaseToReferenceTime(ts, o.timeBase) - m_origin : o.nextTime;
    REFERENCE_TIME duration = 0;
    if (o.stream->majortype == MEDIATYPE_Audio) {
        duration = frame->sample_rate > 0 ? av_rescale(frame->nb_samples, UNITS, frame->sample_rate) : 0;
    } else {
        duration = frame->pkt_duration > 0 ? TimeBaseToReferenceTime(frame->pkt_duration, o.timeBase) : o.frameTime;
    }
    o.nextTime = start + duration;
    if (!WaitToDeliver(o, start)) return false;
    MediaSample sample = MediaSample::FromFrame(frame, start, start + duration);
    FlowResult result = o.pin->Deliver(sample);
    if (result == FlowResult::Ok) return true;
    if (result == FlowResult::Error) NotifyStreamingError(o.pin.get());
    return false;
}

void MediaSourceFilter::DecodeLoop(Output& o)
{
    // However the output ends, the reader stops feeding it.
    struct StopFeeding {
        Output& o;
        ~StopFeeding()
        {
            if (o.packets) o.packets->Abort();
        }
    } stopFeeding{o};
    if (!o.stream) {
        // Nothing of this kind in the file: the stream ends before it begins.
        if (WaitToDeliver(o, 0)) o.pin->DeliverEndOfStream();
        return;
    }
    AVCodecContext* c = o.decoder.get();
    AVFramePtr frame = MakeFrame();
    // Delivers the frames the decoder has ready. True means it wants more input or is fully
    // flushed; false means the output must end.
    auto drain = [&]() -> bool {
        for (;;) {
            int err = avcodec_receive_frame(c, frame.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
            if (err < 0) {
                if (err == AVERROR_INVALIDDATA) continue;  // a damaged picture: go on, as players do
                Fail(HresultFromAVError(err, VFW_E_INVALID_FILE_FORMAT));
                return false;
            }
            bool go = Emit(o, frame.get());
            av_frame_unref(frame.get());
            if (!go) return false;
        }
    };
    for (;;) {
        std::optional<AVPacketPtr> packet = o.packets->Pop();
        if (!packet) break;
        int err = avcodec_send_packet(c, packet->get());
        // The decoder takes no input until its finished frames are collected, so they are drained
        // and the same packet is offered again.
        if (err == AVERROR(EAGAIN)) {
            if (!drain()) return;
            err = avcodec_send_packet(c, packet->get());
        }
        packet->reset();
        if (err < 0 && err != AVERROR_INVALIDDATA && err != AVERROR(EAGAIN)) {
            Fail(HresultFromAVError(err, VFW_E_INVALID_FILE_FORMAT));
            return;
        }
        if (!drain()) return;
    }
    // Pop gives nothing after Abort as well as after Close; only after Close are the remaining
    // frames wanted.
    if (o.packets->IsAborted()) return;  // stopped, or the reader failed
    // A null packet starts the flush. Decoders may hold frames back for reordering or threading,
    // and without it the last ones would be lost.
    avcodec_send_packet(c, nullptr);
    if (!drain()) return;
    // nextTime is the end of the last frame, so with a clock that frame keeps its full duration
    // before the stream ends.
    if (WaitToDeliver(o, o.nextTime)) {
        FlowResult result = o.pin->DeliverEndOfStream();
        if (result == FlowResult::Error) NotifyStreamingError(o.pin.get());
    }
}
