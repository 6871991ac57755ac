#include "PswrightObj.h"

#include "PswrightModule.h"

ComModule& PswrightObj::Module()
{
    return PswrightModule();
}

void* PswrightObj::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IPswrightObj::iid)
        return static_cast<IPswrightObj*>(this);
    return StockInterface(riid);
}

HRESULT PswrightObj::put_AudioBitrate(LONG newVal)
{
    m_nAudioBitrate = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_Multiplex(VARIANT_BOOL newVal)
{
    m_bMultiplex = newVal != VARIANT_FALSE;
    return S_OK;
}

// No job has run yet.
HRESULT PswrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

// Until the media probe exists the file is never accepted: the results stay 0 and false.
HRESULT PswrightObj::ProbeSourceFile(const BSTR&, double*, double*, VARIANT_BOOL*, VARIANT_BOOL*, LONG*, LONG*, LONG*,
                                     BSTR*)
{
    return E_NOTIMPL;
}

// A file name never written reads as "".
HRESULT PswrightObj::get_OutputFile(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = BSTR(m_bstrOutputFile.Str());
    return S_OK;
}

HRESULT PswrightObj::put_OutputFile(const BSTR& newVal)
{
    m_bstrOutputFile = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_OutputFrameRate(double newVal)
{
    m_dOutputFrameRate = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_OutputHeight(LONG newVal)
{
    m_nOutputHeight = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_Quality(LONG newVal)
{
    m_nQuality = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_TargetType(LONG newVal)
{
    m_nTargetType = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_OutputWidth(LONG newVal)
{
    m_nOutputWidth = newVal;
    return S_OK;
}

HRESULT PswrightObj::get_Progress(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

HRESULT PswrightObj::put_AlternateMode(VARIANT_BOOL newVal)
{
    m_bAlternateMode = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT PswrightObj::put_SourceFile(const BSTR& newVal)
{
    m_bstrSourceFile = newVal;
    return S_OK;
}

// Until the encoder exists no job can start; a start reported as success would leave the
// host waiting for a Complete that never comes.
HRESULT PswrightObj::StartConversion(VARIANT_BOOL* pStarted)
{
    if (pStarted) *pStarted = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT PswrightObj::put_StartTime(double newVal)
{
    m_dStartTime = newVal;
    return S_OK;
}

HRESULT PswrightObj::put_EndTime(double newVal)
{
    m_dEndTime = newVal;
    return S_OK;
}

// Nothing runs, so there is nothing to stop or close.
HRESULT PswrightObj::StopConversion()
{
    return S_OK;
}

HRESULT PswrightObj::get_TimeElapsed(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

HRESULT PswrightObj::put_VariableBitrate(VARIANT_BOOL newVal)
{
    m_bVariableBitrate = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT PswrightObj::put_VideoBitrate(LONG newVal)
{
    m_nVideoBitrate = newVal;
    return S_OK;
}
