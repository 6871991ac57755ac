// IAVICodec: the dispatch driver of one codec object of the AVI encoder control (a view of an
// entry of the control's compressor catalogue, from CRiffwrightObj::GetAudioCodec or
// GetVideoCodec). Every member is one dispatch call by DISPID.
//
// Ownership: holds one reference to the codec object, released with the driver; the program
// keeps a driver only for the call at hand, since the object is meaningful only while its
// control lives.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/olecontrol.h"

class IAVICodec : public COleDispatchDriver {
public:
    IAVICodec() = default;
    // Adds a reference of its own to `codec`.
    explicit IAVICodec(const ComPtr<IDispatch>& codec) : COleDispatchDriver(codec.Get(), FALSE) {}

    // The compressor's identity string (its device moniker's display name).
    std::string GetGuid();
    std::string GetCodecName();
    BOOL GetHasConfigPage();
    BOOL GetHasAboutPage();
};
