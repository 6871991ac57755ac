// What a host of our controls needs of them, reduced from the ActiveX control interfaces to
// the members this system calls: extents, drawing, class information and quick activation.
// Threads: apartment thread of the control.
#pragma once

#include <cstdint>
#include <vector>

#include "com/dispatch.h"
#include "com/stream.h"
#include "com/unknown.h"

constexpr DWORD DVASPECT_CONTENT = 1;

// A 32-bit ARGB image (premultiplied not required), rows top-down.
struct CanvasImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, 0xAARRGGBB
};

// Where a control draws; the host provides it (a QPainter in platform/ui, an image in tests).
struct ICanvas {
    virtual void DrawImage(int x, int y, const CanvasImage& image) = 0;

protected:
    ~ICanvas() = default;
};

struct IOleClientSite : IUnknown {
    static constexpr GUID iid = MakeGuid("{00000118-0000-0000-C000-000000000046}");
};

struct IOleObject : IUnknown {
    static constexpr GUID iid = MakeGuid("{00000112-0000-0000-C000-000000000046}");
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** out) = 0;
    // Extents in HIMETRIC. A control with auto-size refuses any extent but its own (E_FAIL).
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
};

struct IViewObject : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000010D-0000-0000-C000-000000000046}");
    // Draws the aspect into `bounds` (pixels) of the canvas.
    virtual HRESULT Draw(DWORD aspect, ICanvas* canvas, const RECT* bounds) = 0;
};

struct IProvideClassInfo : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
    // Type information of the object's coclass. (transfer full)
    virtual HRESULT GetClassInfo(ITypeInfo** out) = 0;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr GUID iid = MakeGuid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
    virtual HRESULT GetGUID(DWORD kind, GUID* out) = 0;
};

// HIMETRIC from pixels at `dpi` logical pixels per inch, rounded as the control framework
// does: (pixels * 2540 + dpi / 2) / dpi.
constexpr LONG PixelsToHimetric(LONG pixels, LONG dpi)
{
    return (pixels * 2540 + dpi / 2) / dpi;
}
