// Device monikers of the compressors and the system device enumerator that lists them.
#include <map>

#include "com/factory.h"
#include "media/core/enumerators.h"
#include "media/core/media_module.h"
#include "media/devices/compressor.h"
#include "media/devices/compressor_catalog.h"
#include "media/devices/devenum.h"

namespace {

// Names one catalogue entry and holds nothing else, so each bind builds its result afresh from the
// descriptor. The bind context and the moniker to the left are ignored.
class DeviceMoniker : public ComObjectRoot, public IMoniker {
public:
    explicit DeviceMoniker(const CompressorDescriptor* descriptor) : m_descriptor(descriptor) {}
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IMoniker::iid) return static_cast<IMoniker*>(this);
        return nullptr;
    }

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        ComPtr<IBaseFilter> filter;
        // The local pointer owns the new filter. If the filter lacks the requested interface, that
        // reference is dropped on return and the caller gets the error with a null pointer.
        HRESULT hr = CreateCompressorFilter(*m_descriptor, filter.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        return filter->QueryInterface(riid, ppv);
    }

    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The interface is checked first, so no property bag is built for a request that cannot be
        // met.
        if (!(riid == IPropertyBag::iid) && !(riid == IID_IUnknown)) return E_NOINTERFACE;
        std::map<std::u16string, VARIANT> values;
        values[u"FriendlyName"] = VARIANT::Str(std::string_view(m_descriptor->friendlyName));
        const CLSID& clsid = m_descriptor->kind == CompressorKind::Audio
                                 ? CLSID_ACMWrapper
                                 : (m_descriptor->softwareFilter ? CLSID_DVVideoEnc : CLSID_AVICo);
        values[u"CLSID"] = VARIANT::Str(std::string_view(GuidToString(clsid)));
        // Audio compressors and software filters have no FccHandler entry at all, so a reader must
        // expect it to be missing.
        if (m_descriptor->kind == CompressorKind::Video && !m_descriptor->softwareFilter)
            values[u"FccHandler"] = VARIANT::Str(std::string_view(m_descriptor->deviceName));
        ComPtr<IPropertyBag> bag;
        HRESULT hr = CreatePropertyBag(values, bag.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        return bag->QueryInterface(riid, ppv);
    }

    HRESULT GetDisplayName(IBindCtx*, IMoniker*, BSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = BSTR(m_descriptor->DisplayName());
        return S_OK;
    }

private:
    const CompressorDescriptor* m_descriptor;  // static table entry
};

// The moniker keeps the address of d, so pass the catalogue entry itself and never a local copy.
HRESULT MakeMoniker(const CompressorDescriptor& d, IMoniker** out)
{
    return ComObject<DeviceMoniker>::CreateInstance(nullptr, IMoniker::iid, reinterpret_cast<void**>(out), &d);
}

bool StartsWith(const std::u16string& s, std::u16string_view prefix)
{
    return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

}  // namespace

HRESULT ParseDeviceDisplayName(IBindCtx*, const std::u16string& name, ULONG* eaten, IMoniker** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Stays 0 on every failure; the full length is stored only once the moniker exists.
    if (eaten) *eaten = 0;
    std::u16string rest;
    // Both prefixes are 11 characters long, so what remains starts at the category's opening
    // brace. The comparison is case-sensitive.
    if (StartsWith(name, u"@device:cm:") || StartsWith(name, u"@device:sw:"))
        rest = name.substr(11);
    else
        return MK_E_SYNTAX;
    // "{category}\<name>"
    size_t slash = rest.find(u'\\');
    // A backslash with nothing after it is a syntax error too, since the device name would be
    // empty.
    if (slash == std::u16string::npos || slash + 1 >= rest.size()) return MK_E_SYNTAX;
    GUID category;
    // The brace is required separately, whatever forms GuidFromString takes. Reading rest[0] is
    // valid because a backslash was found, so the text is not empty.
    if (!GuidFromString(Utf16ToUtf8(rest.substr(0, slash)), &category) || rest[0] != u'{') return MK_E_SYNTAX;
    // The lookup uses the whole display name; the parsed category serves just to tell a malformed
    // name from an unknown device.
    const CompressorDescriptor* d = FindCompressor(name);
    if (!d) return MK_E_NOOBJECT;
    HRESULT hr = MakeMoniker(*d, out);
    if (SUCCEEDED(hr) && eaten) *eaten = static_cast<ULONG>(name.size());
    return hr;
}

namespace {

// Builds the complete list of monikers at the call, so the enumerator it hands out works on a
// snapshot.
class SystemDeviceEnum : public ComObjectRoot, public ICreateDevEnum {
public:
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return static_cast<ICreateDevEnum*>(this);
        return nullptr;
    }

    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD flags) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Other flag bits are dropped first. A call with just unknown bits therefore ends up with
        // 0 and lists every kind, the same as flags of 0.
        DWORD kinds = flags & (CDEF_DEVMON_FILTER | CDEF_DEVMON_CMGR_DEVICE);
        std::vector<ComPtr<IMoniker>> monikers;
        for (const CompressorDescriptor* d : AvailableCompressors(category)) {
            // With CDEF_DEVMON_FILTER alone, kinds is 1: a codec tests 1 & 2, gets 0 and is
            // skipped, while a software filter tests 1 & 1 and stays.
            if (kinds && !(kinds & (d->softwareFilter ? CDEF_DEVMON_FILTER : CDEF_DEVMON_CMGR_DEVICE))) continue;
            ComPtr<IMoniker> m;
            HRESULT hr = MakeMoniker(*d, m.ReleaseAndGetAddressOf());
            // One failure fails the whole call, and the monikers made so far are released with the
            // vector.
            if (FAILED(hr)) return hr;
            monikers.push_back(std::move(m));
        }
        if (monikers.empty()) return S_FALSE;
        return CreateMonikerEnumerator(std::move(monikers), out);
    }
};

}  // namespace

// The class object CoCreateInstance finds for CLSID_SystemDeviceEnum (registration.cpp).
IClassFactory* SystemDeviceEnumFactory()
{
    // Built on the first call and shared by later ones. The pointer is returned without an added
    // reference.
    static ClassFactory<SystemDeviceEnum> factory;
    return &factory;
}
