/*
 * Takes packets through a decoder into a bounded queue, and the frames a stage makes from them
 * through an encoder to the output. Errors met while threads run go to TranscodeRun::Fail, which
 * aborts the registered queues; errors while opening are returned with a message instead.
 * CreateEncoder has to come before OpenEncoder, and both before Start, because the queue list and
 * the stream flags are read without a lock.
 */
#include "media/pipeline/stage.h"

#include <algorithm>

// ---- TranscodeRun ----

void TranscodeRun::Fail(HRESULT hr, std::string message)
{
    {
        std::lock_guard lock(m_lock);
        // Later failures are often consequences of the first: E_OUTOFMEMORY followed by E_FAIL
        // leaves E_OUTOFMEMORY.
        if (SUCCEEDED(m_result.hr)) {
            m_result.hr = hr;
            m_result.message = std::move(message);
        }
    }
    Stop();
}

void TranscodeRun::Stop()
{
    // The exchange lets one caller alone walk the queues, however many threads fail or notice a
    // cancel together.
    if (m_stopped.exchange(true)) return;
    for (FrameQueue* queue : m_queues) queue->Abort();
}

bool TranscodeRun::Stopping()
{
    // Cancel only sets a flag in the control; the queues are aborted when some thread next polls
    // here.
    if (!m_stopped.load() && m_control.IsCancelled()) Stop();
    return m_stopped.load();
}

void TranscodeRun::ReportProgress(int stream, double seconds)
{
    m_progress[stream].store(seconds);
    // With video at 12.0 s and audio at 9.5 s this reports 9.5. A stream that is present but has
    // not reported yet keeps the result at 0.
    double done = seconds;
    for (int i = 0; i < 2; ++i)
        if (m_present[i]) done = std::min(done, m_progress[i].load());
    m_control.SetProgress(done);
}

TranscodeResult TranscodeRun::Result()
{
    std::lock_guard lock(m_lock);
    TranscodeResult result = m_result;
    // A cancel replaces success only; a recorded failure keeps its own code and text.
    if (SUCCEEDED(result.hr) && m_control.IsCancelled()) {
        result.hr = E_ABORT;
        result.message = "The conversion was stopped.";
    }
    return result;
}

// ---- TranscodeStage ----

TranscodeStage::TranscodeStage(TranscodeRun& run, int stream, const char* kind, size_t queued)
    : m_run(run), m_decoded(queued), m_stream(stream), m_kind(kind)
{
}

void TranscodeStage::Shutdown()
{
    // Aborted here by name because m_queues holds only the further queues, and the run learns of
    // m_decoded only in OpenEncoder. The aborts precede Join so that no thread is left waiting on
    // a queue.
    m_decoded.Abort();
    for (FrameQueue* queue : m_queues) queue->Abort();
    Join();
}

HRESULT TranscodeStage::OpenDecoder(AVStream* source, std::string* message)
{
    const AVCodecParameters* par = source->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) {
        *message = "No decoder is available for the source's " + std::string(m_kind) + " (" +
                   avcodec_get_name(par->codec_id) + ").";
        return VFW_E_UNSUPPORTED_STREAM;
    }
    m_decoder.reset(avcodec_alloc_context3(decoder));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), par) < 0) return E_OUTOFMEMORY;
    // Zero lets FFmpeg choose the number of threads.
    m_decoder->thread_count = 0;
    m_decoder->pkt_timebase = source->time_base;
    int err = avcodec_open2(m_decoder.get(), decoder, nullptr);
    if (err < 0) {
        *message = "The source's " + std::string(m_kind) + " could not be decoded (" + AVErrorText(err) + ").";
        return VFW_E_UNSUPPORTED_STREAM;
    }
    return S_OK;
}

std::string TranscodeStage::Kind(const char* capitalised) const
{
    return std::string(capitalised) + " " + m_kind;
}

HRESULT TranscodeStage::CreateEncoder(const std::string& name, std::string* message)
{
    AVMediaType type = m_stream == 0 ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    // The type check refuses a name that exists but belongs to the other kind, such as an audio
    // encoder for stream 0.
    if (!codec || codec->type != type) {
        *message = Kind("The") + " encoder \"" + name + "\" is not available.";
        return VFW_E_NOT_FOUND;
    }
    m_encoder.reset(avcodec_alloc_context3(codec));
    return m_encoder ? S_OK : E_OUTOFMEMORY;
}

HRESULT TranscodeStage::OpenEncoder(const TranscodeOptions& options, TranscodeOutput* output, std::string* message)
{
    AVCodecContext* enc = m_encoder.get();
    enc->thread_count = 0;
    // Must be set before avcodec_open2, which is when the encoder produces its headers.
    if (output->NeedsGlobalHeader()) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionaryHandle dictionary = MakeDictionary(options);
    int err = avcodec_open2(enc, enc->codec, dictionary.Address());
    if (err < 0) {
        *message = Kind("The") + " encoder \"" + enc->codec->name + "\" does not accept the settings (" +
                   AVErrorText(err) + ").";
        return E_INVALIDARG;
    }
    m_output = output;
    m_outputStream = output->AddStream(enc);
    if (m_outputStream < 0) return E_OUTOFMEMORY;
    // Reached only when all else succeeded, so a stage that failed to open does not hold the
    // progress at 0.
    m_run.SetStreamPresent(m_stream);
    m_run.AddQueue(&m_decoded);
    return S_OK;
}

double TranscodeStage::FrameSeconds(const AVFrame* frame) const
{
    // An untimed frame also gives 0.0, so a caller that must tell the two apart checks pts first.
    // With a time base of 1/1000 and an origin of 0.5, pts 5500 gives 5.0.
    if (!m_source || frame->pts == AV_NOPTS_VALUE) return 0.0;
    return double(frame->pts) * av_q2d(m_source->time_base) - m_range.origin;
}

bool TranscodeStage::Decode(const AVPacket* packet, std::vector<AVFramePtr>* held)
{
    if (!m_decoder) return false;
    int err = avcodec_send_packet(m_decoder.get(), packet);
    if (err == AVERROR(ENOMEM)) {
        m_run.Fail(E_OUTOFMEMORY, "Out of memory while decoding the " + std::string(m_kind) + ".");
        return false;
    }
    // A damaged packet is skipped; the decoder recovers (at the next key frame for pictures).
    for (;;) {
        AVFramePtr frame = MakeFrame();
        if (!frame) {
            m_run.Fail(E_OUTOFMEMORY, "Out of memory while decoding the " + std::string(m_kind) + ".");
            return false;
        }
        err = avcodec_receive_frame(m_decoder.get(), frame.get());
        // Ends on any error code: the decoder wants another packet, is drained, or could not
        // decode.
        if (err < 0) break;
        // Stamped before the frame is held or queued, since FrameSeconds reads the pts set here.
        StampDecoded(frame.get());
        if (held)
            held->push_back(std::move(frame));
        else if (!Deliver(std::move(frame)))
            return false;
    }
    // An aborted queue is how a stage's own thread says that its range is done.
    return !m_decoded.IsAborted();
}

bool TranscodeStage::Deliver(AVFramePtr frame)
{
    return m_decoded.Push(std::move(frame));
}

void TranscodeStage::FlushDecoder()
{
    if (m_decoder) avcodec_flush_buffers(m_decoder.get());
    // Otherwise an untimed frame after the seek could be placed where decoding stood before it.
    m_lastPts = AV_NOPTS_VALUE;
}

void TranscodeStage::EndOfInput()
{
    // Closed rather than aborted, so frames already waiting are still encoded.
    m_decoded.Close();
}

void TranscodeStage::Start()
{
    for (auto& loop : Loops()) m_threads.emplace_back(std::move(loop));
}

void TranscodeStage::Join()
{
    // The check lets Shutdown call this again after the threads have been joined.
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
}

bool TranscodeStage::Encode(AVFramePtr frame)
{
    AVCodecContext* enc = m_encoder.get();
    bool draining = !frame;
    int err = avcodec_send_frame(enc, frame.get());
    frame.reset();  // the encoder holds what it needs
    // A second drain gets AVERROR_EOF, which is no failure: the loop below then finds nothing and
    // returns true.
    if (err < 0 && !(draining && err == AVERROR_EOF)) {
        if (!draining) m_run.Fail(E_FAIL, Kind("The") + " could not be encoded (" + AVErrorText(err) + ").");
        return false;
    }
    AVPacketPtr packet = MakePacket();
    if (!packet) {
        m_run.Fail(E_OUTOFMEMORY, "Out of memory while encoding the " + std::string(m_kind) + ".");
        return false;
    }
    for (;;) {
        err = avcodec_receive_packet(enc, packet.get());
        // EAGAIN means the encoder wants more frames, EOF that it is drained; either way all
        // packets ready now are written.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) {
            m_run.Fail(E_FAIL, Kind("The") + " could not be encoded (" + AVErrorText(err) + ").");
            return false;
        }
        // Packet times count in the encoder's time base: at 1/48000, pts 96000 lies at 2 s.
        HRESULT hr = m_output->Write(packet.get(), m_outputStream, enc->time_base);
        if (FAILED(hr)) {
            m_run.Fail(hr, Kind("The") + " could not be written to " + m_output->Path() + ".");
            return false;
        }
    }
}
