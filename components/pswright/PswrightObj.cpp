#include "PswrightObj.h"

#include "PswrightModule.h"
#include "PswrightProbe.h"
#include "common/encoder_start.h"
#include "win/system.h"

PswrightObj::PswrightObj()
    : m_jobs({DISPID_PSW_ABOUTTORUN, DISPID_PSW_COMPLETE, DISPID_PSW_ERROR, DISPID_PSW_STATUSMESSAGE},
             [this](DISPID id, std::vector<VARIANT> args) { FireEvent(id, std::move(args)); })
{
}

PswrightObj::~PswrightObj() = default;

HRESULT PswrightObj::FinalConstruct()
{
    HRESULT hr = StockFinalConstruct(ScreenPixelsToHimetric(kSizePixels));
    if (FAILED(hr)) return hr;
    return m_jobs.Create(ControllingUnknown()) ? S_OK : E_OUTOFMEMORY;
}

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

// The latest job's range; 0 before the first.
HRESULT PswrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_jobs.Duration();
    return S_OK;
}

// A file that is not playable answers ok = false with the call itself succeeding: the host
// then tells the user, where a failing call would abandon its Add.
HRESULT PswrightObj::ProbeSourceFile(const BSTR& Path, double* FrameRate, double* Duration, VARIANT_BOOL* Ok,
                                     VARIANT_BOOL* HasAudio, LONG* Width, LONG* Height, LONG* Bitrate,
                                     BSTR* Description)
{
    if (!FrameRate || !Duration || !Ok || !HasAudio || !Width || !Height || !Bitrate || !Description) return E_POINTER;
    PswrightProbeResult probe =
        Path.IsNull() || Path.Length() == 0 ? PswrightProbeResult{} : ProbeSource(Path.ToUtf8());
    *FrameRate = probe.frameRate;
    *Duration = probe.duration;
    *Ok = probe.ok ? VARIANT_TRUE : VARIANT_FALSE;
    *HasAudio = probe.hasAudio ? VARIANT_TRUE : VARIANT_FALSE;
    *Width = probe.width;
    *Height = probe.height;
    *Bitrate = probe.bitrate;
    *Description = BSTR::FromUtf8(probe.description);
    return S_OK;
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
    *pVal = m_jobs.Progress();
    return S_OK;
}

// Kept for the host; no job here has an alternate mode, so it changes nothing.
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

// Returns at once: the job runs on its worker (events: common/encoder_job.h). A job that
// cannot start answers false and is reported by Error then Complete after the call, so that a
// host moves on in one way only; a start while a job is current answers false and raises
// nothing.
HRESULT PswrightObj::StartConversion(VARIANT_BOOL* pStarted)
{
    if (pStarted) *pStarted = VARIANT_FALSE;
    if (m_jobs.Busy()) return S_OK;
    m_jobs.ClearFigures();

    PswrightSettings settings;
    settings.targetType = m_nTargetType;
    settings.outputWidth = m_nOutputWidth;
    settings.outputHeight = m_nOutputHeight;
    settings.outputFrameRate = m_dOutputFrameRate;
    settings.variableBitrate = m_bVariableBitrate;
    settings.quality = m_nQuality;
    settings.audioBitrate = m_nAudioBitrate;
    settings.videoBitrate = m_nVideoBitrate;
    settings.multiplex = m_bMultiplex;

    EncoderStartRequest request;
    request.source = m_bstrSourceFile.ToUtf8();
    request.output = m_bstrOutputFile.ToUtf8();
    request.startTime = m_dStartTime;
    request.endTime = m_dEndTime;
    request.files = PswrightJobFiles(request.output);
    request.settings = [&] {
        if (IsKnownTargetType(m_nTargetType)) return EncoderRefusal{};
        return EncoderRefusal{E_INVALIDARG, "The target type " + std::to_string(m_nTargetType) + " is not supported."};
    };
    request.sourceRule = [&](const SourceProbe& probe) {
        if (ProbeResultOf(probe).ok) return EncoderRefusal{};
        return EncoderRefusal{VFW_E_UNSUPPORTED_STREAM,
                              "The source file \"" + request.source + "\" is not a supported video or audio file."};
    };
    EncoderStart start;
    EncoderRefusal refusal = CheckEncoderStart(request, &start);
    if (refusal.Refused()) {
        m_jobs.Refuse(refusal.hr, refusal.text);
        return S_OK;
    }
    PswrightProbeResult probe = ProbeResultOf(start.source);
    PswrightSourceFacts facts;
    facts.frameRate = probe.frameRate;
    facts.audioSampleRate = probe.audioSampleRate;
    facts.displayAspect = probe.displayAspect;
    PswrightPlan plan =
        MakePswrightPlan(settings, facts, request.source, request.output, request.startTime, request.endTime);
    m_jobs.Run(
        std::make_unique<CPswrightJob>(std::move(plan), request.output, std::move(start.files), start.rangeLength));
    if (pStarted) *pStarted = VARIANT_TRUE;
    return S_OK;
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

// Stops the current job (within about a second, what was written left whole); its worker has
// ended, its files are closed and its Complete raised on return. With no current job it does
// nothing.
HRESULT PswrightObj::StopConversion()
{
    m_jobs.Stop();
    return S_OK;
}

HRESULT PswrightObj::get_TimeElapsed(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_jobs.Elapsed();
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
