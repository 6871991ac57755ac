// CRiffwrightObj: the program's wrapper of the AVI encoder control (Riffwright, control 1060
// of the main window). Every member is one dispatch call by DISPID on the control; the members
// every job calls come from CEncoderControl.
//
// Ownership: a member of the main window, bound to the control by DDX_Control; codec objects
// returned by GetAudioCodec / GetVideoCodec are released right after use (wrap them
// in an IAVICodec driver right away: a codec object views an entry of the control's catalogue).
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "encoders/EncoderControl.h"

// Which compressor list a call means (the component's EnumMediaCategory).
enum EnumMediaCategory : LONG {
    convCategoryAudio = 0,
    convCategoryVideo = 1,
};

class CRiffwrightObj : public CEncoderControl {
    DECLARE_DYNCREATE(CRiffwrightObj)
public:
    CRiffwrightObj();
    static const CLSID& GetClsid();

    void StartConversion();
    void SetCurrentAudioCodec(IDispatch* codec);
    void SetCurrentVideoCodec(IDispatch* codec);
    void ListAVICompressionCodecs(LONG category);
    void ShowCodecAboutBox(LONG hwndParent, const std::string& codecGuid);
    void ShowCodecConfigBox(LONG hwndParent, const std::string& codecGuid);
    void SetOutputWidth(LONG width);
    void SetOutputHeight(LONG height);
    void SetOutputFPS(double fps);
    LONG GetCodecCount(LONG category);
    // The codec object at `index` of a list (null when the control returned none).
    ComPtr<IDispatch> GetAudioCodec(LONG index);
    ComPtr<IDispatch> GetVideoCodec(LONG index);
};
