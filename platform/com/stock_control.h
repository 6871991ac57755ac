// The stock plumbing of the encoder controls (the AVI, MPEG and WMV encoders): an auto-sized
// extent, its 12-byte persisted form (in a stream, and with `persistStorage` in a storage's
// "Contents" stream too), drawing the control's icon, class information and the container of
// the control's event point (with `propertyNotifyPoint`, a property-change point before it).
//
// StockControl<Self, options> is a base of the control class Self (which also derives from
// ComObjectRoot and is made concrete by ComObject<Self>). Self provides
//   static const CoClassInfo& ClassInfo();    its coclass; defaultSource is the event interface
//   static const TypeLibInfo* TypeLibrary();
//   static const CanvasImage* Icon();         32 x 32, drawn at the top-left of the bounds;
//                                             null: nothing is drawn
// and calls StockFinalConstruct(extent) first thing in its FinalConstruct, since the event
// points need the controlling unknown; `extent` is kSizePixels square in HIMETRIC at the
// screen's resolution (the caller measures the screen).
//
// Persisted state: version 0x0300, then the extent ("_cx", "_cy") in HIMETRIC, each a
// little-endian 32-bit value. A state of a later version or a short one is refused and leaves
// the extent as it was. The container cannot change the extent (auto-size), so the control is
// never dirty.
//
// Ownership: the event points live inside the control and hold their sinks; the client site
// is held until it is replaced. Threads: the control's apartment thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "com/connection.h"
#include "com/control.h"
#include "com/dispatch.h"
#include "com/stream.h"

struct StockControlOptions {
    bool persistStorage = false;       // answers IPersistStorage
    bool propertyNotifyPoint = false;  // has an IPropertyNotifySink point
};

template <class Self, StockControlOptions options = StockControlOptions{}>
class StockControl : public IOleObject,
                     public IViewObject,
                     public IPersistStreamInit,
                     public IPersistStorage,
                     public IProvideClassInfo2,
                     public IConnectionPointContainer {
public:
    static constexpr LONG kSizePixels = 32;
    static constexpr DWORD kPersistVersion = 0x0300;
    static constexpr ULONG kPersistSize = 12;
    // Recompose on resize, can't link inside, inside-out, activate when visible, invisible at
    // run time, set client site first (as the registration's MiscStatus says).
    static constexpr DWORD kMiscStatus = 0x20591;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        m_pClientSite = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override { return m_pClientSite.CopyTo(out); }
    // Auto-size: the control keeps its extent; asking for that same extent succeeds.
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!size) return E_POINTER;
        return size->cx == m_sizeExtent.cx && size->cy == m_sizeExtent.cy ? S_OK : E_FAIL;
    }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!size) return E_POINTER;
        *size = m_sizeExtent;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
        return S_OK;
    }
    HRESULT Close(DWORD) override { return S_OK; }

    // IViewObject
    HRESULT Draw(DWORD aspect, ICanvas* canvas, const RECT* bounds) override
    {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!canvas || !bounds) return E_POINTER;
        if (const CanvasImage* icon = Self::Icon()) canvas->DrawImage(bounds->left, bounds->top, *icon);
        return S_OK;
    }

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(CLSID* out) override
    {
        if (!out) return E_POINTER;
        *out = Self::ClassInfo().clsid;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override { return LoadState(stream); }
    HRESULT Save(IStream* stream, BOOL) override { return SaveState(stream); }
    HRESULT GetSizeMax(ULONGLONG* size) override
    {
        if (!size) return E_POINTER;
        *size = kPersistSize;
        return S_OK;
    }
    HRESULT InitNew() override { return S_OK; }
    HRESULT InitNew(IStorage* storage) override { return storage ? S_OK : E_POINTER; }
    HRESULT Load(IStorage* storage) override
    {
        if (!storage) return E_POINTER;
        ComPtr<IStream> stream;
        HRESULT hr = storage->OpenStream(kContentsStream, stream.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        return LoadState(stream.Get());
    }
    HRESULT Save(IStorage* storage, BOOL) override
    {
        if (!storage) return E_POINTER;
        ComPtr<IStream> stream;
        HRESULT hr = storage->CreateStream(kContentsStream, stream.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        return SaveState(stream.Get());
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        return CreateTypeInfo(&Self::ClassInfo(), Self::TypeLibrary(), out);
    }
    HRESULT GetGUID(DWORD kind, GUID* out) override
    {
        if (!out) return E_POINTER;
        *out = GUID_NULL;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *out = Self::ClassInfo().defaultSource->iid;
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override { return EnumConnectionPointsOf(Points(), out); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        return FindConnectionPointIn(Points(), riid, out);
    }

protected:
    StockControl() : m_sizeExtent{PixelsToHimetric(kSizePixels, 96), PixelsToHimetric(kSizePixels, 96)} {}
    ~StockControl() = default;

    HRESULT StockFinalConstruct(SIZEL extent)
    {
        IUnknown* identity = static_cast<Self*>(this)->ControllingUnknown();
        if constexpr (options.propertyNotifyPoint) m_propertyNotifyPoint.emplace(identity, IPropertyNotifySink::iid);
        m_eventPoint.emplace(identity, Self::ClassInfo().defaultSource->iid);
        m_sizeExtent = extent;
        return S_OK;
    }

    // The interfaces of this base, for Self's GetInterface; null for any other.
    void* StockInterface(REFIID riid)
    {
        if (riid == IOleObject::iid) return static_cast<IOleObject*>(this);
        if (riid == IViewObject::iid) return static_cast<IViewObject*>(this);
        if (riid == IPersistStreamInit::iid || riid == IPersist::iid) return static_cast<IPersistStreamInit*>(this);
        if (options.persistStorage && riid == IPersistStorage::iid) return static_cast<IPersistStorage*>(this);
        if (riid == IProvideClassInfo2::iid || riid == IProvideClassInfo::iid)
            return static_cast<IProvideClassInfo2*>(this);
        if (riid == IConnectionPointContainer::iid) return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

    // Raises an event of the default source interface on every connected sink; `args` in
    // declaration order. The control stays alive meanwhile, should a sink drop the host's
    // last reference.
    void FireEvent(DISPID id, std::vector<VARIANT> args = {})
    {
        if (!m_eventPoint) return;
        ComPtr<IUnknown> keepAlive(static_cast<Self*>(this)->ControllingUnknown());
        m_eventPoint->FireEvent(id, std::move(args));
    }

private:
    static constexpr const char16_t* kContentsStream = u"Contents";

    std::vector<ConnectionPoint*> Points()
    {
        std::vector<ConnectionPoint*> points;
        if (m_propertyNotifyPoint) points.push_back(&*m_propertyNotifyPoint);
        if (m_eventPoint) points.push_back(&*m_eventPoint);
        return points;
    }
    HRESULT LoadState(IStream* stream)
    {
        if (!stream) return E_POINTER;
        uint8_t version[4];
        HRESULT hr = ReadExactly(stream, version, sizeof version);
        if (FAILED(hr)) return hr;
        if (ReadLe32(version) > kPersistVersion) return E_FAIL;  // written by a newer control
        uint8_t extent[8];
        hr = ReadExactly(stream, extent, sizeof extent);
        if (FAILED(hr)) return hr;
        m_sizeExtent.cx = static_cast<LONG>(ReadLe32(extent));
        m_sizeExtent.cy = static_cast<LONG>(ReadLe32(extent + 4));
        return S_OK;
    }
    HRESULT SaveState(IStream* stream)
    {
        if (!stream) return E_POINTER;
        uint8_t bytes[kPersistSize];
        WriteLe32(bytes, kPersistVersion);
        WriteLe32(bytes + 4, static_cast<DWORD>(m_sizeExtent.cx));
        WriteLe32(bytes + 8, static_cast<DWORD>(m_sizeExtent.cy));
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes, kPersistSize, &written);
        if (FAILED(hr)) return hr;
        return written == kPersistSize ? S_OK : STG_E_INVALIDFUNCTION;
    }
    static HRESULT ReadExactly(IStream* stream, uint8_t* buffer, ULONG size)
    {
        ULONG read = 0;
        HRESULT hr = stream->Read(buffer, size, &read);
        if (FAILED(hr)) return hr;
        return read == size ? S_OK : STG_E_READFAULT;
    }
    static DWORD ReadLe32(const uint8_t* p)
    {
        return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    }
    static void WriteLe32(uint8_t* p, DWORD v)
    {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

    SIZEL m_sizeExtent;
    ComPtr<IOleClientSite> m_pClientSite;
    std::optional<ConnectionPoint> m_propertyNotifyPoint;  // made in StockFinalConstruct
    std::optional<ConnectionPoint> m_eventPoint;
};
