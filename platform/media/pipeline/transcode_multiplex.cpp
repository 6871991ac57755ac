// RunMultiplex: elementary-stream files joined into one system or program stream, packets in
// time order. Raw MPEG-1/2 video carries no timestamps; they come from its picture headers,
// read in a first pass that also measures the stream's rates.
//
// A system-stream packet's time belongs to the picture whose picture start code it holds
// first, and readers count that way; the muxer stamps the first of our packets that begins in
// it. So each MPEG video packet handed to the muxer begins at its picture start code: the
// sequence and group headers before a key picture go at the end of the packet before it. Else
// a system packet that begins inside those headers carries the next picture's time, readers
// give it to the key picture, and that key picture repeats the time of the one before.
#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>

#include "media/pipeline/transcode_output.h"
#include "media/pipeline/transcode_rules.h"

namespace {

using InputPtr = AVFormatInputPtr;

// Opens a local file with the demuxer `format` (empty: guessed).
HRESULT OpenInput(const MultiplexInput& input, InputPtr* out)
{
    const AVInputFormat* format = nullptr;
    if (!input.format.empty()) {
        format = av_find_input_format(input.format.c_str());
        if (!format) return VFW_E_NOT_FOUND;
    }
    std::string url = "file:" + input.path;
    AVDictionaryHandle options;
    av_dict_set(options.Address(), "protocol_whitelist", "file", 0);
    AVFormatContext* ctx = nullptr;
    int err = avformat_open_input(&ctx, url.c_str(), format, options.Address());
    if (err < 0) return HresultFromAVError(err, VFW_E_INVALID_FILE_FORMAT);
    InputPtr owned(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
    *out = std::move(owned);
    return S_OK;
}

int FirstMediaStream(const AVFormatContext* ctx)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVMediaType type = ctx->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) return int(i);
    }
    return -1;
}

bool IsMpegVideo(const AVCodecParameters* par)
{
    return par->codec_id == AV_CODEC_ID_MPEG1VIDEO || par->codec_id == AV_CODEC_ID_MPEG2VIDEO;
}

struct Input {
    InputPtr format;
    int stream = -1;
    int outputStream = -1;
    AVRational timeBase{1, 90000};  // of the packets as written
    bool mpegVideo = false;
    std::vector<MpegPictureTimes> times;  // MPEG video: per picture, in frame periods
    size_t picture = 0;
    int64_t nextDts = AV_NOPTS_VALUE;  // other streams: for packets without times
    AVPacketPtr pending;               // the next packet to write, or null at the end
    AVPacketPtr following;             // MPEG video: the packet after it, its headers taken off
};

// First pass over an MPEG video file: picture timing, average and one-second peak rate.
struct VideoScan {
    std::vector<MpegPictureTimes> times;
    int64_t averageRate = 0;
    int64_t peakRate = 0;
};

HRESULT ScanMpegVideo(const MultiplexInput& file, AVRational frameRate, VideoScan* scan)
{
    InputPtr input;
    HRESULT hr = OpenInput(file, &input);
    if (FAILED(hr)) return hr;
    int index = FirstMediaStream(input.get());
    std::vector<MpegPictureInfo> pictures;
    std::vector<int> sizes;
    AVPacketPtr packet = MakePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            pictures.push_back(ParseMpegPicture(packet->data, size_t(packet->size)));
            sizes.push_back(packet->size);
        }
        av_packet_unref(packet.get());
    }
    scan->times = MpegPictureTiming(pictures);
    // Rates over windows of one second of pictures.
    int perSecond = std::max(1, int(av_q2d(frameRate) + 0.5));
    int64_t total = 0, window = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        total += sizes[i];
        window += sizes[i];
        if (i >= size_t(perSecond)) window -= sizes[i - perSecond];
        if (i + 1 >= size_t(perSecond)) scan->peakRate = std::max(scan->peakRate, window * 8);
    }
    if (sizes.size() < size_t(perSecond)) scan->peakRate = total * 8;  // all of it within one second
    if (!sizes.empty()) scan->averageRate = int64_t(double(total) * 8 * av_q2d(frameRate) / double(sizes.size()));
    return S_OK;
}

// The input's next packet of its stream; null at the end.
AVPacketPtr ReadPacket(Input& in)
{
    AVPacketPtr packet = MakePacket();
    for (;;) {
        int err = av_read_frame(in.format.get(), packet.get());
        if (err < 0) return nullptr;
        if (packet->stream_index == in.stream) return packet;
        av_packet_unref(packet.get());
    }
}

// Where the picture start code lies in one picture's data (0 when it leads or is missing).
int PictureStart(const AVPacket* packet)
{
    for (int i = 0; i + 3 < packet->size; ++i)
        if (packet->data[i] == 0 && packet->data[i + 1] == 0 && packet->data[i + 2] == 1 && packet->data[i + 3] == 0)
            return i;
    return 0;
}

// Moves the headers in front of `next`'s picture start code to the end of `packet`.
bool MoveHeadersBack(AVPacket* packet, AVPacket* next)
{
    int lead = PictureStart(next);
    if (lead == 0) return true;
    int size = packet->size;
    if (av_grow_packet(packet, lead) < 0) return false;
    memcpy(packet->data + size, next->data, size_t(lead));
    next->data += lead;  // still inside its buffer; the padding after it stays
    next->size -= lead;
    return true;
}

// Reads the input's next packet of its stream into `pending` with its times set; null at the end.
void Advance(Input& in)
{
    if (in.mpegVideo) {
        in.pending = in.picture == 0 ? ReadPacket(in) : std::move(in.following);
        if (!in.pending) return;
        in.following = ReadPacket(in);
        if (in.following && !MoveHeadersBack(in.pending.get(), in.following.get())) {
            in.pending.reset();  // out of memory: ends the stream here
            return;
        }
    } else {
        in.pending = ReadPacket(in);
        if (!in.pending) return;
    }
    AVPacket* p = in.pending.get();
    if (in.mpegVideo) {
        if (in.picture < in.times.size()) {
            p->pts = in.times[in.picture].pts;
            p->dts = in.times[in.picture].dts;
        } else {
            p->pts = p->dts = int64_t(in.picture);
        }
        p->duration = 1;
        ++in.picture;
        return;
    }
    AVRational streamBase = in.format->streams[in.stream]->time_base;
    av_packet_rescale_ts(p, streamBase, in.timeBase);
    if (p->dts == AV_NOPTS_VALUE) p->dts = p->pts != AV_NOPTS_VALUE ? p->pts : in.nextDts;
    if (p->dts == AV_NOPTS_VALUE) p->dts = 0;
    if (p->pts == AV_NOPTS_VALUE) p->pts = p->dts;
    in.nextDts = p->dts + std::max<int64_t>(p->duration, 1);
}

double Seconds(const Input& in)
{
    return double(in.pending->dts) * av_q2d(in.timeBase);
}

}  // namespace

TranscodeResult RunMultiplex(const MultiplexJob& job, TranscodeControl& control)
{
    const char kUnreadable[] = "An elementary stream file cannot be read for multiplexing.";
    if (job.inputs.empty()) return {E_INVALIDARG, "There is nothing to multiplex."};
    std::unique_ptr<TranscodeOutput> output;
    std::string message;
    HRESULT hr = TranscodeOutput::Create(job.output, &output, &message);
    if (FAILED(hr)) return {hr, message};

    std::deque<Input> inputs;
    for (const MultiplexInput& file : job.inputs) {
        Input in;
        if (FAILED(hr = OpenInput(file, &in.format))) return {hr, kUnreadable};
        in.stream = FirstMediaStream(in.format.get());
        if (in.stream < 0) return {VFW_E_UNKNOWN_FILE_TYPE, kUnreadable};
        AVStream* stream = in.format->streams[in.stream];
        AVCodecParameters* par = stream->codecpar;
        in.mpegVideo = IsMpegVideo(par);
        in.timeBase = stream->time_base;
        VideoScan scan;
        if (in.mpegVideo) {
            AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0) return {VFW_E_INVALID_FILE_FORMAT, kUnreadable};
            if (FAILED(hr = ScanMpegVideo(file, rate, &scan))) return {hr, kUnreadable};
            in.times = std::move(scan.times);
            in.timeBase = av_inv_q(rate);
        }
        AVStream* out = output->AddStream(par, in.timeBase);
        if (!out) return {E_OUTOFMEMORY, "Out of memory while multiplexing."};
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            out->avg_frame_rate = out->r_frame_rate = av_inv_q(in.timeBase);
            int64_t average = job.videoBitRate > 0 ? job.videoBitRate : scan.averageRate;
            int64_t peak = job.videoMaxRate > 0 ? job.videoMaxRate : std::max(scan.peakRate, average);
            if (average > 0) out->codecpar->bit_rate = average;
            size_t size = 0;
            AVCPBProperties* props = av_cpb_properties_alloc(&size);
            if (props) {
                props->buffer_size = job.videoBufferSize;
                props->max_bitrate = peak;
                props->avg_bitrate = average;
                if (av_stream_add_side_data(out, AV_PKT_DATA_CPB_PROPERTIES, reinterpret_cast<uint8_t*>(props), size) <
                    0)
                    av_free(props);
            }
        }
        in.outputStream = out->index;
        inputs.push_back(std::move(in));
    }
    if (FAILED(hr = output->Start(&message))) {
        output->Discard();
        return {hr, message};
    }

    for (Input& in : inputs) Advance(in);
    TranscodeResult result;
    for (;;) {
        if (control.IsCancelled()) {
            result = {E_ABORT, "The conversion was stopped."};
            break;
        }
        Input* earliest = nullptr;
        for (Input& in : inputs)
            if (in.pending && (!earliest || Seconds(in) < Seconds(*earliest))) earliest = &in;
        if (!earliest) break;
        double seconds = Seconds(*earliest);
        hr = output->Write(earliest->pending.get(), earliest->outputStream, earliest->timeBase);
        if (FAILED(hr)) {
            result = {hr, "The multiplexed file " + job.output.path + " could not be written."};
            break;
        }
        control.SetProgress(std::max(0.0, seconds));
        Advance(*earliest);
    }
    hr = output->Finish(&message);
    if (FAILED(hr) && SUCCEEDED(result.hr)) result = {hr, message};
    return result;
}
