// CAsfwrightObj: the program's wrapper of the WMV encoder control (Asfwright, control 1062 of
// the main window). Every member is one dispatch call by DISPID on the control; the members
// every job calls come from CEncoderControl.
//
// Ownership: a member of the main window, bound to the control by DDX_Control; a profile
// object from GetProfile is wrapped in an IWmvProfile driver right away.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "encoders/EncoderControl.h"

class CAsfwrightObj : public CEncoderControl {
    DECLARE_DYNCREATE(CAsfwrightObj)
public:
    CAsfwrightObj();
    static const CLSID& GetClsid();

    void StartConversion();
    void SetProfileIndex(LONG index);
    std::string GetProfileDescription(LONG index);
    // Raises AudioFormatFound for each format before it returns.
    void ListAudioFormats(LONG kind, const std::string& codecId);
    // Raises CodecFound for each codec before it returns.
    void ListCodecs(LONG kind);
    void ListProfiles();
    void SetCustomProfile(IDispatch* profile);
    // The profile object at `index` (null when the control returned none).
    ComPtr<IDispatch> GetProfile(LONG index);
    std::string GetProfileName(LONG index);
    LONG GetProfileCount();
};
