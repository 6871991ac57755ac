/*
 * Builds compressor devices out of plain descriptions, so that a test can decide what the calling
 * code finds and which steps fail. A device is reached through the category enumerator or by
 * parsing its display name. Both give a moniker, which hands out a property bag or creates a
 * filter whose pins list the described formats. Dialog and property frame requests are recorded
 * instead of shown. The registered devices and both records are process-wide lists without
 * locking, and RegisteredDevices and RecordingFrame hook into the media layer for as long as they
 * live.
 */
#include "riffwright/device_doubles.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "com/moniker.h"
#include "media/core/enumerators.h"
#include "media/graph/filter_base.h"

namespace doubles {
namespace {

class DoubleFilter;

class DoublePin : public BasePin, public IAMStreamConfig {
public:
    // Bases are initialized before members, so desc.direction is read before desc is moved into
    // m_desc.
    DoublePin(BaseFilter* filter, Pin desc)
        : BasePin(filter, desc.direction == PINDIR_OUTPUT ? u"Out" : u"In", desc.direction), m_desc(std::move(desc))
    {
    }

    // Both bases bring in the IUnknown methods. Sending them to BasePin gives the pin one
    // reference count and one interface lookup.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return BasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return BasePin::AddRef(); }
    ULONG Release() override { return BasePin::Release(); }

    HRESULT Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE&) override { return S_FALSE; }

    HRESULT SetFormat(const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT GetFormat(AM_MEDIA_TYPE**) override { return E_NOTIMPL; }
    HRESULT GetNumberOfCapabilities(int* count, int* size) override
    {
        // The exception leaves a COM method before count and size are written, so the caller has
        // to catch it and must not use either value.
        if (m_desc.throwOnCount) throw std::runtime_error("a driver that throws");
        *count = static_cast<int>(m_desc.capabilities.size());
        *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) override
    {
        if (!mt) return E_POINTER;
        if (index < 0 || size_t(index) >= m_desc.capabilities.size()) return E_INVALIDARG;
        const Capability& c = m_desc.capabilities[size_t(index)];
        // One entry can fail while its neighbours work, so the reported count may be higher than
        // the number of formats that can be read.
        if (c.fails) return E_FAIL;
        if (!c.waveFormat) {
            // An entry without a wave format yields a video type, which lets a test check that the
            // caller looks at the type before reading audio fields. The caps buffer is not touched
            // on this path.
            AM_MEDIA_TYPE video = MakeVideoType(MEDIASUBTYPE_RGB24, 16, 16, 0);
            *mt = CreateMediaType(&video);
            return S_OK;
        }
        WAVEFORMATEX wfx;
        wfx.wFormatTag = 0x1234;
        wfx.nChannels = c.channels;
        wfx.nSamplesPerSec = c.samplesPerSec;
        wfx.nAvgBytesPerSec = c.avgBytesPerSec;
        wfx.nBlockAlign = 1;
        AM_MEDIA_TYPE audio = MakeAudioType(wfx);
        *mt = CreateMediaType(&audio);
        if (caps) *reinterpret_cast<AUDIO_STREAM_CONFIG_CAPS*>(caps) = AUDIO_STREAM_CONFIG_CAPS();
        return S_OK;
    }

protected:
    void* GetPinInterface(REFIID riid) override
    {
        // With streamConfig off, the pin looks like one that offers no format list. The cast
        // matters, since the void pointer must hold the address of exactly this interface.
        if (riid == IID_IAMStreamConfig && m_desc.streamConfig) return static_cast<IAMStreamConfig*>(this);
        return nullptr;
    }

private:
    Pin m_desc;
};

class DoubleFilter : public BaseFilter, public ISpecifyPropertyPages, public IAMVfwCompressDialogs {
public:
    explicit DoubleFilter(Device device)
        : BaseFilter(GUID_NULL, Utf8ToUtf16(device.filterName)), m_device(std::move(device))
    {
        // The pins are built from m_device because the parameter has already been moved from.
        for (const Pin& pin : m_device.pins) m_pins.push_back(std::make_unique<DoublePin>(this, pin));
    }

    void* GetInterface(REFIID riid)
    {
        // A device offers at most one of the two dialog interfaces, chosen by its description.
        // Other requests go on to the base filter.
        if (riid == IID_ISpecifyPropertyPages && m_device.dialogs == Dialogs::PropertyPages)
            return static_cast<ISpecifyPropertyPages*>(this);
        if (riid == IID_IAMVfwCompressDialogs && m_device.dialogs == Dialogs::Vfw)
            return static_cast<IAMVfwCompressDialogs*>(this);
        return GetFilterInterface(riid);
    }
    int PinCount() override { return static_cast<int>(m_pins.size()); }
    BasePin* PinAt(int index) override
    {
        return index >= 0 && size_t(index) < m_pins.size() ? m_pins[size_t(index)].get() : nullptr;
    }

    HRESULT GetPages(CAUUID* pages) override
    {
        pages->pElems = m_device.pages;
        pages->cElems = static_cast<ULONG>(m_device.pages.size());
        return S_OK;
    }

    HRESULT ShowDialog(int dialog, HWND hwnd) override
    {
        // The two query codes get the described answer and are not recorded. Any other code counts
        // as a request to show a dialog and is logged under the device's display name.
        if (dialog == VfwCompressDialog_QueryConfig) return m_device.queryConfig;
        if (dialog == VfwCompressDialog_QueryAbout) return m_device.queryAbout;
        DialogRequests().push_back({m_device.displayName, dialog, hwnd});
        return S_OK;
    }
    HRESULT GetState(void*, int*) override { return E_NOTIMPL; }
    HRESULT SetState(void*, int) override { return E_NOTIMPL; }
    HRESULT SendDriverMessage(int, long, long) override { return E_NOTIMPL; }

private:
    Device m_device;
    std::vector<std::unique_ptr<DoublePin>> m_pins;
};

// Keeps its own copy of the description, so it goes on working after the registered list is
// cleared.
class DoubleMoniker : public ComObjectRoot, public IMoniker {
public:
    explicit DoubleMoniker(Device device) : m_device(std::move(device)) {}
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IMoniker::iid) return static_cast<IMoniker*>(this);
        return nullptr;
    }

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (m_device.bindFails) return E_FAIL;
        // Each bind creates a new filter from the description.
        return ComObject<DoubleFilter>::CreateInstance(nullptr, riid, ppv, m_device);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (m_device.bagFails) return E_FAIL;
        std::map<std::u16string, VARIANT> values;
        // Without a friendly name the bag is still created, but empty. That is a different case
        // from bagFails, where there is no bag at all.
        if (m_device.friendlyName) values[u"FriendlyName"] = VARIANT::Str(std::string_view(*m_device.friendlyName));
        ComPtr<IPropertyBag> bag;
        HRESULT hr = CreatePropertyBag(values, bag.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        return bag->QueryInterface(riid, ppv);
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, BSTR* name) override
    {
        if (m_device.displayNameFails) return E_FAIL;
        *name = BSTR::FromUtf8(m_device.displayName);
        return S_OK;
    }

private:
    Device m_device;
};

HRESULT MakeMoniker(const Device& device, IMoniker** out)
{
    return ComObject<DoubleMoniker>::CreateInstance(nullptr, IMoniker::iid, reinterpret_cast<void**>(out), device);
}

class DoubleDeviceEnumerator : public ComObjectRoot, public ICreateDevEnum {
public:
    explicit DoubleDeviceEnumerator(std::vector<Category> categories) : m_categories(std::move(categories)) {}
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return static_cast<ICreateDevEnum*>(this);
        return nullptr;
    }
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD) override
    {
        *out = nullptr;
        const std::vector<Device>* devices = nullptr;
        // The loop does not stop at a match, so if a category is given twice, the later one is
        // used.
        for (const Category& c : m_categories)
            if (c.clsid == category) devices = &c.devices;
        // An unknown or empty category gives S_FALSE and a null enumerator. SUCCEEDED accepts
        // S_FALSE, so callers must compare with S_OK or check the pointer.
        if (!devices || devices->empty()) return S_FALSE;
        std::vector<ComPtr<IMoniker>> monikers;
        for (const Device& d : *devices) {
            ComPtr<IMoniker> m;
            HRESULT hr = MakeMoniker(d, m.ReleaseAndGetAddressOf());
            if (FAILED(hr)) return hr;
            monikers.push_back(m);
        }
        return CreateMonikerEnumerator(std::move(monikers), out);
    }

private:
    std::vector<Category> m_categories;
};

std::vector<Device>& Registered()
{
    static std::vector<Device> devices;
    return devices;
}

HRESULT ParseTestName(IBindCtx*, const std::u16string& name, ULONG* eaten, IMoniker** out)
{
    *out = nullptr;
    for (const Device& d : Registered()) {
        // The whole name is compared, case included, and the first device that matches is used.
        if (Utf8ToUtf16(d.displayName) != name) continue;
        if (eaten) *eaten = static_cast<ULONG>(name.size());
        return MakeMoniker(d, out);
    }
    return MK_E_NOOBJECT;
}

std::vector<FrameRequest>& Frames()
{
    static std::vector<FrameRequest> frames;
    return frames;
}

HRESULT RecordFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, IUnknown**, ULONG pageCount,
                    const CLSID* pages, LCID)
{
    // The page ids are copied because the caller's array need only last for this call. Of the
    // objects just the count is kept, so no references are held.
    Frames().push_back({owner, caption ? caption : u"", objectCount, std::vector<GUID>(pages, pages + pageCount)});
    return S_OK;
}

}  // namespace

std::vector<DialogRequest>& DialogRequests()
{
    // The list grows across tests and nothing here empties it, so a test that counts requests
    // should clear it first.
    static std::vector<DialogRequest> requests;
    return requests;
}

HRESULT CreateDeviceEnumerator(std::vector<Category> categories, ICreateDevEnum** out)
{
    return ComObject<DoubleDeviceEnumerator>::CreateInstance(nullptr, IID_ICreateDevEnum, reinterpret_cast<void**>(out),
                                                             std::move(categories));
}

RegisteredDevices::RegisteredDevices(std::vector<Device> devices)
{
    // Replaces the list instead of adding to it, so two live instances would disturb each other.
    // The list is filled before the parser is registered, so a lookup cannot meet the old one.
    Registered() = std::move(devices);
    RegisterMonikerParser(u"@test:", &ParseTestName);
}

RegisteredDevices::~RegisteredDevices()
{
    // The parser is withdrawn before the list it reads is emptied.
    RegisterMonikerParser(u"@test:", nullptr);
    Registered().clear();
}

// The earlier handler is kept and put back by the destructor, so nested instances must end in
// reverse order. They share one list, and an inner one empties it for the outer.
RecordingFrame::RecordingFrame() : m_previous(SetPropertyFrameHandler(&RecordFrame))
{
    Frames().clear();
}

RecordingFrame::~RecordingFrame()
{
    SetPropertyFrameHandler(m_previous);
    Frames().clear();
}

const std::vector<FrameRequest>& RecordingFrame::Requests() const
{
    // This refers to the shared list, which the destructor clears, so copy whatever is needed
    // later.
    return Frames();
}

}  // namespace doubles
