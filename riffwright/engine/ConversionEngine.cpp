#include "engine/ConversionEngine.h"

#include <cstdio>

#include "component/RiffwrightObj.h"
#include "win/system.h"

CConversionEngine::CConversionEngine(RiffwrightObj* owner) : m_pOwner(owner) {}

CConversionEngine::~CConversionEngine() = default;

HRESULT CConversionEngine::StartEngine(const BSTR&, const BSTR&, const BSTR&, const BSTR&)
{
    // The timeline, render engine and AVI writer are not part of this build: say so rather
    // than let the host wait for a Complete that never comes.
    return ReportError(E_NOTIMPL, "AVI conversion is not available in this build.");
}

void CConversionEngine::ReleaseGraph()
{
    // Nothing is built yet, so there is never a graph to stop and no Complete to fire.
}

HRESULT CConversionEngine::ReportError(HRESULT hr, const char* message)
{
    char line[1024];
    std::snprintf(line, sizeof line, "Error Thrown, hr=%lu", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    OutputDebugStringA(line);
    m_pOwner->Fire_Error(hr, BSTR::FromUtf8(message));
    return hr;
}

HRESULT CConversionEngine::GetDuration(REFERENCE_TIME* duration) const
{
    if (!duration) return E_POINTER;
    *duration = 0;
    return E_POINTER;  // no seeking interface held
}

HRESULT CConversionEngine::GetCurrentPosition(REFERENCE_TIME* position) const
{
    if (!position) return E_POINTER;
    *position = 0;
    return S_OK;
}
