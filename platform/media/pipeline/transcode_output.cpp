/*
 * Carries a libavformat muxer from format lookup to closed file, with two flags marking how far it
 * has got. Create only builds the context, the AddStream overloads fill in its streams, and Start
 * opens the file and writes the header that fixes them. Write accepts packets only between a
 * successful Start and Finish, and counts them per kind. Finish and Write share one lock, so the
 * trailer cannot cut into a packet being written. Close drops the context without a trailer, which
 * is how Discard and the destructor end an output.
 */
#include "media/pipeline/transcode_output.h"

#include <cstdio>

extern "C" {
#include <libavutil/opt.h>
}

AVDictionaryHandle MakeDictionary(const TranscodeOptions& options)
{
    // av_dict_set allocates the dictionary on the first entry, so empty options give a handle
    // holding null, which libavformat accepts as no options. A name that occurs twice keeps its
    // last value.
    AVDictionary* dictionary = nullptr;
    for (const auto& [name, value] : options) av_dict_set(&dictionary, name.c_str(), value.c_str(), 0);
    return AVDictionaryHandle(dictionary);
}

HRESULT TranscodeOutput::Create(const TranscodeDestination& destination, std::unique_ptr<TranscodeOutput>* out,
                                std::string* message)
{
    // Cleared first, so the caller holds null after every failure below.
    out->reset();
    const AVOutputFormat* format = av_guess_format(destination.format.c_str(), nullptr, nullptr);
    if (!format) {
        *message = "The output format \"" + destination.format + "\" is not available.";
        return VFW_E_NOT_FOUND;
    }
    std::unique_ptr<TranscodeOutput> output(new TranscodeOutput());
    output->m_destination = destination;
    AVFormatContext* context = nullptr;
    int err = avformat_alloc_output_context2(&context, format, nullptr, nullptr);
    // The handle takes the context before the error test, so no return path can leak it.
    output->m_context.reset(context);
    if (err < 0 || !output->m_context) {
        *message = "The output format \"" + destination.format + "\" could not be set up.";
        return HresultFromAVError(err, E_OUTOFMEMORY);
    }
    *out = std::move(output);
    return S_OK;
}

TranscodeOutput::~TranscodeOutput()
{
    Close();
}

bool TranscodeOutput::NeedsGlobalHeader() const
{
    // False as well when there is no context, as after Close.
    return m_context && (m_context->oformat->flags & AVFMT_GLOBALHEADER);
}

bool TranscodeOutput::KeepsTimes() const
{
    return m_context && !(m_context->oformat->flags & AVFMT_NOTIMESTAMPS);
}

int TranscodeOutput::AddStream(const AVCodecContext* encoder)
{
    AVStream* stream = avformat_new_stream(m_context.get(), nullptr);
    if (!stream) return -1;
    // A failure here or later leaves the new stream in the context, since libavformat offers no
    // call to take back a single stream.
    if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return -1;
    // Only a hint: the muxer may put its own time base here when the header is written, which is
    // why Write reads it again for each packet.
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
        stream->avg_frame_rate = encoder->framerate;
        stream->r_frame_rate = encoder->framerate;
    }
    // The decoder buffer size and rates the encoder worked to: system-stream muxers size their
    // buffers and rates from them.
    for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
        const AVPacketSideData& side = encoder->coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(stream, side.type, side.size);
        // A failed allocation just leaves that side data out; the stream is still added.
        if (copy) memcpy(copy, side.data, side.size);
    }
    return stream->index;
}

AVStream* TranscodeOutput::AddStream(const AVCodecParameters* parameters, AVRational timeBase)
{
    AVStream* stream = avformat_new_stream(m_context.get(), nullptr);
    if (!stream) return nullptr;
    if (avcodec_parameters_copy(stream->codecpar, parameters) < 0) return nullptr;
    // A tag from the source container may be unknown to this muxer or refused by it, and zero lets
    // it pick one.
    stream->codecpar->codec_tag = 0;  // the container chooses its own
    stream->time_base = timeBase;
    return stream;
}

AVStream* TranscodeOutput::Stream(int index) const
{
    if (!m_context || index < 0 || index >= int(m_context->nb_streams)) return nullptr;
    return m_context->streams[index];
}

HRESULT TranscodeOutput::Start(std::string* message)
{
    if (!(m_context->oformat->flags & AVFMT_NOFILE)) {
        // A plain local file: no protocol prefix of the path is ever interpreted.
        std::string url = "file:" + m_destination.path;
        AVDictionaryHandle ioOptions;
        av_dict_set(ioOptions.Address(), "protocol_whitelist", "file", 0);
        int err = avio_open2(&m_context->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, ioOptions.Address());
        if (err < 0) {
            *message = "The output file " + m_destination.path + " could not be created (" + AVErrorText(err) + ").";
            return HresultFromAVError(err, E_FAIL);
        }
    }
    // The handle frees whatever the muxer leaves behind, as avformat_write_header hands back the
    // entries it did not use.
    AVDictionaryHandle options = MakeDictionary(m_destination.options);
    int err = avformat_write_header(m_context.get(), options.Address());
    if (err < 0) {
        *message = "The output file " + m_destination.path + " could not be started (" + AVErrorText(err) + ").";
        return HresultFromAVError(err, E_FAIL);
    }
    // Set only after success: without a header Write refuses packets and Finish skips the trailer.
    m_headerWritten = true;
    return S_OK;
}

HRESULT TranscodeOutput::Write(AVPacket* packet, int streamIndex, AVRational timeBase)
{
    std::lock_guard lock(m_writeLock);
    AVStream* stream = Stream(streamIndex);
    // The packet is released on refusal too, so the caller never has to clean up after Write.
    if (!stream || !m_headerWritten || m_finished) {
        av_packet_unref(packet);
        return E_UNEXPECTED;
    }
    packet->stream_index = streamIndex;
    // Example: time 3 in a base of 1/25 becomes 10800 in a stream base of 1/90000.
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    AVMediaType kind = stream->codecpar->codec_type;
    int err = av_interleaved_write_frame(m_context.get(), packet);  // takes the packet's reference
    if (err < 0) return HresultFromAVError(err, E_FAIL);
    if (kind == AVMEDIA_TYPE_VIDEO) ++m_videoPackets;
    if (kind == AVMEDIA_TYPE_AUDIO) ++m_audioPackets;
    return S_OK;
}

HRESULT TranscodeOutput::Finish(std::string* message)
{
    std::lock_guard lock(m_writeLock);
    if (m_finished || !m_context) return S_OK;
    // Set before the trailer is tried, so a second call returns S_OK without writing again, even
    // after a failure.
    m_finished = true;
    HRESULT hr = S_OK;
    if (m_headerWritten) {
        int err = av_write_trailer(m_context.get());
        if (err < 0) {
            *message = "The output file " + m_destination.path + " could not be completed (" + AVErrorText(err) + ").";
            hr = HresultFromAVError(err, E_FAIL);
        }
    }
    // Closed even when the trailer failed; the first error and its message are the ones kept.
    if (m_context->pb && !(m_context->oformat->flags & AVFMT_NOFILE)) {
        int err = avio_closep(&m_context->pb);  // here, not by the handle: its error counts
        if (err < 0 && SUCCEEDED(hr)) {
            *message = "The output file " + m_destination.path + " could not be written (" + AVErrorText(err) + ").";
            hr = HresultFromAVError(err, E_FAIL);
        }
    }
    return hr;
}

void TranscodeOutput::Discard()
{
    // Read before Close drops the context. If Start never opened the file, whatever already lies
    // at that path is left alone.
    bool opened = m_context && m_context->pb;
    Close();
    if (opened) std::remove(m_destination.path.c_str());
}

void TranscodeOutput::Close()
{
    m_context.reset();
}
