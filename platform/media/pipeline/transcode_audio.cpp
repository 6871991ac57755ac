// The audio stage: decoding (reading thread); resampling, cutting to the range, frame assembly
// and encoding (audio thread).
#include <algorithm>
#include <cmath>

#include "media/pipeline/transcode_rules.h"
#include "media/pipeline/transcode_stages.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// A source's audio that drifts from its timestamps by more than this is re-aligned to them
// (silence fills a gap, an overlap is dropped); smaller differences are the container's rounding.
constexpr double kResyncSeconds = 0.04;

int SupportedRate(const AVCodec* codec, int wanted)
{
    if (!codec->supported_samplerates) return wanted;
    int best = 0;
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == wanted) return wanted;
        if (!best || std::abs(*r - wanted) < std::abs(best - wanted)) best = *r;
    }
    return best ? best : wanted;
}

bool SupportsChannels(const AVCodec* codec, int channels)
{
    if (!codec->ch_layouts) return true;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
        if (l->nb_channels == channels) return true;
    return false;
}

}  // namespace

HRESULT AudioStage::Open(AVStream* source, const TranscodeAudioSettings& settings, const TranscodeRange& range,
                         TranscodeOutput* output, std::string* message)
{
    m_source = source;
    m_output = output;
    m_range = range;
    int rate = settings.sampleRate, channels = settings.channels;
    if (source) {
        HRESULT hr = OpenDecoder(source, message);
        if (FAILED(hr)) return hr;
        if (rate <= 0) rate = source->codecpar->sample_rate;
        if (channels <= 0) channels = source->codecpar->ch_layout.nb_channels;
    }
    if (rate <= 0) rate = 44100;
    if (channels <= 0) channels = 2;

    HRESULT hr = CreateEncoder(settings.encoder, message);
    if (FAILED(hr)) return hr;
    AVCodecContext* enc = m_encoder.get();
    const AVCodec* codec = enc->codec;
    rate = SupportedRate(codec, rate);
    if (!SupportsChannels(codec, channels)) channels = SupportsChannels(codec, 2) ? 2 : 1;
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (settings.bitRate > 0) enc->bit_rate = settings.bitRate;
    enc->time_base = AVRational{1, rate};
    hr = OpenEncoder(settings.options, output, message);
    if (FAILED(hr)) return hr;
    m_resampler.SetOutput(rate, enc->ch_layout, enc->sample_fmt);
    hr = m_fifo.Open(enc->sample_fmt, enc->ch_layout, rate, enc->frame_size > 0 ? enc->frame_size : 1024);
    if (FAILED(hr)) return hr;

    AVRational sampleRate{rate, 1};
    m_firstSample = GridIndexAtOrAfter(range.start, sampleRate);
    if (std::isfinite(range.end)) m_endSample = std::max(m_firstSample, GridIndexAtOrAfter(range.end, sampleRate));
    // An encoder that primes (its first packet starts before its first sample) would put the
    // range's start before zero, and the muxer would then move every stream later, pictures
    // behind what they show. So the priming takes the place of the range's first samples
    // instead: the first packet starts at zero and each sample keeps its time.
    int64_t lead = std::max(0, enc->initial_padding);
    if (m_endSample - m_firstSample <= lead) lead = 0;  // too short to give that up
    m_written = m_firstSample + lead;
    m_encoded = lead;
    return S_OK;
}

void AudioStage::StampDecoded(AVFrame* frame)
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE && m_lastPts != AV_NOPTS_VALUE) pts = m_lastPts;  // placed after the previous
    frame->pts = pts;
    if (pts != AV_NOPTS_VALUE && frame->sample_rate > 0)
        m_lastPts = pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, m_source->time_base);
}

std::vector<std::function<void()>> AudioStage::Loops()
{
    return {[this] { Loop(); }};
}

void AudioStage::Loop()
{
    bool ok = true;
    while (ok && m_written < m_endSample) {
        std::optional<AVFramePtr> frame = m_decoded.Pop();
        if (!frame) break;
        ok = Resample(frame->get());
        if (m_run.Stopping()) ok = false;
    }
    m_decoded.Abort();  // the range is done, or the job stops
    if (ok && !m_run.Stopping()) {
        // What the resampler still holds. The sound ends where the source's does, short of
        // the range's end when the source ends first; silence fills the range only where the
        // source has no sound to give (none at all, or none that decoded).
        bool heard = m_resampler.Active() && m_next >= 0;
        if (heard) ok = Resample(nullptr);
        if (ok && !heard && m_endSample != std::numeric_limits<int64_t>::max() && m_written < m_endSample)
            ok = Silence(m_endSample - m_written);
    }
    if (!m_run.Stopping()) EncodeFull(true);
    // Drain the encoder whatever happened, so the file stays whole.
    Encode(nullptr);
}

// Converts `frame` (null: the resampler's remainder) and places its samples at their position.
bool AudioStage::Resample(const AVFrame* frame)
{
    const AVCodecContext* enc = m_encoder.get();
    if (frame) {
        if (m_resampler.Differs(frame)) {
            // What the previous input left in the resampler still counts.
            if (m_resampler.Active() && m_next >= 0 && !Resample(nullptr)) return false;
            if (FAILED(m_resampler.Prepare(frame))) {
                m_run.Fail(E_FAIL, "The audio could not be converted to the output's sound format.");
                return false;
            }
            m_next = -1;
        }
        if (frame->pts != AV_NOPTS_VALUE) {
            int64_t position = std::llround(FrameSeconds(frame) * enc->sample_rate);
            if (m_next < 0 || std::llabs(position - m_next) > std::llround(kResyncSeconds * enc->sample_rate)) {
                m_next = position;
            }
        } else if (m_next < 0) {
            m_next = m_written;
        }
    }
    if (!m_resampler.Active()) return true;
    AVFramePtr converted;
    HRESULT hr = m_resampler.Convert(frame, &converted);
    if (FAILED(hr)) {
        m_run.Fail(hr, hr == E_OUTOFMEMORY ? "Out of memory while converting the audio."
                                           : "The audio could not be converted to the output's sound format.");
        return false;
    }
    if (!converted) return true;
    bool ok = Place(converted.get(), m_next);
    m_next += converted->nb_samples;
    return ok;
}

// Puts the samples of `converted` that belong at output sample `position` into the FIFO, cut
// to the range: what lies before the samples written so far is dropped, a gap becomes silence.
bool AudioStage::Place(const AVFrame* converted, int64_t position)
{
    int count = converted->nb_samples;
    if (position > m_written) {
        int64_t gap = std::min(position, m_endSample) - m_written;
        if (gap > 0 && !Silence(gap)) return false;
    }
    int64_t skip = std::max<int64_t>(0, m_written - position);
    if (skip >= count || m_written >= m_endSample) return true;
    int64_t take = std::min<int64_t>(count - skip, m_endSample - m_written);
    if (FAILED(m_fifo.Write(converted->extended_data, int(take), int(skip)))) {
        m_run.Fail(E_OUTOFMEMORY, "Out of memory while converting the audio.");
        return false;
    }
    m_written += take;
    return EncodeFull(false);
}

bool AudioStage::Silence(int64_t count)
{
    const int chunk = 4096;  // encoded as it goes: a long gap holds no more than this
    while (count > 0 && m_written < m_endSample) {
        int n = int(std::min<int64_t>({count, chunk, m_endSample - m_written}));
        if (FAILED(m_fifo.WriteSilence(n))) {
            m_run.Fail(E_OUTOFMEMORY, "Out of memory while converting the audio.");
            return false;
        }
        m_written += n;
        count -= n;
        if (!EncodeFull(false)) return false;
    }
    return true;
}

// Encodes every whole frame the FIFO holds; with `final`, also the rest, padded with silence
// to a whole frame unless the encoder takes a short last frame.
bool AudioStage::EncodeFull(bool final)
{
    const AVCodecContext* enc = m_encoder.get();
    bool shortAllowed = enc->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        AVFramePtr frame;
        int taken = 0;
        if (FAILED(m_fifo.Read(final, shortAllowed, &frame, &taken))) {
            m_run.Fail(E_OUTOFMEMORY, "Out of memory while encoding the audio.");
            return false;
        }
        if (!frame) return true;
        frame->pts = m_encoded;
        m_encoded += frame->nb_samples;
        if (!Encode(std::move(frame))) return false;
        m_run.ReportProgress(1, double(std::min(m_encoded, m_written - m_firstSample)) / enc->sample_rate);
        if (m_run.Stopping()) return false;
    }
}
