// The compressors' pages open the media layer's property frame; the window layer draws it.
// This module links both, so it connects them while it is loaded: the media layer's frame
// handler forwards to the window layer's plain entry point (no Qt type here).
#include <vector>

#include "media/core/property_frame.h"
#include "ui/propframe/PropertyFrame.h"

namespace {

HRESULT ForwardToPropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID)
{
    if (!objects || !pages) return E_INVALIDARG;
    std::vector<IUnknown*> objectList(objects, objects + objectCount);
    std::vector<GUID> pageList(pages, pages + pageCount);
    const std::string text = caption ? Utf16ToUtf8(caption) : std::string();
    return ShowPropertyFrame(owner, text.c_str(), objectList, pageList);
}

// Installed on load; on unload the previous handler comes back, unless someone installed
// another one after ours.
struct PropertyFrameBridge {
    PropertyFrameBridge() : m_previous(SetPropertyFrameHandler(&ForwardToPropertyFrame)) {}
    ~PropertyFrameBridge()
    {
        PropertyFrameHandler current = SetPropertyFrameHandler(m_previous);
        if (current != &ForwardToPropertyFrame) SetPropertyFrameHandler(current);
    }
    PropertyFrameHandler m_previous;
};

const PropertyFrameBridge g_bridge;

}  // namespace
