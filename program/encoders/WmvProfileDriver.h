// IWmvProfile: the dispatch driver of one profile object of the WMV encoder control (from
// CAsfwrightObj::GetProfile). Every member is one dispatch call by DISPID.
//
// Ownership: holds one reference to the profile object, released with the driver.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "ui/olecontrol.h"

class IWmvProfile : public COleDispatchDriver {
public:
    IWmvProfile() = default;
    // Adds a reference of its own to `profile`.
    explicit IWmvProfile(const ComPtr<IDispatch>& profile) : COleDispatchDriver(profile.Get(), FALSE) {}

    void SetKeyFrameInterval(LONG interval);
    void SetVideoQuality(LONG percent);
    void SetVideoFrameRate(double fps);
    void SetVideoCodecId(const std::string& id);
    void SetAudioCodecId(const std::string& id);
    void SetAudioFormat(LONG index);
    // True keeps the profile out of the profile list.
    BOOL GetUnlisted();
};
