// OleCreatePropertyFrame: the modal frame that shows property pages (com/propertypage.h) for
// a set of objects.
//
// Drawing a frame takes a window system, which this layer has not: the host that can draw one
// installs a frame handler with SetPropertyFrameHandler at start-up (the window layer's, see
// ui/propframe/PropertyFrame.h), and OleCreatePropertyFrame calls it. A host that installs
// none (a command-line tool) gets E_NO_PROPERTY_FRAME back and nothing is shown. The
// handler creates each page by its class id, hands it the objects, renders it and applies
// the pages on OK.
//
// Ownership: the caller keeps its references to the objects; the handler takes its own while
// the frame is open.
// Threads: the frame runs on the calling (apartment) thread; the handler pointer may be set
// and read from any thread.
#pragma once

#include "com/unknown.h"
#include "win/messages.h"

// A frame handler shows the modal frame and returns when it closes; its result is
// OleCreatePropertyFrame's.
using PropertyFrameHandler = HRESULT (*)(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                         IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID lcid);

// Installs (or with null removes) the handler; returns the previous one.
PropertyFrameHandler SetPropertyFrameHandler(PropertyFrameHandler handler);

// No frame handler is installed in this process: nothing was shown.
inline constexpr HRESULT E_NO_PROPERTY_FRAME = static_cast<HRESULT>(0x80040A01);

// Shows the modal property frame over `owner` for the objects, with the pages in order.
// E_INVALIDARG without objects or pages; E_NO_PROPERTY_FRAME when no handler is installed;
// otherwise the handler's result.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID lcid, DWORD reserved, void* reservedPtr);
