/*
 * Implements a COM object that exercises a client: it answers calls with in-out and output
 * parameters, fires events, and saves itself to a stream. FinalConstruct must run before anything
 * fires, as it creates the event connection point and the hidden window that the other methods
 * use. Fire raises its event inside the call, while FireLater posts a message to that window and
 * WindowProc raises the event once the thread pumps messages. Load and Save share a fixed
 * eight-byte record.
 */
#include "AutomateTestObject.h"

#include <string>

namespace {

constexpr UINT kMsgFireLater = WM_APP + 1;
// Written by Save and used by Load as the highest version it accepts.
constexpr uint32_t kPersistVersion = 0x0100;

ComModule s_module;

void PutLe32(uint8_t* p, uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 0x0100 is stored as 00 01 00 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift. As a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

ComModule& AutomateTestObject::Module()
{
    return s_module;
}

HRESULT AutomateTestObject::FinalConstruct()
{
    m_events.emplace(ControllingUnknown(), kIidAutomateTestEvents);
    // Created after m_events because WindowProc fires through it. The window gets this as its
    // context, and a null window makes construction fail.
    m_wndNotify = CreateMessageWindow(&AutomateTestObject::WindowProc, this);
    return m_wndNotify ? S_OK : E_FAIL;
}

AutomateTestObject::~AutomateTestObject()
{
    // The window holds a raw pointer to this object, so it must not outlive it. The handle is null
    // if FinalConstruct failed.
    if (m_wndNotify) DestroyWindow(m_wndNotify);
}

void* AutomateTestObject::GetInterface(REFIID riid)
{
    // IUnknown and IDispatch are both reached through this one base, so repeated queries for
    // IUnknown give the same pointer, as COM identity requires.
    IAutomateTest* primary = this;
    if (riid == IID_IUnknown) return static_cast<IUnknown*>(primary);
    if (riid == IID_IDispatch) return static_cast<IDispatch*>(primary);
    if (riid == IAutomateTest::iid) return primary;
    if (riid == IConnectionPointContainer::iid) return static_cast<IConnectionPointContainer*>(this);
    if (riid == IPersistStreamInit::iid) return static_cast<IPersistStreamInit*>(this);
    if (riid == IPersist::iid) return static_cast<IPersist*>(static_cast<IPersistStreamInit*>(this));
    // When the flag is off both class info interfaces are refused together, and a client has to
    // find the event interface some other way.
    if (m_bProvidesClassInfo) {
        if (riid == IProvideClassInfo2::iid) return static_cast<IProvideClassInfo2*>(this);
        if (riid == IProvideClassInfo::iid)
            return static_cast<IProvideClassInfo*>(static_cast<IProvideClassInfo2*>(this));
    }
    return nullptr;
}

// QueryInterface adds a reference that passes to the caller, who must release it. The result stays
// null if the query fails.
IDispatch* AutomateTestObject::NewSelfReference()
{
    IDispatch* self = nullptr;
    ControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&self));
    return self;
}

// Three repeats of "ab" give "ababab", length 6, half 3 and even true; one of "abc" gives length
// 3, half 1.5 and even false. A count of 0 gives an empty string, which is even. A count outside 0
// to 1000 returns before any output is written.
HRESULT AutomateTestObject::Repeat(int32_t count, BSTR* text, int32_t* length, double* half, VARIANT_BOOL* even,
                                   BSTR* original)
{
    if (count < 0 || count > 1000) return E_INVALIDARG;
    *original = *text;
    // Built apart from text, which is read again on each pass. Appending to text itself would
    // double it each time.
    std::u16string repeated;
    for (int32_t i = 0; i < count; ++i) repeated += text->Str();
    *text = BSTR(repeated);
    *length = static_cast<int32_t>(repeated.size());
    *half = *length / 2.0;
    *even = *length % 2 == 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT AutomateTestObject::Fire(int32_t number, const BSTR& message)
{
    m_events->FireEvent(kDispidNotified, {VARIANT::I4(number), VARIANT::Str(message)});
    return S_OK;
}

HRESULT AutomateTestObject::FireLater(int32_t value)
{
    // Going through uint32_t stops sign extension in a 64-bit WPARAM: -1 travels as 0xFFFFFFFF,
    // and WindowProc casts it back to -1.
    return PostMessage(m_wndNotify, kMsgFireLater, static_cast<WPARAM>(static_cast<uint32_t>(value)), 0) ? S_OK
                                                                                                         : E_FAIL;
}

LRESULT AutomateTestObject::WindowProc(HWND, UINT msg, WPARAM wParam, LPARAM, void* context)
{
    if (msg == kMsgFireLater) {
        auto* self = static_cast<AutomateTestObject*>(context);
        self->m_events->FireEvent(kDispidDelayed, {VARIANT::I4(static_cast<int32_t>(static_cast<uint32_t>(wParam)))});
    }
    return 0;
}

HRESULT AutomateTestObject::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    // The optional must already be filled by FinalConstruct. &* yields the address of the
    // connection point inside it, the only one this object offers.
    return EnumConnectionPointsOf({&*m_events}, out);
}

HRESULT AutomateTestObject::FindConnectionPoint(REFIID riid, IConnectionPoint** out)
{
    return FindConnectionPointIn({&*m_events}, riid, out);
}

HRESULT AutomateTestObject::GetClassID(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = m_clsid;
    return S_OK;
}

HRESULT AutomateTestObject::IsDirty()
{
    // S_FALSE is also a success code, so callers must compare with S_OK and not use SUCCEEDED.
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT AutomateTestObject::Load(IStream* stream)
{
    if (!stream) return E_POINTER;
    uint8_t bytes[8] = {};
    ULONG read = 0;
    HRESULT hr = stream->Read(bytes, sizeof bytes, &read);
    if (FAILED(hr)) return hr;
    // A stream may report success and still deliver fewer bytes, so the count is checked too. The
    // number and dirty flag change only after all checks pass.
    if (read != sizeof bytes) return STG_E_READFAULT;
    if (GetLe32(bytes) > kPersistVersion) return E_FAIL;
    m_nNumber = static_cast<int32_t>(GetLe32(bytes + 4));
    m_bDirty = false;
    return S_OK;
}

HRESULT AutomateTestObject::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream) return E_POINTER;
    uint8_t bytes[8];
    // The version fills bytes 0 to 3 and the number bytes 4 to 7, so -2 is written as 00 01 00 00
    // FE FF FF FF.
    PutLe32(bytes, kPersistVersion);
    PutLe32(bytes + 4, static_cast<uint32_t>(m_nNumber));
    HRESULT hr = stream->Write(bytes, sizeof bytes, nullptr);
    // The flag survives a failed write, and also a save for which the caller did not ask to clear
    // it, such as writing a copy.
    if (SUCCEEDED(hr) && clearDirty) m_bDirty = false;
    return hr;
}

// Must match the size of the record that Save writes.
HRESULT AutomateTestObject::GetSizeMax(ULONGLONG* size)
{
    if (!size) return E_POINTER;
    *size = 8;
    return S_OK;
}

HRESULT AutomateTestObject::InitNew()
{
    return S_OK;
}

HRESULT AutomateTestObject::GetClassInfo(ITypeInfo** out)
{
    return CreateTypeInfo(&kAutomateTestCoClass, &kAutomateTestLibrary, out);
}

HRESULT AutomateTestObject::GetGUID(DWORD kind, GUID* out)
{
    if (!out) return E_POINTER;
    // Only the default source interface can be asked for; it is the same id the connection point
    // was created with, so a client can connect with the answer.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *out = kIidAutomateTestEvents;
    return S_OK;
}
