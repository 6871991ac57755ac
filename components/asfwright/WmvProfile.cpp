#include "WmvProfile.h"

#include "AsfwrightModule.h"

ComModule& WmvProfile::Module()
{
    return AsfwrightModule();
}

WmvProfile::WmvProfile(BSTR name, BSTR description, bool unlisted)
    : m_bstrName(std::move(name)), m_bstrDescription(std::move(description)), m_bUnlisted(unlisted)
{
}

void* WmvProfile::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IWmvProfile::iid)
        return static_cast<IWmvProfile*>(this);
    return nullptr;
}

HRESULT WmvProfile::get_KeyFrameInterval(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_nKeyFrameInterval;
    return S_OK;
}

HRESULT WmvProfile::put_KeyFrameInterval(LONG newVal)
{
    m_nKeyFrameInterval = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_VideoQuality(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_nVideoQuality;
    return S_OK;
}

HRESULT WmvProfile::put_VideoQuality(LONG newVal)
{
    m_nVideoQuality = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_VideoFrameRate(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_dVideoFrameRate;
    return S_OK;
}

HRESULT WmvProfile::put_VideoFrameRate(double newVal)
{
    m_dVideoFrameRate = newVal;
    return S_OK;
}

// Identifiers never written read as "".
HRESULT WmvProfile::get_VideoCodecId(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = BSTR(m_bstrVideoCodecId.Str());
    return S_OK;
}

HRESULT WmvProfile::put_VideoCodecId(const BSTR& newVal)
{
    m_bstrVideoCodecId = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_AudioCodecId(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = BSTR(m_bstrAudioCodecId.Str());
    return S_OK;
}

HRESULT WmvProfile::put_AudioCodecId(const BSTR& newVal)
{
    m_bstrAudioCodecId = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_AudioFormat(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_nAudioFormat;
    return S_OK;
}

HRESULT WmvProfile::put_AudioFormat(LONG newVal)
{
    m_nAudioFormat = newVal;
    return S_OK;
}

HRESULT WmvProfile::get_Unlisted(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_bUnlisted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
