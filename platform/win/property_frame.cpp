#include "win/property_frame.h"

#include <atomic>

namespace {
std::atomic<PropertyFrameHandler> g_frameHandler{nullptr};
}

PropertyFrameHandler SetPropertyFrameHandler(PropertyFrameHandler handler)
{
    return g_frameHandler.exchange(handler);
}

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID lcid, DWORD, void*)
{
    if (objectCount == 0 || !objects || pageCount == 0 || !pages) return E_INVALIDARG;
    PropertyFrameHandler handler = g_frameHandler.load();
    if (!handler) return E_NO_PROPERTY_FRAME;
    return handler(owner, x, y, caption, objectCount, objects, pageCount, pages, lcid);
}
