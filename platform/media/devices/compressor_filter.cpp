/*
 * Runs a libavcodec encoder as a transform filter: decoded frames enter Transform, pass through
 * the open encoder, and leave as packets on the output pin. OpenEncoder builds the video or audio
 * encoder from the current settings when streaming starts or restarts, StopStreaming closes it,
 * and EndOfInput drains it before passing the end on. While types are being agreed,
 * ProbeVideoEncoder opens the encoder on trial and remembers the result, which both the input
 * check and the output type draw on. Settings change through SetSettings, which also empties that
 * memory.
 */
#include "media/devices/compressor_filter.h"

#include <cstring>

#include "com/bstr.h"
#include "media/core/media_format.h"
#include "media/core/media_module.h"
#include "media/devices/compressor_settings.h"

namespace {

const CLSID& FilterClassOf(const CompressorDescriptor& d)
{
    if (d.kind == CompressorKind::Audio) return CLSID_ACMWrapper;
    return d.softwareFilter ? CLSID_DVVideoEnc : CLSID_AVICo;
}

// GetState/SetState block: "MVCS", the number of values, the values (little-endian int32).
constexpr uint32_t kStateMagic = 0x5343564D;

}  // namespace

// The filter keeps the address of the descriptor and copies nothing from the entry, so the
// argument must outlive it; pass an entry of the static table, not a local copy.
HRESULT CreateCompressorFilter(const CompressorDescriptor& descriptor, IBaseFilter** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsCompressorAvailable(descriptor)) return VFW_E_NOT_FOUND;
    return ComObject<CompressorFilter>::CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(out),
                                                       &descriptor);
}

CompressorFilter::CompressorFilter(const CompressorDescriptor* descriptor)
    : TransformFilter(FilterClassOf(*descriptor), Utf8ToUtf16(descriptor->friendlyName),
                      {.input = u"XForm In", .output = u"XForm Out"}),
      m_descriptor(descriptor)
{
}

ComModule& CompressorFilter::Module()
{
    return MediaModule();
}

HRESULT CompressorFilter::FinalConstruct()
{
    // Reads the stored values before the filter is handed out. m_settings runs parallel to the
    // descriptor's settings: value i belongs to setting i, and VideoOutputType indexes both with
    // the same i.
    m_settings = LoadCompressorSettings(*m_descriptor);
    return S_OK;
}

void* CompressorFilter::GetInterface(REFIID riid)
{
    // The base class answers first. The two dialog interfaces are then given out only when the
    // table entry names them, so a host learns from QueryInterface which kind of dialog this
    // compressor has.
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_ICompressorConfig) return static_cast<ICompressorConfig*>(this);
    if (riid == IID_ISpecifyPropertyPages && m_descriptor->dialogs == CompressorDialogs::PropertyPages)
        return static_cast<ISpecifyPropertyPages*>(this);
    if (riid == IID_IAMVfwCompressDialogs && m_descriptor->dialogs == CompressorDialogs::VfwDialogs)
        return static_cast<IAMVfwCompressDialogs*>(this);
    return nullptr;
}

// ---- Settings ----

HRESULT CompressorFilter::GetSettings(std::vector<int32_t>* values)
{
    if (!values) return E_POINTER;
    *values = m_settings;
    return S_OK;
}

HRESULT CompressorFilter::SetSettings(const std::vector<int32_t>& values, BOOL persist)
{
    // Everything that can fail comes before the members change: if validation or saving fails, the
    // old settings and their probes stay in force together.
    if (!ValidCompressorSettings(*m_descriptor, values)) return E_INVALIDARG;
    if (persist) {
        HRESULT hr = SaveCompressorSettings(*m_descriptor, values);
        if (FAILED(hr)) return hr;
    }
    m_settings = values;
    // Probes were made with the old settings, which are not part of their key, so they must go.
    // This also ends the life of every pointer ProbeVideoEncoder has returned.
    m_probes.clear();
    return S_OK;
}

HRESULT CompressorFilter::GetPages(CAUUID* pages)
{
    if (!pages) return E_POINTER;
    pages->pElems = {CLSID_CompressorAboutPage};
    if (!m_descriptor->settings.empty()) pages->pElems.push_back(CLSID_CompressorConfigPage);
    pages->cElems = static_cast<ULONG>(pages->pElems.size());
    return S_OK;
}

HRESULT CompressorFilter::ShowFrame(HWND owner, const CLSID& page)
{
    // The page receives the filter itself and asks it for ICompressorConfig, so edits reach this
    // instance. The cast picks one of the several IUnknown bases the class inherits.
    IUnknown* objects[] = {static_cast<IBaseFilter*>(this)};
    return OleCreatePropertyFrame(owner, 0, 0, FilterName().c_str(), 1, objects, 1, &page, LOCALE_USER_DEFAULT, 0,
                                  nullptr);
}

HRESULT CompressorFilter::ShowDialog(int dialog, HWND hwnd)
{
    bool hasConfig = !m_descriptor->settings.empty();
    switch (dialog) {
        case VfwCompressDialog_QueryConfig:
            // Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED
            // would be true without a configuration page as well.
            return hasConfig ? S_OK : S_FALSE;
        case VfwCompressDialog_QueryAbout:
            return S_OK;
        case VfwCompressDialog_Config:
            return hasConfig ? ShowFrame(hwnd, CLSID_CompressorConfigPage) : E_NOTIMPL;
        case VfwCompressDialog_About:
            return ShowFrame(hwnd, CLSID_CompressorAboutPage);
        default:
            return E_INVALIDARG;
    }
}

HRESULT CompressorFilter::GetState(void* state, int* size)
{
    if (!size) return E_POINTER;
    // Eight bytes of header plus four for each value: three settings need 8 + 12 = 20 bytes. A
    // null state only asks for this size; otherwise size gives the buffer's capacity on entry and
    // the bytes written on return.
    int needed = static_cast<int>(8 + 4 * m_settings.size());
    if (!state) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed) return E_INVALIDARG;
    auto* bytes = static_cast<uint8_t*>(state);
    uint32_t head[2] = {kStateMagic, static_cast<uint32_t>(m_settings.size())};
    std::memcpy(bytes, head, sizeof head);
    if (!m_settings.empty()) std::memcpy(bytes + 8, m_settings.data(), 4 * m_settings.size());
    *size = needed;
    return S_OK;
}

HRESULT CompressorFilter::SetState(void* state, int size)
{
    if (!state) return E_POINTER;
    if (size < 8) return E_INVALIDARG;
    uint32_t head[2];
    std::memcpy(head, state, sizeof head);
    // The count is compared with the table entry before it is used in the size, so a block is
    // taken only if it has exactly this compressor's number of values. With two settings that
    // means exactly 16 bytes.
    if (head[0] != kStateMagic || head[1] != m_descriptor->settings.size() || size != int(8 + 4 * head[1]))
        return E_INVALIDARG;
    std::vector<int32_t> values(head[1]);
    if (!values.empty()) std::memcpy(values.data(), static_cast<uint8_t*>(state) + 8, 4 * values.size());
    // SetSettings checks the values themselves. FALSE keeps the restored state in this filter and
    // leaves the stored settings alone.
    return SetSettings(values, FALSE);
}

HRESULT CompressorFilter::SendDriverMessage(int, long, long)
{
    return E_NOTIMPL;
}

// ---- Types ----

const CompressorFilter::EncoderProbe* CompressorFilter::ProbeVideoEncoder(const AM_MEDIA_TYPE& mt)
{
    VideoTypeFacts facts;
    if (!ReadUncompressedVideoType(mt, &facts)) return nullptr;
    if (facts.format == AV_PIX_FMT_PAL8) return nullptr;  // palettes are not taken
    // The key holds what the trial opening depends on besides the settings. The sample aspect
    // ratio is not passed to the trial, so it is not in the key.
    auto key = std::make_tuple(facts.width, facts.height, int(facts.format), facts.avgTimePerFrame);
    auto it = m_probes.find(key);
    if (it == m_probes.end()) {
        VideoEncoderParams params;
        params.width = facts.width;
        params.height = facts.height;
        params.frameRate = FrameRateFromAvgTimePerFrame(facts.avgTimePerFrame);
        params.inputFormat = facts.format;
        std::unique_ptr<VideoEncoder> encoder;
        EncoderProbe probe;
        // A failed opening is remembered too, so asking again about a refused type does not open
        // the encoder again. The trial encoder is closed at the end of this block; only the copied
        // facts remain.
        probe.opened = SUCCEEDED(VideoEncoder::Open(*m_descriptor, m_settings, params, &encoder));
        if (probe.opened) {
            const AVCodecContext* c = encoder->Context();
            if (c->bits_per_coded_sample > 0) probe.bitCount = static_cast<WORD>(c->bits_per_coded_sample);
            if (c->extradata && c->extradata_size > 0)
                probe.extradata.assign(c->extradata, c->extradata + c->extradata_size);
        }
        it = m_probes.emplace(key, std::move(probe)).first;
    }
    // Map entries do not move when others are added, so the pointer holds until SetSettings clears
    // the map.
    return &it->second;
}

GUID CompressorFilter::PreferredVideoSubtype() const
{
    if (!IsVideo()) return GUID_NULL;
    auto is420 = [&](int height) {
        // Asks which format the encoder would pick for BGR24 input. One that codes 4:2:0 at 576
        // lines but 4:1:1 at 480 fails the test and gets no preference.
        AVPixelFormat f = VideoEncoder::EncoderPixelFormat(*m_descriptor, AV_PIX_FMT_BGR24, 720, height);
        return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVJ420P;
    };
    // Both television heights, since some encoders pick their sampling by the picture's height.
    return is420(480) && is420(576) ? MEDIASUBTYPE_I420 : GUID_NULL;
}

bool CompressorFilter::CanEncodeVideo(const AM_MEDIA_TYPE& mt)
{
    const EncoderProbe* probe = ProbeVideoEncoder(mt);
    return probe && probe->opened;
}

bool CompressorFilter::VideoOutputType(AM_MEDIA_TYPE* mt)
{
    if (!Input().IsConnected()) return false;
    VideoTypeFacts facts;
    const EncoderProbe* probe = ProbeVideoEncoder(Input().CurrentType());
    if (!probe || !probe->opened || !ReadUncompressedVideoType(Input().CurrentType(), &facts)) return false;
    // Stays 0 when the entry has no bit rate setting; a setting of 4000 gives 4000000 bits per
    // second.
    DWORD bitRate = 0;
    for (size_t i = 0; i < m_descriptor->settings.size(); ++i)
        if (m_descriptor->settings[i].target == SettingTarget::BitRateKbps) bitRate = DWORD(m_settings[i]) * 1000;
    AM_MEDIA_TYPE out = MakeCompressedVideoType(m_descriptor->fourcc, facts.width, facts.height, probe->bitCount,
                                                facts.avgTimePerFrame, bitRate);
    out.bTemporalCompression = m_descriptor->temporalCompression ? TRUE : FALSE;
    SetVideoTypeSampleAspect(&out, VideoTypeSampleAspect(Input().CurrentType()));
    // Works on a copy of the header, because the format block is rebuilt below with room for the
    // extra bytes.
    VIDEOINFOHEADER vih = *MediaTypeVideoInfo(out);
    if (m_descriptor->softwareFilter && m_descriptor->fourcc == FourccFromText("dvsd")) {
        // DV25: fixed-size frames, 25 Mbit/s.
        out.bFixedSizeSamples = TRUE;
        // A 480-line picture gives 120000 bytes a frame, any other height 144000.
        out.lSampleSize = facts.height == 480 ? 120000 : 144000;
        vih.bmiHeader.biSizeImage = out.lSampleSize;
        vih.dwBitRate = 25000000;
    }
    // The codec's extra bytes follow the bitmap header, as in an AVI stream format.
    vih.bmiHeader.biSize = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + probe->extradata.size());
    // The header and the extra bytes have to lie in one block, with biSize covering both: 30 extra
    // bytes make biSize 40 + 30 = 70.
    std::vector<uint8_t> block(sizeof vih + probe->extradata.size());
    std::memcpy(block.data(), &vih, sizeof vih);
    if (!probe->extradata.empty())
        std::memcpy(block.data() + sizeof vih, probe->extradata.data(), probe->extradata.size());
    SetMediaTypeFormat(out, block.data(), block.size());
    *mt = std::move(out);
    return true;
}

int CompressorFilter::AudioCapabilityOf(const AM_MEDIA_TYPE& mt)
{
    const WAVEFORMATEX* wfx = MediaTypeWaveFormat(mt);
    if (!(mt.majortype == MEDIATYPE_Audio) || !wfx) return -1;
    for (size_t i = 0; i < m_descriptor->capabilities.size(); ++i) {
        AM_MEDIA_TYPE cap;
        if (FAILED(DescribeAudioCapability(*m_descriptor, i, &cap))) continue;
        const WAVEFORMATEX* c = MediaTypeWaveFormat(cap);
        // The byte rate is compared as well, since entries may share tag, channels and sample rate
        // and differ only in bit rate. The first match wins.
        if (c && c->wFormatTag == wfx->wFormatTag && c->nChannels == wfx->nChannels &&
            c->nSamplesPerSec == wfx->nSamplesPerSec && c->nAvgBytesPerSec == wfx->nAvgBytesPerSec)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Streaming ----

HRESULT CompressorFilter::OpenEncoder()
{
    // Old encoders go first, so a restart drops whatever they still held, and a failed opening
    // leaves none behind.
    m_video.reset();
    m_audio.reset();
    m_endOfStream = false;
    if (!Input().IsConnected()) return S_OK;  // nothing will arrive
    if (IsVideo()) {
        VideoTypeFacts facts;
        if (!ReadUncompressedVideoType(Input().CurrentType(), &facts)) return VFW_E_INVALIDMEDIATYPE;
        VideoEncoderParams params;
        params.width = facts.width;
        params.height = facts.height;
        params.frameRate = FrameRateFromAvgTimePerFrame(facts.avgTimePerFrame);
        params.inputFormat = facts.format;
        params.sampleAspect = VideoTypeSampleAspect(Input().CurrentType());
        // Without a frame time in the type, the duration comes from the frame rate: 25/1 gives
        // 10000000 * 1 / 25 = 400000 units of 100 ns. DeliverPackets uses it for packets that
        // carry no duration.
        m_frameDuration = facts.avgTimePerFrame > 0
                              ? facts.avgTimePerFrame
                              : REFERENCE_TIME(UNITS * params.frameRate.den / params.frameRate.num);
        return VideoEncoder::Open(*m_descriptor, m_settings, params, &m_video);
    }
    // The connected output type decides; if it matches no entry, the selected capability is used,
    // and with none selected (-1) the first in the list.
    int cap = -1;
    if (Output().IsConnected()) cap = AudioCapabilityOf(Output().CurrentType());
    if (cap < 0) cap = m_selectedCapability >= 0 ? m_selectedCapability : 0;
    return AudioEncoder::Open(*m_descriptor, m_settings, m_descriptor->capabilities[cap], &m_audio);
}

void CompressorFilter::StopStreaming()
{
    m_video.reset();
    m_audio.reset();
    m_endOfStream = false;
}

void CompressorFilter::RestartStream()
{
    // A stopped filter has no encoder to renew; the next start opens one. The method returns
    // nothing, so a failure is recorded through SetLastError.
    if (State() == State_Stopped) return;
    HRESULT hr = OpenEncoder();
    if (FAILED(hr)) SetLastError(hr);
}

FlowResult CompressorFilter::DeliverPackets(std::vector<AVPacketPtr>& packets, AVRational timeBase)
{
    for (auto& packet : packets) {
        REFERENCE_TIME start = packet->pts != AV_NOPTS_VALUE ? TimeBaseToReferenceTime(packet->pts, timeBase) : 0;
        REFERENCE_TIME duration = packet->duration > 0 ? TimeBaseToReferenceTime(packet->duration, timeBase)
                                                       : (IsVideo() ? m_frameDuration : 0);
        // The encoder's own time base stays with the packet, so that a multiplexer can keep
        // the decode order of reordered pictures (B-frames) from its pts and dts.
        packet->time_base = timeBase;
        MediaSample sample = MediaSample::FromPacket(packet.get(), start, start + duration);
        FlowResult result = Output().Send(sample);
        // The first result other than Ok ends the loop, and the packets after it are not sent.
        if (result != FlowResult::Ok) return result;
    }
    return FlowResult::Ok;
}

FlowResult CompressorFilter::Transform(const MediaSample& sample)
{
    if (m_endOfStream) return FlowResult::EndOfStream;
    const AVFrame* frame = sample.Frame();
    if (!frame) {
        SetLastError(VFW_E_INVALIDMEDIATYPE);
        return FlowResult::Error;
    }
    std::vector<AVPacketPtr> packets;
    // Remains a failure if neither encoder is open, so a sample arriving then gives an error
    // instead of vanishing.
    HRESULT hr = E_UNEXPECTED;
    AVRational tb{1, 1};
    if (m_video) {
        tb = m_video->TimeBase();
        hr = m_video->Encode(frame, ReferenceTimeToTimeBase(sample.Start(), tb), &packets);
    } else if (m_audio) {
        tb = m_audio->TimeBase();
        m_audio->StartAt(ReferenceTimeToTimeBase(sample.Start(), tb));  // the first sample's time
        hr = m_audio->Encode(frame, &packets);
    }
    if (FAILED(hr)) {
        SetLastError(hr);
        return FlowResult::Error;
    }
    // An encoder may hold frames back and return no packets yet; the empty list then simply gives
    // Ok.
    return DeliverPackets(packets, tb);
}

FlowResult CompressorFilter::EndOfInput()
{
    if (m_endOfStream) return FlowResult::EndOfStream;
    // Set before draining, so a second call does not flush again and later samples are turned away
    // until the encoder is reopened or streaming stops.
    m_endOfStream = true;
    std::vector<AVPacketPtr> packets;
    HRESULT hr = S_OK;
    AVRational tb{1, 1};
    if (m_video) {
        tb = m_video->TimeBase();
        hr = m_video->Flush(&packets);
    } else if (m_audio) {
        tb = m_audio->TimeBase();
        hr = m_audio->Flush(&packets);
    }
    if (FAILED(hr)) {
        SetLastError(hr);
        return FlowResult::Error;
    }
    FlowResult result = DeliverPackets(packets, tb);
    // EndOfStream from the output does not stop the end from being passed on; other failures do.
    if (result != FlowResult::Ok && result != FlowResult::EndOfStream) return result;
    return Output().SendEndOfStream();
}
