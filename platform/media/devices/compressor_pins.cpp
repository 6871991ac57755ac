/*
 * Decides which media types a compressor's input and output pins accept and propose, and lets an
 * application choose the audio output format. Video output has a single type, taken from
 * VideoOutputType, while audio output offers the capabilities of the descriptor. The selected
 * capability links the two halves: SetFormat stores it, and GetOutputType then proposes it first
 * when the pin connects. On a connected pin, SetFormat may have to remake the connection, which
 * needs a stopped filter.
 */
#include <cstring>
#include <iterator>

#include "media/core/media_format.h"
#include "media/devices/compressor_filter.h"

namespace {
const GUID* const kVideoInputSubtypes[] = {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_YUY2,
                                           &MEDIASUBTYPE_I420, &MEDIASUBTYPE_IYUV};
}

// ---------------------------------------------------------------------------------------
// Input

HRESULT CompressorFilter::CheckInputType(const AM_MEDIA_TYPE& mt)
{
    if (IsVideo()) {
        bool known = false;
        // The subtype test comes first, so CanEncodeVideo sees only layouts from the table.
        for (const GUID* s : kVideoInputSubtypes) known = known || mt.subtype == *s;
        if (!known) return VFW_E_TYPE_NOT_ACCEPTED;
        return CanEncodeVideo(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    return ReadPcm16Type(mt, nullptr) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CompressorFilter::GetInputType(int position, AM_MEDIA_TYPE* mt)
{
    // Partial types: what the pin takes, for a converter to aim at; the size comes from upstream.
    // The type nearest to what the encoder codes comes first, so that upstream can hand it over
    // without a conversion here.
    if (position < 0) return E_INVALIDARG;
    AM_MEDIA_TYPE t;
    if (IsVideo()) {
        std::vector<GUID> order;
        // GUID_NULL means no preference and leaves the table order. With YUY2 preferred the order
        // is YUY2, RGB24, RGB32, I420, IYUV: position 0 gives YUY2, and position 5 gives S_FALSE,
        // which ends the enumeration.
        GUID preferred = PreferredVideoSubtype();
        if (!(preferred == GUID_NULL)) order.push_back(preferred);
        for (const GUID* s : kVideoInputSubtypes)
            if (!(*s == preferred)) order.push_back(*s);
        if (size_t(position) >= order.size()) return S_FALSE;
        t.majortype = MEDIATYPE_Video;
        t.subtype = order[size_t(position)];
    } else {
        if (position > 0) return S_FALSE;
        t.majortype = MEDIATYPE_Audio;
        t.subtype = MEDIASUBTYPE_PCM;
    }
    *mt = std::move(t);
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Output

void* CompressorFilter::GetOutputPinInterface(REFIID riid)
{
    // The pointer goes out without a reference; whoever answers the QueryInterface adds it. Video
    // compressors do not expose the interface, so the CompressorStreamConfig methods can treat the
    // descriptor's capabilities as audio formats.
    if (riid == IID_IAMStreamConfig && !IsVideo()) return static_cast<IAMStreamConfig*>(&m_streamConfig);
    return nullptr;
}

HRESULT CompressorFilter::CheckOutputType(const AM_MEDIA_TYPE& mt)
{
    if (IsVideo()) {
        AM_MEDIA_TYPE ours;
        // Without an output type to compare with, the answer is "not connected" rather than "type
        // refused".
        if (!VideoOutputType(&ours)) return VFW_E_NOT_CONNECTED;
        return MediaTypesEqual(ours, mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Any capability passes, not just the selected one, so SetFormat can reconnect with a new
    // format before selecting it.
    return AudioCapabilityOf(mt) >= 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CompressorFilter::GetOutputType(int position, AM_MEDIA_TYPE* mt)
{
    if (position < 0) return E_INVALIDARG;
    if (IsVideo()) {
        if (position > 0) return S_FALSE;
        return VideoOutputType(mt) ? S_OK : S_FALSE;
    }
    // The selected format first, then every capability in its order.
    const auto& caps = m_descriptor->capabilities;
    // With four capabilities and number 2 selected, the order is 2, 0, 1, 3. With nothing selected
    // (-1) it is 0, 1, 2, 3. The selected one is skipped in the loop so that it is not offered
    // twice.
    std::vector<int> order;
    if (m_selectedCapability >= 0) order.push_back(m_selectedCapability);
    for (int i = 0; i < int(caps.size()); ++i)
        if (i != m_selectedCapability) order.push_back(i);
    if (size_t(position) >= order.size()) return S_FALSE;
    return SUCCEEDED(DescribeAudioCapability(*m_descriptor, order[position], mt)) ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------------------------------
// Stream configuration

HRESULT CompressorStreamConfig::QueryInterface(REFIID riid, void** ppv)
{
    // The configuration object has no identity or count of its own: all three IUnknown methods go
    // to the output pin, so a reference held here keeps the pin and its filter alive.
    return m_owner->Output().QueryInterface(riid, ppv);
}

ULONG CompressorStreamConfig::AddRef()
{
    return m_owner->Output().AddRef();
}

ULONG CompressorStreamConfig::Release()
{
    return m_owner->Output().Release();
}

HRESULT CompressorStreamConfig::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size) return E_POINTER;
    *count = static_cast<int>(m_owner->Descriptor()->capabilities.size());
    *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT CompressorStreamConfig::GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps)
{
    if (!mt) return E_POINTER;
    const auto& list = m_owner->Descriptor()->capabilities;
    if (index < 0 || size_t(index) >= list.size()) return E_INVALIDARG;
    AM_MEDIA_TYPE type;
    HRESULT hr = DescribeAudioCapability(*m_owner->Descriptor(), size_t(index), &type);
    if (FAILED(hr)) return hr;
    // The caller may pass null when it wants just the media type.
    if (caps) {
        const WAVEFORMATEX* wfx = MediaTypeWaveFormat(type);
        AUDIO_STREAM_CONFIG_CAPS c;
        c.guid = MEDIATYPE_Audio;
        // A capability is one fixed format, so each minimum equals its maximum: a stereo entry
        // reports 2 and 2 channels.
        c.MinimumChannels = c.MaximumChannels = wfx->nChannels;
        c.ChannelsGranularity = 1;
        c.MinimumBitsPerSample = c.MaximumBitsPerSample = wfx->wBitsPerSample;
        c.BitsPerSampleGranularity = 1;
        c.MinimumSampleFrequency = c.MaximumSampleFrequency = wfx->nSamplesPerSec;
        c.SampleFrequencyGranularity = 1;
        std::memcpy(caps, &c, sizeof c);
    }
    *mt = CreateMediaType(&type);
    return S_OK;
}

HRESULT CompressorStreamConfig::GetFormat(AM_MEDIA_TYPE** mt)
{
    if (!mt) return E_POINTER;
    const TransformOutputPin& pin = m_owner->Output();
    if (pin.IsConnected()) {
        *mt = CreateMediaType(&pin.CurrentType());
        return S_OK;
    }
    // With nothing selected (-1), the first capability stands as the default format.
    int index = m_owner->SelectedCapability() >= 0 ? m_owner->SelectedCapability() : 0;
    AM_MEDIA_TYPE type;
    HRESULT hr = DescribeAudioCapability(*m_owner->Descriptor(), size_t(index), &type);
    if (FAILED(hr)) return hr;
    *mt = CreateMediaType(&type);
    return S_OK;
}

HRESULT CompressorStreamConfig::SetFormat(const AM_MEDIA_TYPE* mt)
{
    if (!mt) return E_POINTER;
    int index = m_owner->AudioCapabilityOf(*mt);
    if (index < 0) return VFW_E_INVALIDMEDIATYPE;
    TransformOutputPin& pin = m_owner->Output();
    if (!pin.IsConnected()) {
        m_owner->SelectCapability(index);
        return S_OK;
    }
    // Asking for the format already in use needs no reconnection, so it succeeds even while the
    // filter runs; the state is tested after this.
    if (m_owner->AudioCapabilityOf(pin.CurrentType()) == index) {
        m_owner->SelectCapability(index);
        return S_OK;
    }
    if (m_owner->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    // Remake the connection with the new format; keep the old one if the peer refuses.
    ComPtr<IPin> peer(pin.Peer());
    // A copy is needed, because disconnecting resets the pin's current type.
    AM_MEDIA_TYPE previous = pin.CurrentType();
    AM_MEDIA_TYPE wanted;
    HRESULT hr = DescribeAudioCapability(*m_owner->Descriptor(), size_t(index), &wanted);
    if (FAILED(hr)) return hr;
    // The peer is asked before either side is cut, so a refusal here leaves the connection
    // untouched.
    if (peer->QueryAccept(&wanted) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    peer->Disconnect();
    pin.Disconnect();
    // The plain connect: remaking the connection does not depend on the input's.
    hr = pin.BaseOutputPin::Connect(peer.Get(), &wanted);
    if (FAILED(hr)) {
        pin.BaseOutputPin::Connect(peer.Get(), &previous);
        return hr;
    }
    // The selection changes only once the new connection stands; on the failure paths above the
    // old selection remains.
    m_owner->SelectCapability(index);
    return S_OK;
}
