/*
 * Passes a host's property reads, writes and commands to one conversion engine and sends that
 * engine's notifications back as events. File names and codec identifiers wait here as strings
 * until StartConversion hands them over, while sizes, frame rate, time range and audio format go
 * straight into engine fields. Progress values are polled from the engine on each read; the start
 * stamp and the last polled position belong to the current run and are set anew by
 * StartConversion. Codec objects given to the host are views bound to entries of the engine's
 * catalogue.
 */
#include "component/RiffwrightObj.h"

#include "com/factory.h"
#include "component/EncodeFramerate.h"
#include "component/module.h"
#include "component/resources.h"
#include "component/typeinfo.h"
#include "engine/ConversionEngine.h"
#include "win/system.h"

namespace {

// A never-set string reads as "", not as an absent one.
HRESULT CopyOut(const BSTR& value, BSTR* out)
{
    // Built from the characters, so the caller owns a string separate from the member.
    if (out) *out = BSTR(value.Str());
    return S_OK;
}

}  // namespace

// The engine receives this pointer during construction. m_pEngine is declared last, so the strings
// and run state are already initialised by then; keep that order.
RiffwrightObj::RiffwrightObj() : m_pEngine(std::make_unique<CConversionEngine>(this)) {}

// Must be defined where CConversionEngine is a complete type, since the header only
// forward-declares it and unique_ptr deletes it here.
RiffwrightObj::~RiffwrightObj()
{
    // The engine goes first: it may still refer to this control while it releases.
    m_pEngine.reset();
}

ComModule& RiffwrightObj::Module()
{
    return RiffwrightModule();
}
const InterfaceInfo& RiffwrightObj::DispatchTable()
{
    return IRiffwrightObjTable();
}
const TypeLibInfo* RiffwrightObj::TypeLibrary()
{
    return &RiffwrightTypeLib();
}
const CoClassInfo& RiffwrightObj::ClassInfo()
{
    return RiffwrightCoClass();
}
const CanvasImage* RiffwrightObj::Icon()
{
    return LoadIconResource(IDI_RIFFWRIGHT);
}

HRESULT RiffwrightObj::FinalConstruct()
{
    return StockFinalConstruct(ScreenPixelsToHimetric(kSizePixels));
}

void* RiffwrightObj::GetInterface(REFIID riid)
{
    // COM identity requires the same IUnknown pointer on every query, so one fixed base answers
    // for all three ids.
    if (riid == IID_IUnknown || riid == IID_IRiffwrightObj || riid == IID_IDispatch)
        return InterfaceCast<IRiffwrightObj>(this);
    return StockInterface(riid);
}

// --- conversion ---

HRESULT RiffwrightObj::StopConversion()
{
    m_pEngine->ReleaseGraph();
    return S_OK;
}

HRESULT RiffwrightObj::StartConversion()
{
    // Both run values are set before the engine starts, so a host reading TimeElapsed or
    // EncodeFramerate from an event raised during the start sees the new run's figures.
    StampStartTime();
    // Without this, a run after one last read at 60 s would report (2 - 60) * 25 = -1450 frames at
    // its 2 s mark at 25 fps.
    m_dLastProgress = 0.0;
    // Failures reach the host as Error events, never through this status.
    m_pEngine->StartEngine(m_bstrSourceFile, m_bstrOutputFile, m_bstrVideoCodec, m_bstrAudioCodec);
    return S_OK;
}

void RiffwrightObj::StampStartTime()
{
    m_tStart = static_cast<LONG>(WallClockSeconds());
}

HRESULT RiffwrightObj::get_TimeElapsed(double* pVal)
{
    // A stamp of 0 means never started and gives 0.0 instead of the whole clock value; a stamp of
    // 1000 read at 1042 gives 42.0.
    if (!pVal) return E_POINTER;
    *pVal = m_tStart == 0 ? 0.0 : static_cast<double>(WallClockSeconds() - m_tStart);
    return S_OK;
}

HRESULT RiffwrightObj::get_EstTimeRemaining(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return S_OK;
}

// Reading changes state: the value is the frames since the previous read, so two pollers would
// split the count between them. At 30 fps, reads at 2.0 s and 3.5 s give 60 and then 45, and
// another read at 3.5 s gives 0.
HRESULT RiffwrightObj::get_EncodeFramerate(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    double progress = 0.0;
    get_Progress(&progress);
    EncodeFramerateReading reading = NextEncodeFramerate(progress, m_dLastProgress, m_pEngine->m_fOutputFPS);
    // While the position is still 0 the rule hands back the old value, so this store changes
    // nothing.
    m_dLastProgress = reading.lastProgress;
    *pVal = reading.frames;
    return S_OK;
}

HRESULT RiffwrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    // Counted in 100-nanosecond units, hence the factor 1e-7: 25,000,000 becomes 2.5 seconds.
    REFERENCE_TIME duration = 0;
    m_pEngine->GetDuration(&duration);  // without a run it answers E_POINTER and 0
    *pVal = static_cast<double>(duration) * 1e-7;
    return S_OK;
}

HRESULT RiffwrightObj::get_Progress(double* pVal)
{
    if (!pVal) return E_POINTER;
    // Starts at 0 and the engine's result is not passed on, so a host polling without a position
    // reads 0.0 with S_OK.
    REFERENCE_TIME position = 0;
    m_pEngine->GetCurrentPosition(&position);
    *pVal = static_cast<double>(position) * 1e-7;
    return S_OK;
}

// --- job settings ---

HRESULT RiffwrightObj::get_SourceFile(BSTR* pVal)
{
    return CopyOut(m_bstrSourceFile, pVal);
}
HRESULT RiffwrightObj::get_OutputFile(BSTR* pVal)
{
    return CopyOut(m_bstrOutputFile, pVal);
}
HRESULT RiffwrightObj::get_CurrentVideoCodecGuid(BSTR* pVal)
{
    return CopyOut(m_bstrVideoCodec, pVal);
}
HRESULT RiffwrightObj::get_CurrentAudioCodecGuid(BSTR* pVal)
{
    return CopyOut(m_bstrAudioCodec, pVal);
}

HRESULT RiffwrightObj::put_SourceFile(const BSTR& newVal)
{
    // Stored unchecked; the engine is given it at the next StartConversion.
    m_bstrSourceFile = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::put_OutputFile(const BSTR& newVal)
{
    m_bstrOutputFile = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::put_CurrentVideoCodecGuid(const BSTR& newVal)
{
    m_bstrVideoCodec = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::put_CurrentAudioCodecGuid(const BSTR& newVal)
{
    m_bstrAudioCodec = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::get_OutputWidth(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->m_nOutputWidth;
    return S_OK;
}

HRESULT RiffwrightObj::put_OutputWidth(LONG newVal)
{
    // Unlike the file names, this reaches the engine at once, with no range check.
    m_pEngine->m_nOutputWidth = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::get_OutputHeight(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->m_nOutputHeight;
    return S_OK;
}

HRESULT RiffwrightObj::put_OutputHeight(LONG newVal)
{
    m_pEngine->m_nOutputHeight = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::get_OutputFPS(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->m_fOutputFPS;
    return S_OK;
}

HRESULT RiffwrightObj::put_OutputFPS(double newVal)
{
    // The engine keeps a float, so 29.97 reads back as about 29.9699993; do not compare the two
    // for equality.
    m_pEngine->m_fOutputFPS = static_cast<float>(newVal);
    return S_OK;
}

HRESULT RiffwrightObj::get_StartTime(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->m_dStartTime;
    return S_OK;
}

HRESULT RiffwrightObj::put_StartTime(double newVal)
{
    m_pEngine->m_dStartTime = newVal;
    return S_OK;
}

HRESULT RiffwrightObj::get_EndTime(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->m_dEndTime;
    return S_OK;
}

HRESULT RiffwrightObj::put_EndTime(double newVal)
{
    m_pEngine->m_dEndTime = newVal;
    return S_OK;
}

// --- codec choice ---

// The control never hands its choice back as an object: the result stays as the caller set it.
HRESULT RiffwrightObj::get_CurrentAudioCodec(IAVICodec**)
{
    return S_OK;
}
HRESULT RiffwrightObj::get_CurrentVideoCodec(IAVICodec**)
{
    return S_OK;
}

// With no codec object there is nothing to take over: the choice stays as it was.
HRESULT RiffwrightObj::put_CurrentAudioCodec(IAVICodec* newVal)
{
    if (!newVal) return S_OK;
    newVal->get_Guid(&m_bstrAudioCodec);  // a view of no entry writes nothing
    // Initialised because a view of no entry answers S_OK without writing; the engine's format
    // then becomes 0.
    LONG format = 0;
    newVal->get_CurrentFormat(&format);
    m_pEngine->m_nAudioFormat = format;
    return S_OK;
}

HRESULT RiffwrightObj::put_CurrentVideoCodec(IAVICodec* newVal)
{
    // Takes the identifier alone; the view's current format is not read, unlike in the audio case.
    if (newVal) newVal->get_Guid(&m_bstrVideoCodec);
    return S_OK;
}

// --- codec catalogue ---

HRESULT RiffwrightObj::ListAVICompressionCodecs(EnumMediaCategory category)
{
    m_pEngine->Catalogue().ListCategory(category);
    return S_OK;
}

HRESULT RiffwrightObj::get_CodecCount(EnumMediaCategory category, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pEngine->Catalogue().Count(category);
    return S_OK;
}

HRESULT RiffwrightObj::get_AudioCodec(LONG Index, IAVICodec** pVal)
{
    return MakeCodecView(convCategoryAudio, Index, pVal);
}

HRESULT RiffwrightObj::get_VideoCodec(LONG Index, IAVICodec** pVal)
{
    return MakeCodecView(convCategoryVideo, Index, pVal);
}

// Every call makes a new object, by class id as any client would; an index outside the list
// gives a view of no entry.
HRESULT RiffwrightObj::MakeCodecView(EnumMediaCategory category, LONG index, IAVICodec** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Holds the new object's reference until Detach passes it to the caller, so an early return
    // releases the object and leaves the result null.
    ComPtr<IAVICodec> codec;
    if (FAILED(
            CoCreateInstance(CLSID_AVICodec, nullptr, CLSCTX_ALL, IID_IAVICodec, codec.ReleaseAndGetVoidAddressOf())))
        return E_POINTER;
    ComPtr<IAVICodecBinding> binding = codec.As<IAVICodecBinding>();
    if (!binding) return E_POINTER;  // not our codec class
    binding->BindEntry(m_pEngine->Catalogue().Entry(category, index));
    *out = codec.Detach();
    return S_OK;
}

HRESULT RiffwrightObj::FindSpecialCodec(const BSTR& Name, BSTR* pstrResult)
{
    if (!pstrResult) return E_POINTER;
    // With no match the result is left untouched and the call still answers S_OK, so callers
    // should pass in an empty string and test it afterwards.
    if (const BSTR* guid = m_pEngine->Catalogue().FindSpecialCodec(Name)) *pstrResult = BSTR(guid->Str());
    return S_OK;
}

// The host's window handle travels as a 32-bit integer; the dialogs never fail.
HRESULT RiffwrightObj::ShowCodecAboutBox(LONG HwndParent, const BSTR& CodecGuid)
{
    // Going through intptr_t widens the value with its sign before it becomes a pointer: on a
    // 64-bit build -2 turns into 0xFFFFFFFFFFFFFFFE.
    CodecCatalogue::ShowCodecAboutBox(reinterpret_cast<HWND>(static_cast<intptr_t>(HwndParent)), CodecGuid);
    return S_OK;
}
HRESULT RiffwrightObj::ShowCodecConfigBox(LONG HwndParent, const BSTR& CodecGuid)
{
    CodecCatalogue::ShowCodecConfigBox(reinterpret_cast<HWND>(static_cast<intptr_t>(HwndParent)), CodecGuid);
    return S_OK;
}

// --- events ---

void RiffwrightObj::Fire_AboutToRun()
{
    FireEvent(DISPID_AboutToRun, {});
}
void RiffwrightObj::Fire_Complete()
{
    FireEvent(DISPID_Complete, {});
}

void RiffwrightObj::Fire_Error(LONG errorNumber, const BSTR& errorMessage)
{
    std::vector<VARIANT> args;
    // Number first, then message, the same order as this method's parameters.
    args.push_back(VARIANT::I4(errorNumber));
    args.push_back(VARIANT::Str(errorMessage));
    FireEvent(DISPID_Error, std::move(args));
}
