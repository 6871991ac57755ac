// The control plumbing the encoder components beside the program share: an auto-sized
// 32 x 32 pixel extent, its 12-byte persisted form, drawing the control's icon, class
// information and the container of the control's one event point.
//
// StockControl<Self> is a base of the control class Self (which also derives from
// ComObjectRoot and is made concrete by ComObject<Self>). Self provides
//   static const CoClassInfo& ClassInfo();    its coclass; defaultSource is the event interface
//   static const TypeLibInfo* TypeLibrary();
//   static const CanvasImage& Icon();         32 x 32, drawn at the top-left of the bounds
// and runs StockControl::FinalConstruct() (inherited, or first thing in its own), which needs
// the controlling unknown and so cannot run in a constructor.
// Ownership: the event point lives inside the control and holds its sinks; the client site
// is held until it is replaced. Threads: the control's apartment thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "com/connection.h"
#include "com/control.h"
#include "com/stream.h"
#include "win/system.h"

template <class Self>
class StockControl : public IOleObject,
                     public IViewObject,
                     public IPersistStreamInit,
                     public IProvideClassInfo2,
                     public IConnectionPointContainer {
public:
    static constexpr LONG kSizePixels = 32;
    // Persisted state: version, then the extent ("_cx", "_cy") in HIMETRIC, little-endian.
    static constexpr DWORD kPersistVersion = 0x0300;
    static constexpr ULONG kPersistSize = 12;
    // Recompose on resize, can't link inside, inside-out, activate when visible, invisible at
    // run time, set client site first (as the registration's MiscStatus says).
    static constexpr DWORD kMiscStatus = 0x20591;

    HRESULT FinalConstruct()
    {
        m_eventPoint.emplace(static_cast<Self*>(this)->ControllingUnknown(), Self::ClassInfo().defaultSource->iid);
        return S_OK;
    }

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
        canvas->DrawImage(bounds->left, bounds->top, Self::Icon());
        return S_OK;
    }

    // IPersistStreamInit
    HRESULT GetClassID(CLSID* out) override
    {
        if (!out) return E_POINTER;
        *out = Self::ClassInfo().clsid;
        return S_OK;
    }
    // The extent is the only persisted state and the container cannot change it.
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override
    {
        if (!stream) return E_POINTER;
        uint8_t bytes[kPersistSize] = {};
        ULONG read = 0;
        HRESULT hr = stream->Read(bytes, kPersistSize, &read);
        if (FAILED(hr)) return hr;
        if (read != kPersistSize) return STG_E_READFAULT;
        if (ReadLe32(bytes) > kPersistVersion) return E_FAIL;  // written by a newer control
        m_sizeExtent.cx = static_cast<LONG>(ReadLe32(bytes + 4));
        m_sizeExtent.cy = static_cast<LONG>(ReadLe32(bytes + 8));
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL) override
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
    HRESULT GetSizeMax(ULONGLONG* size) override
    {
        if (!size) return E_POINTER;
        *size = kPersistSize;
        return S_OK;
    }
    HRESULT InitNew() override { return S_OK; }

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override
    {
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
    StockControl()
    {
        HDC dc = GetDC(nullptr);
        LONG cx = PixelsToHimetric(kSizePixels, GetDeviceCaps(dc, LOGPIXELSX));
        LONG cy = PixelsToHimetric(kSizePixels, GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
        m_sizeExtent = {cx, cy};
    }
    ~StockControl() = default;

    // The interfaces of this base, for Self's GetInterface; null for any other.
    void* StockInterface(REFIID riid)
    {
        if (riid == IOleObject::iid) return static_cast<IOleObject*>(this);
        if (riid == IViewObject::iid) return static_cast<IViewObject*>(this);
        if (riid == IPersistStreamInit::iid || riid == IPersist::iid) return static_cast<IPersistStreamInit*>(this);
        if (riid == IProvideClassInfo2::iid || riid == IProvideClassInfo::iid)
            return static_cast<IProvideClassInfo2*>(this);
        if (riid == IConnectionPointContainer::iid) return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

    // Raises an event of the default source interface on every connected sink; `args` in
    // declaration order.
    void FireEvent(DISPID id, std::vector<VARIANT> args = {})
    {
        if (m_eventPoint) m_eventPoint->FireEvent(id, std::move(args));
    }

private:
    std::vector<ConnectionPoint*> Points()
    {
        if (!m_eventPoint) return {};
        return {&*m_eventPoint};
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
    std::optional<ConnectionPoint> m_eventPoint;  // made in FinalConstruct
};
