// CPswrightObj: the program's wrapper of the MPEG and disc encoder control (Pswright, control
// 1030 of the main window, hidden). Every member is one dispatch call by DISPID on the control.
//
// Ownership: a member of the main window, bound to the control by DDX_Control.
// Threads: the user-interface thread.
#pragma once

#include <string>

#include "encoders/ControlWrapper.h"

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

class CPswrightObj : public CControlWrapper {
    DECLARE_DYNCREATE(CPswrightObj)
public:
    static const CLSID& GetClsid();
    // Creates the control by class id (the program creates it through the template instead).
    virtual BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetAudioBitrate(LONG kbps);
    void SetMultiplex(BOOL multiplex);
    double GetDuration();
    // `probe.description` goes in as well as out.
    void ProbeSourceFile(const std::string& path, PswrightProbe& probe);
    std::string GetOutputFile();
    void SetOutputFile(const std::string& path);
    void SetOutputFrameRate(double fps);
    void SetOutputHeight(LONG height);
    void SetQuality(LONG percent);
    void SetTargetType(LONG type);
    void SetOutputWidth(LONG width);
    double GetProgress();
    void SetAlternateMode(BOOL alternate);
    void SetSourceFile(const std::string& path);
    BOOL StartConversion();
    void SetStartTime(double seconds);
    void SetEndTime(double seconds);
    void StopConversion();
    double GetTimeElapsed();
    void SetVariableBitrate(BOOL variable);
    void SetVideoBitrate(LONG kbps);
};
