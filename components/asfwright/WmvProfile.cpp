/*
 * Implements a profile as a COM object: a set of values behind getters and setters. Setters store
 * what they are given without checking ranges; SettingsFromCustom judges the values later. A
 * read-only profile answers every setter with E_ACCESSDENIED and keeps its values.
 */
#include "WmvProfile.h"

#include "AsfwrightModule.h"

ComModule& WmvProfile::Module()
{
    return AsfwrightModule();
}

// Whether the profile is read-only or unlisted is settled here; no setter in this file changes
// either.
WmvProfile::WmvProfile(BSTR name, BSTR description, bool unlisted, WmvProfileValues values, bool readOnly)
    : m_bstrName(std::move(name)),
      m_bstrDescription(std::move(description)),
      m_bUnlisted(unlisted),
      m_bReadOnly(readOnly),
      m_values(std::move(values))
{
}

void* WmvProfile::GetInterface(REFIID riid)
{
    // IWmvProfile derives from IDispatch and so from IUnknown, which lets one pointer serve all
    // three ids. It also keeps the IUnknown address constant, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IWmvProfile::iid)
        return static_cast<IWmvProfile*>(this);
    return nullptr;
}

HRESULT WmvProfile::get_KeyFrameInterval(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_values.keyFrameInterval;
    return S_OK;
}

HRESULT WmvProfile::put_KeyFrameInterval(LONG newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    // An interval of 0 is accepted here and refused only by SettingsFromCustom.
    m_values.keyFrameInterval = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_VideoQuality(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_values.videoQuality;
    return S_OK;
}

HRESULT WmvProfile::put_VideoQuality(LONG newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    m_values.videoQuality = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_VideoFrameRate(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_values.videoFrameRate;
    return S_OK;
}

HRESULT WmvProfile::put_VideoFrameRate(double newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    m_values.videoFrameRate = newVal;
    return S_OK;
}

// Identifiers never written read as "".
HRESULT WmvProfile::get_VideoCodecId(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = BSTR(m_values.videoCodecId.Str());
    return S_OK;
}

HRESULT WmvProfile::put_VideoCodecId(const BSTR& newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    m_values.videoCodecId = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_AudioCodecId(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = BSTR(m_values.audioCodecId.Str());
    return S_OK;
}

HRESULT WmvProfile::put_AudioCodecId(const BSTR& newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    // Leaves the audio format index alone, although its meaning depends on the codec: index 12
    // exists for WMA2 but not for WMA1.
    m_values.audioCodecId = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_AudioFormat(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_values.audioFormat;
    return S_OK;
}

HRESULT WmvProfile::put_AudioFormat(LONG newVal)
{
    if (m_bReadOnly) return E_ACCESSDENIED;
    m_values.audioFormat = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_Unlisted(VARIANT_BOOL* pVal)
{
    // VARIANT_TRUE is -1, so the bool is mapped explicitly; a plain conversion would store 1.
    if (!pVal) return E_POINTER;
    *pVal = m_bUnlisted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
