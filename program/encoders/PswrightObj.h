// CPswrightObj: the program's wrapper of the MPEG and disc encoder control (Pswright, control
// 1030 of the main window, hidden). Every member is one dispatch call by DISPID on the control;
// the members every job calls come from CEncoderControl.
//
// Ownership: a member of the main window, bound to the control by DDX_Control.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "encoders/EncoderControl.h"

// What ProbeSourceFile reports about a source.
struct PswrightProbe {
    double frameRate = 0;
    double duration = 0;
    BOOL ok = FALSE;
    BOOL hasAudio = FALSE;
    LONG width = 0;
    LONG height = 0;
    LONG bitrate = 0;
    std::string description;
};

class CPswrightObj : public CEncoderControl {
    DECLARE_DYNCREATE(CPswrightObj)
public:
    CPswrightObj();
    static const CLSID& GetClsid();

    void SetAudioBitrate(LONG kbps);
    void SetMultiplex(BOOL multiplex);
    // `probe.description` goes in as well as out.
    void ProbeSourceFile(const std::string& path, PswrightProbe& probe);
    std::string GetOutputFile();
    void SetOutputFrameRate(double fps);
    void SetOutputHeight(LONG height);
    void SetQuality(LONG percent);
    void SetTargetType(LONG type);
    void SetOutputWidth(LONG width);
    void SetAlternateMode(BOOL alternate);
    BOOL StartConversion();
    void SetVariableBitrate(BOOL variable);
    void SetVideoBitrate(LONG kbps);
};
