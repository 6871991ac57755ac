/*
 * Presents one conversion engine to a host as an OLE control. File names and codec ids wait in the
 * control until StartConversion passes them on, while size, frame rate and time range are written
 * straight into the engine; the progress reads query the engine on each call. FinalConstruct must
 * run before events or connection-point calls, since it makes the two points they dereference.
 * Codec views are separate COM objects bound to entries of the engine's catalogue. Of all this,
 * only the extent is persisted, through one save and load pair shared by the stream and storage
 * interfaces.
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

constexpr LONG kIconPixels = 32;
// SaveState writes this number and LoadState accepts it or anything lower, so a changed layout
// needs a higher one for existing readers to refuse it.
constexpr DWORD kPersistVersion = 0x0300;
constexpr ULONG kPersistSize = 12;  // version, _cx, _cy
// Load and Save on a storage must agree on this name; under another name, states already stored
// would not be found.
constexpr const char16_t* kContentsStream = u"Contents";

// Registered as MiscStatus\1: recompose on resize, can't link inside, inside out, activate
// when visible, invisible at run time, set client site first.
constexpr DWORD kMiscStatusContent = 0x1 | 0x10 | 0x80 | 0x100 | 0x400 | 0x20000;

// A never-set string reads as "", not as an absent one.
HRESULT CopyOut(const BSTR& value, BSTR* out)
{
    // A null `out` is skipped with S_OK, unlike the numeric getters, which answer E_POINTER.
    if (out) *out = BSTR(value.Str());
    return S_OK;
}

void PutLE32(uint8_t* p, uint32_t v)
{
    // Lowest byte first whatever the machine's byte order: 0x0300 becomes 00 03 00 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLE32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would shift into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A stream may report success and still deliver fewer bytes than asked, at its end for example.
// That case becomes STG_E_READFAULT, so callers never decode a partly filled buffer.
HRESULT ReadExactly(IStream* stream, uint8_t* buffer, ULONG size)
{
    ULONG read = 0;
    HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : STG_E_READFAULT;
}

LONG ScreenDpi(int index)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    // Falls back to 96 when the device reports nothing usable, so the pixel conversion never gets
    // a zero or negative resolution.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

// The engine receives `this` while the control is still being built and its connection points do
// not exist yet, so it may keep the pointer here but must not fire events through it.
RiffwrightObj::RiffwrightObj() : m_pEngine(std::make_unique<CConversionEngine>(this))
{
    m_hIcon = LoadIconResource(IDI_RIFFWRIGHT);
}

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

HRESULT RiffwrightObj::FinalConstruct()
{
    // The points need the controlling identity, which is why they are made here and not in the
    // constructor. FireEvent and ConnectionPoints dereference both without a test.
    m_cpPropertyNotify.emplace(ControllingUnknown(), IPropertyNotifySink::iid);
    m_cpEvents.emplace(ControllingUnknown(), DIID__IRiffwrightObjEvents);

    // HIMETRIC units are hundredths of a millimetre: 32 pixels at 96 dpi come to about 847. The
    // axes are converted separately because their resolutions may differ.
    m_sizeExtent.cx = PixelsToHimetric(kIconPixels, ScreenDpi(LOGPIXELSX));
    m_sizeExtent.cy = PixelsToHimetric(kIconPixels, ScreenDpi(LOGPIXELSY));
    m_sizeNatural = m_sizeExtent;
    SIZEL extent = m_sizeExtent;
    // Asks for the size already held, so the call succeeds without marking the control as changed.
    // From the next line on, auto-size refuses any other size.
    SetExtent(DVASPECT_CONTENT, &extent);
    m_bAutoSize = true;
    m_rcPos.right = m_rcPos.left + kIconPixels;
    m_rcPos.bottom = m_rcPos.top + kIconPixels;
    return S_OK;
}

void* RiffwrightObj::GetInterface(REFIID riid)
{
    // The three ids share one base pointer, which keeps the object's COM identity the same however
    // it is queried.
    if (riid == IID_IUnknown || riid == IID_IRiffwrightObj || riid == IID_IDispatch)
        return InterfaceCast<IRiffwrightObj>(this);
    if (riid == IViewObject::iid) return InterfaceCast<IViewObject>(this);
    if (riid == IOleObject::iid) return InterfaceCast<IOleObject>(this);
    // IPersist is a base of both persistence interfaces, so a plain cast to it would be ambiguous;
    // the stream one is chosen to answer for it.
    if (riid == IPersistStreamInit::iid || riid == IPersist::iid) return InterfaceCast<IPersistStreamInit>(this);
    if (riid == IConnectionPointContainer::iid) return InterfaceCast<IConnectionPointContainer>(this);
    if (riid == IPersistStorage::iid) return InterfaceCast<IPersistStorage>(this);
    // IProvideClassInfo2 extends IProvideClassInfo, so one pointer serves both ids.
    if (riid == IProvideClassInfo::iid || riid == IProvideClassInfo2::iid)
        return InterfaceCast<IProvideClassInfo2>(this);
    return nullptr;
}

// --- conversion ---

HRESULT RiffwrightObj::StopConversion()
{
    m_pEngine->ReleaseGraph();
    return S_OK;
}

HRESULT RiffwrightObj::StartConversion()
{
    // Stamp and progress base are reset before the engine starts, so that an event handler reading
    // TimeElapsed or EncodeFramerate during the start does not measure from the previous run.
    StampStartTime();
    m_dLastProgress = 0.0;
    // Failures reach the host as Error events, never through this status.
    m_pEngine->StartEngine(m_bstrSourceFile, m_bstrOutputFile, m_bstrVideoCodec, m_bstrAudioCodec);
    return S_OK;
}

void RiffwrightObj::StampStartTime()
{
    m_tStart = static_cast<LONG>(WallClockSeconds());
}

// Gives the seconds since the last stamp, or 0 before the first: a stamp of 1000 read at 1012
// gives 12.0. StopConversion does not touch the stamp itself.
HRESULT RiffwrightObj::get_TimeElapsed(double* pVal)
{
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

// Reading this property changes state: each read with a position and a rate becomes the base for
// the next. At 25 frames per second, going from 10.0 to 12.0 seconds gives 50, and a second read
// at the same position gives 0. Two pollers would therefore split the count between them.
HRESULT RiffwrightObj::get_EncodeFramerate(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    double progress = 0.0;
    get_Progress(&progress);
    EncodeFramerateReading reading = NextEncodeFramerate(progress, m_dLastProgress, m_pEngine->m_fOutputFPS);
    m_dLastProgress = reading.lastProgress;
    *pVal = reading.frames;
    return S_OK;
}

HRESULT RiffwrightObj::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    // REFERENCE_TIME counts units of 100 nanoseconds, hence the factor 1e-7: 50,000,000 units are
    // 5.0 seconds. The engine's status is dropped, so a host sees 0.0 rather than an error when
    // there is no run.
    REFERENCE_TIME duration = 0;
    m_pEngine->GetDuration(&duration);  // without a run it answers E_POINTER and 0
    *pVal = static_cast<double>(duration) * 1e-7;
    return S_OK;
}

HRESULT RiffwrightObj::get_Progress(double* pVal)
{
    if (!pVal) return E_POINTER;
    // Starts at 0 because the engine's status is not checked. get_EncodeFramerate relies on this,
    // taking exactly 0.0 to mean that there is no position yet.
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
    // Only stored here; the engine sees the name at the next StartConversion. The output file and
    // the two codec ids work the same way.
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
    // The engine's field is the only copy, so the getter shows at once what was written, including
    // any change the engine makes.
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
    // Stored in single precision: 25 comes back exactly, but 29.97 reads back as roughly
    // 29.9699993, so a host should not compare the two for equality.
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
    // Writes straight into the member that StartConversion passes on, so the codec's id replaces
    // any set earlier through put_CurrentAudioCodecGuid.
    newVal->get_Guid(&m_bstrAudioCodec);  // a view of no entry writes nothing
    // Must start at 0: this module's AVICodec answers S_OK without writing a format, and the 0
    // then goes to the engine.
    LONG format = 0;
    newVal->get_CurrentFormat(&format);
    m_pEngine->m_nAudioFormat = format;
    return S_OK;
}

HRESULT RiffwrightObj::put_CurrentVideoCodec(IAVICodec* newVal)
{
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
    // A null `out`, a failed creation and a class without the binding interface all give the host
    // the same E_POINTER. In the last two cases its pointer has already been cleared.
    if (!out) return E_POINTER;
    *out = nullptr;
    // Holds the new object's reference, so the early returns release it; on success Detach hands
    // that reference to the caller.
    ComPtr<IAVICodec> codec;
    if (FAILED(
            CoCreateInstance(CLSID_AVICodec, nullptr, CLSCTX_ALL, IID_IAVICodec, codec.ReleaseAndGetVoidAddressOf())))
        return E_POINTER;
    ComPtr<IAVICodecBinding> binding = codec.As<IAVICodecBinding>();
    if (!binding) return E_POINTER;  // not our codec class
    // The entry goes over as a weak reference, so a view the host keeps does not prolong the
    // catalogue's data.
    binding->BindEntry(m_pEngine->Catalogue().Entry(category, index));
    *out = codec.Detach();
    return S_OK;
}

HRESULT RiffwrightObj::FindSpecialCodec(const BSTR& Name, BSTR* pstrResult)
{
    if (!pstrResult) return E_POINTER;
    // A name that is not found leaves the result untouched and still gives S_OK, so a caller must
    // preset the string to tell the two cases apart.
    if (const BSTR* guid = m_pEngine->Catalogue().FindSpecialCodec(Name)) *pstrResult = BSTR(guid->Str());
    return S_OK;
}

// The host's window handle travels as a 32-bit integer; the dialogs never fail.
HRESULT RiffwrightObj::ShowCodecAboutBox(LONG HwndParent, const BSTR& CodecGuid)
{
    // Going through intptr_t sign-extends the 32-bit value to pointer width, the way 64-bit
    // Windows expects a shortened window handle to be widened.
    CodecCatalogue::ShowCodecAboutBox(reinterpret_cast<HWND>(static_cast<intptr_t>(HwndParent)), CodecGuid);
    return S_OK;
}
HRESULT RiffwrightObj::ShowCodecConfigBox(LONG HwndParent, const BSTR& CodecGuid)
{
    CodecCatalogue::ShowCodecConfigBox(reinterpret_cast<HWND>(static_cast<intptr_t>(HwndParent)), CodecGuid);
    return S_OK;
}

// --- events ---

void RiffwrightObj::FireEvent(DISPID id, std::vector<VARIANT> args)
{
    // A sink may drop the host's last reference while we walk the sinks.
    ComPtr<IUnknown> keepAlive(ControllingUnknown());
    m_cpEvents->FireEvent(id, std::move(args));
}

void RiffwrightObj::Fire_AboutToRun()
{
    FireEvent(DISPID_AboutToRun, {});
}
void RiffwrightObj::Fire_Complete()
{
    FireEvent(DISPID_Complete, {});
}

// StartConversion always answers S_OK, so a host that does not listen to this event cannot learn
// why a run failed.
void RiffwrightObj::Fire_Error(LONG errorNumber, const BSTR& errorMessage)
{
    std::vector<VARIANT> args;
    args.push_back(VARIANT::I4(errorNumber));
    args.push_back(VARIANT::Str(errorMessage));
    FireEvent(DISPID_Error, std::move(args));
}

// The pointers lead into this object's own members: they are valid only after FinalConstruct and
// while the control lives.
std::vector<ConnectionPoint*> RiffwrightObj::ConnectionPoints()
{
    return {&*m_cpPropertyNotify, &*m_cpEvents};
}

HRESULT RiffwrightObj::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    return EnumConnectionPointsOf(ConnectionPoints(), out);
}

HRESULT RiffwrightObj::FindConnectionPoint(REFIID riid, IConnectionPoint** out)
{
    return FindConnectionPointIn(ConnectionPoints(), riid, out);
}

// --- class information ---

HRESULT RiffwrightObj::GetClassInfo(ITypeInfo** out)
{
    if (!out) return E_POINTER;
    return CreateTypeInfo(&RiffwrightCoClass(), &RiffwrightTypeLib(), out);
}

HRESULT RiffwrightObj::GetGUID(DWORD kind, GUID* out)
{
    if (!out) return E_POINTER;
    // Only the default event interface can be asked for. Other kinds clear the result first, so
    // the caller never reads a stale id.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *out = GUID_NULL;
        return E_INVALIDARG;
    }
    *out = DIID__IRiffwrightObjEvents;
    return S_OK;
}

// --- view and OLE object ---

HRESULT RiffwrightObj::Draw(DWORD aspect, ICanvas* canvas, const RECT* bounds)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!canvas || !bounds) return E_POINTER;
    // Only the top-left corner of `bounds` is used, so its width and height do not scale the icon.
    // Without an icon nothing is drawn and the call still succeeds.
    if (m_hIcon) canvas->DrawImage(bounds->left, bounds->top, *m_hIcon);
    return S_OK;
}

HRESULT RiffwrightObj::SetClientSite(IOleClientSite* site)
{
    m_spClientSite = site;
    return S_OK;
}

HRESULT RiffwrightObj::GetClientSite(IOleClientSite** out)
{
    return m_spClientSite.CopyTo(out);
}

// Auto-size: the control keeps its own extent; asking for exactly that one succeeds.
HRESULT RiffwrightObj::SetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    // The comparison is with the current extent, which LoadState may have replaced, so after a
    // load it is the loaded size that is accepted.
    if (m_bAutoSize) return size->cx == m_sizeExtent.cx && size->cy == m_sizeExtent.cy ? S_OK : E_FAIL;
    // Compared before the assignment below, so that setting the same size again does not ask the
    // host for a save.
    if (size->cx != m_sizeExtent.cx || size->cy != m_sizeExtent.cy) m_bRequiresSave = true;
    m_sizeExtent = *size;
    return S_OK;
}

HRESULT RiffwrightObj::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = m_sizeExtent;
    return S_OK;
}

// As registered under MiscStatus: the content aspect's flags, 0 for any other aspect.
HRESULT RiffwrightObj::GetMiscStatus(DWORD aspect, DWORD* status)
{
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatusContent : 0;
    return S_OK;
}

HRESULT RiffwrightObj::Close(DWORD)
{
    return S_OK;
}

// --- persistence: version 0x0300, then "_cx" and "_cy", little-endian ---

HRESULT RiffwrightObj::GetClassID(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = CLSID_Riffwright;
    return S_OK;
}

HRESULT RiffwrightObj::IsDirty()
{
    // S_FALSE is itself a success code, so callers must compare with S_OK instead of using
    // SUCCEEDED.
    return m_bRequiresSave ? S_OK : S_FALSE;
}

HRESULT RiffwrightObj::SaveState(IStream* stream)
{
    if (!stream) return E_POINTER;
    uint8_t bytes[kPersistSize];
    PutLE32(bytes, kPersistVersion);
    // The extent follows the version at offsets 4 and 8; a width of 847 is stored as 4F 03 00 00.
    // The unsigned cast keeps the bit pattern, and LoadState casts it back.
    PutLE32(bytes + 4, static_cast<uint32_t>(m_sizeExtent.cx));
    PutLE32(bytes + 8, static_cast<uint32_t>(m_sizeExtent.cy));
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes, kPersistSize, &written);
    if (FAILED(hr)) return hr;
    // A stream can accept fewer bytes without reporting failure; treating that as an error keeps
    // the changed flag set in both Save methods.
    return written == kPersistSize ? S_OK : E_FAIL;
}

// A state written by a later version is refused, as is a truncated one; either leaves the
// extent as it was.
HRESULT RiffwrightObj::LoadState(IStream* stream)
{
    if (!stream) return E_POINTER;
    uint8_t version[4];
    HRESULT hr = ReadExactly(stream, version, sizeof version);
    if (FAILED(hr)) return hr;
    // The version is judged before the rest is read, since a later layout might differ: 0x0301 is
    // refused, 0x0300 and lower are read as two extents.
    if (GetLE32(version) > kPersistVersion) return E_FAIL;
    // Both values are read into a local buffer first, so a stream that ends between them cannot
    // leave a new width beside an old height.
    uint8_t extent[8];
    hr = ReadExactly(stream, extent, sizeof extent);
    if (FAILED(hr)) return hr;
    // Assigned directly and not through SetExtent, which would refuse a stored size other than the
    // current one while auto-size is on.
    m_sizeExtent.cx = static_cast<LONG>(GetLE32(extent));
    m_sizeExtent.cy = static_cast<LONG>(GetLE32(extent + 4));
    m_bRequiresSave = false;
    return S_OK;
}

HRESULT RiffwrightObj::Load(IStream* stream)
{
    return LoadState(stream);
}

HRESULT RiffwrightObj::Save(IStream* stream, BOOL clearDirty)
{
    HRESULT hr = SaveState(stream);
    // The flag is cleared only after a complete write and only on request, so a host can save a
    // copy and the control still counts as changed.
    if (SUCCEEDED(hr) && clearDirty) m_bRequiresSave = false;
    return hr;
}

HRESULT RiffwrightObj::GetSizeMax(ULONGLONG* size)
{
    if (!size) return E_POINTER;
    *size = kPersistSize;
    return S_OK;
}

HRESULT RiffwrightObj::InitNew()
{
    // FinalConstruct has already set the default extent, so a new control needs nothing more.
    return S_OK;
}

HRESULT RiffwrightObj::InitNew(IStorage* storage)
{
    // The storage is checked but not kept. Each Load and Save uses the one passed to it, which
    // leaves SaveCompleted and HandsOffStorage nothing to take up or release.
    return storage ? S_OK : E_POINTER;
}

HRESULT RiffwrightObj::Load(IStorage* storage)
{
    if (!storage) return E_POINTER;
    ComPtr<IStream> stream;
    HRESULT hr = storage->OpenStream(kContentsStream, stream.ReleaseAndGetAddressOf());
    // A storage without the stream fails here with the storage's own code, before the extent or
    // the changed flag is touched.
    if (FAILED(hr)) return hr;
    return LoadState(stream.Get());
}

HRESULT RiffwrightObj::Save(IStorage* storage, BOOL)
{
    if (!storage) return E_POINTER;
    ComPtr<IStream> stream;
    HRESULT hr = storage->CreateStream(kContentsStream, stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    hr = SaveState(stream.Get());
    // After a failed write the flag stays as it was, so IsDirty still reports unsaved changes.
    if (SUCCEEDED(hr)) m_bRequiresSave = false;
    return hr;
}

HRESULT RiffwrightObj::SaveCompleted(IStorage*)
{
    return S_OK;
}
HRESULT RiffwrightObj::HandsOffStorage()
{
    return S_OK;
}
