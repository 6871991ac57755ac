// The modal property frame that shows the pages of media objects.
//
// The page interfaces themselves are UI-free and live in com/propertypage.h (the window
// layer draws them without knowing this layer). Whoever can draw a frame installs a frame
// handler with SetPropertyFrameHandler, which OleCreatePropertyFrame calls; the handler
// creates each page by its class id (CoCreateInstance), hands it the objects (SetObjects),
// renders it, and calls Apply for OK.
//
// Threads: pages and the frame run on the apartment thread; the handler pointer itself may be
// set from any thread.
#pragma once

#include "com/propertypage.h"
#include "win/messages.h"

// The pages of the compressor filters.
inline constexpr CLSID CLSID_CompressorConfigPage = MakeGuid("{13A42130-7323-4F39-8E6E-EF71AA1BA165}");
inline constexpr CLSID CLSID_CompressorAboutPage = MakeGuid("{E712C84A-2065-4B13-AB72-00671CCFD910}");

// A frame handler shows the modal frame and returns when it closes; its result is
// OleCreatePropertyFrame's.
using PropertyFrameHandler = HRESULT (*)(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                         IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID lcid);
// Installs (or with null removes) the handler; returns the previous one.
PropertyFrameHandler SetPropertyFrameHandler(PropertyFrameHandler handler);

// Shown when no window layer has installed a frame handler: nothing is shown.
inline constexpr HRESULT MEDIA_E_NO_PROPERTY_FRAME = static_cast<HRESULT>(0x80040A01);

// Shows the modal property frame over `owner` for the objects, with the pages in order.
// E_INVALIDARG without objects or pages; MEDIA_E_NO_PROPERTY_FRAME when no handler is
// installed; otherwise the handler's result.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID lcid, DWORD reserved, void* reservedPtr);
