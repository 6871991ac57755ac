#include "PswrightObj.h"

#include <sys/stat.h>

#include "PswrightModule.h"
#include "PswrightProbe.h"
#include "media/source/source_probe.h"
#include "win/files.h"

namespace {

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

PswrightObj::~PswrightObj()
{
    m_pJob.reset();  // stops it and joins its worker
    if (m_hWndNotify) DestroyWindow(m_hWndNotify);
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
    *pVal = m_pJob ? m_pJob->Duration() : 0.0;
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
    *pVal = m_pJob ? m_pJob->Progress() : 0.0;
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

// Returns at once: the job runs on its worker. A job that cannot start is reported as it would
// be from the worker (Error, then Complete, both later on this thread), so that a host moves
// on in one way only. While a job runs another start is refused without events.
HRESULT PswrightObj::StartConversion(VARIANT_BOOL* pStarted)
{
    if (pStarted) *pStarted = VARIANT_FALSE;
    if (m_pJob && m_pJob->IsRunning()) return S_OK;
    if (!EnsureNotifyWindow()) return E_OUTOFMEMORY;
    m_pJob.reset();  // the finished one

    PswrightJobRequest request;
    request.sourceFile = m_bstrSourceFile.ToUtf8();
    request.outputFile = m_bstrOutputFile.ToUtf8();
    request.startTime = m_dStartTime;
    request.endTime = m_dEndTime;
    request.settings.targetType = m_nTargetType;
    request.settings.outputWidth = m_nOutputWidth;
    request.settings.outputHeight = m_nOutputHeight;
    request.settings.outputFrameRate = m_dOutputFrameRate;
    request.settings.variableBitrate = m_bVariableBitrate;
    request.settings.quality = m_nQuality;
    request.settings.audioBitrate = m_nAudioBitrate;
    request.settings.videoBitrate = m_nVideoBitrate;
    request.settings.multiplex = m_bMultiplex;

    if (request.sourceFile.empty()) {
        RefuseJob(E_INVALIDARG, "No source file is set.");
        return S_OK;
    }
    if (request.outputFile.empty()) {
        RefuseJob(E_INVALIDARG, "No output file is set.");
        return S_OK;
    }
    if (!IsKnownTargetType(m_nTargetType)) {
        RefuseJob(E_INVALIDARG, "The target type " + std::to_string(m_nTargetType) + " is not supported.");
        return S_OK;
    }
    std::string folder = FolderOf(request.outputFile);
    if (!IsFolder(folder)) {
        RefuseJob(HRESULT_FROM_WIN32(3), "The output folder " + folder + " does not exist.");
        return S_OK;
    }
    // No file the job writes (the output, its elementary files, their temporaries) may be the
    // source, under any spelling: checked before anything is deleted, created or opened.
    OutputCommit files = PswrightJobFiles(request.outputFile);
    std::string clash = files.ClashWithSource(request.sourceFile);
    std::string entry;  // what a playlist source stands for is the source as well
    if (clash.empty() && SUCCEEDED(ResolveSourcePath(request.sourceFile, &entry)) && entry != request.sourceFile)
        clash = files.ClashWithSource(entry);
    if (!clash.empty()) {
        bool output = clash == request.outputFile || clash == files.Temporary(kJobOutputFile);
        RefuseJob(E_INVALIDARG,
                  output ? "The output file is the source file."
                         : "The file " + clash + " that this job writes beside the output is the source file.");
        return S_OK;
    }
    // Temporaries an earlier run left (a crash, a killed process) make way.
    if (!files.Begin()) {
        RefuseJob(HRESULT_FROM_WIN32(GetLastError()),
                  "A temporary file beside the output " + request.outputFile + " cannot be replaced.");
        return S_OK;
    }
    m_pJob = std::make_unique<CPswrightJob>(std::move(request), std::move(files), m_events);
    m_pJob->Start();
    if (pStarted) *pStarted = VARIANT_TRUE;
    return S_OK;
}

void PswrightObj::RefuseJob(HRESULT hr, const std::string& message)
{
    m_events->Post({DISPID_PSW_ERROR, LONG(hr), message});
    m_events->Post({DISPID_PSW_COMPLETE, 0, ""});
}

bool PswrightObj::EnsureNotifyWindow()
{
    if (m_hWndNotify) return true;
    m_hWndNotify = CreateMessageWindow(&PswrightObj::NotifyProc, this);
    if (!m_hWndNotify) return false;
    m_events = std::make_shared<PswrightEventQueue>(m_hWndNotify);
    return true;
}

LRESULT PswrightObj::NotifyProc(HWND, UINT msg, WPARAM, LPARAM, void* context)
{
    if (msg == WM_PSWRIGHT_EVENT) static_cast<PswrightObj*>(context)->FireQueuedEvent();
    return 0;
}

void PswrightObj::FireQueuedEvent()
{
    ComPtr<IPswrightObj> self(this);  // a handler may drop the host's last reference
    std::optional<PswrightEvent> event = m_events->Pop();
    if (!event) return;
    if (event->id == DISPID_PSW_STATUSMESSAGE || event->id == DISPID_PSW_ERROR)
        FireEvent(event->id, {VARIANT::I4(event->number), VARIANT::Str(event->text)});
    else
        FireEvent(event->id);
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

// Stops a running job (within about a second, what was written left whole) or closes a
// finished one; either way its worker has ended and its files are closed on return. The
// stopped job's Complete arrives afterwards.
HRESULT PswrightObj::StopConversion()
{
    if (m_pJob) m_pJob->Stop();
    return S_OK;
}

HRESULT PswrightObj::get_TimeElapsed(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pJob ? m_pJob->Elapsed() : 0.0;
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
