#include "engine/ConversionEngine.h"

#include <cstdio>

#include "component/RiffwrightObj.h"
#include "media/avi/capture.h"
#include "media/graph/graph.h"
#include "media/timeline/timeline.h"
#include "win/system.h"

CConversionEngine::CConversionEngine(RiffwrightObj* owner) : m_pOwner(owner) {}

CConversionEngine::~CConversionEngine()
{
    // The members go in reverse declaration order once this body ends; the window goes
    // first so that no graph event reaches an engine on its way out.
    DestroyNotifyWindow();
}

HRESULT CConversionEngine::ProbeSource(const BSTR& source, SourceFacts* facts) const
{
    return ::ProbeSource(source, facts);
}

HRESULT CConversionEngine::ReportError(HRESULT hr, const char* message)
{
    char line[1024];
    std::snprintf(line, sizeof line, "Error Thrown, hr=%lu", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    OutputDebugStringA(line);
    m_pOwner->Fire_Error(hr, BSTR::FromUtf8(message));
    return hr;
}
