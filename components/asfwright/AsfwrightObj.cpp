#include "AsfwrightObj.h"

#include "AsfwrightModule.h"

ComModule& AsfwrightObj::Module()
{
    return AsfwrightModule();
}

HRESULT AsfwrightObj::FinalConstruct()
{
    HRESULT hr = StockControl<AsfwrightObj>::FinalConstruct();
    if (FAILED(hr)) return hr;
    // The custom slot is never offered in a profile list.
    WmvProfile* custom = nullptr;
    hr = ComObject<WmvProfile>::Create(&custom, BSTR(u"Custom"), BSTR(u"User defined profile"), true);
    if (FAILED(hr)) return hr;
    m_profiles.emplace_back().Attach(custom);
    return S_OK;
}

void* AsfwrightObj::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IAsfwrightObj::iid)
        return static_cast<IAsfwrightObj*>(this);
    return StockInterface(riid);
}

WmvProfile* AsfwrightObj::ProfileAt(LONG index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_profiles.size()) return nullptr;
    return m_profiles[static_cast<size_t>(index)].Get();
}

// Until the encoder exists no job can start; a start reported as success would leave the
// host waiting for a Complete that never comes.
HRESULT AsfwrightObj::StartConversion()
{
    return E_NOTIMPL;
}

// Nothing runs, so there is nothing to stop.
HRESULT AsfwrightObj::StopConversion()
{
    return S_OK;
}

HRESULT AsfwrightObj::get_Progress(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

HRESULT AsfwrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

HRESULT AsfwrightObj::put_SourceFile(const BSTR& newVal)
{
    m_bstrSourceFile = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_OutputFile(const BSTR& newVal)
{
    m_bstrOutputFile = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_ProfileIndex(LONG newVal)
{
    m_nProfileIndex = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileDescription(LONG Index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = profile->Description();
    return S_OK;
}

// No audio formats are known yet: nothing is announced.
HRESULT AsfwrightObj::ListAudioFormats(LONG, const BSTR&)
{
    return S_OK;
}

// No codecs are known yet: nothing is announced.
HRESULT AsfwrightObj::ListCodecs(LONG)
{
    return S_OK;
}

// The predefined profiles are not built yet; the custom slot stays as the host filled it.
HRESULT AsfwrightObj::ListProfiles()
{
    return S_OK;
}

HRESULT AsfwrightObj::get_TimeElapsed(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

HRESULT AsfwrightObj::put_StartTime(double newVal)
{
    m_dStartTime = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_EndTime(double newVal)
{
    m_dEndTime = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::put_CustomProfile(IDispatch* newVal)
{
    m_pCustomProfile = newVal;
    return S_OK;
}

HRESULT AsfwrightObj::get_Profile(LONG Index, IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = static_cast<IWmvProfile*>(profile);
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileName(LONG Index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    WmvProfile* profile = ProfileAt(Index);
    if (!profile) return DISP_E_BADINDEX;
    *pVal = profile->Name();
    return S_OK;
}

HRESULT AsfwrightObj::get_ProfileCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(m_profiles.size());
    return S_OK;
}
