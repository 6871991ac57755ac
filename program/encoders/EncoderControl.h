// CEncoderControl: the members every conversion job calls on an encoder control, whichever of
// the three it is: its creation, the source and output file, the time range, stop and the
// progress figures.
// Each control numbers them its own way; its wrapper hands this base its DISPIDs, so the
// conversion driver runs the common part of a job through this class.
//
// Ownership and threads: as CControlWrapper (a member of the main window; the user-interface
// thread).
#pragma once

#include <string>

#include "encoders/ControlWrapper.h"

// The DISPIDs of the common job members in one encoder control's dispatch interface.
struct EncoderJobDispids {
    DISPID StopConversion;
    DISPID Progress;
    DISPID Duration;
    DISPID SourceFile;
    DISPID OutputFile;
    DISPID TimeElapsed;
    DISPID StartTime;
    DISPID EndTime;
};

class CEncoderControl : public CControlWrapper {
    DECLARE_DYNAMIC(CEncoderControl)
public:
    // Creates the control by class id (the program creates it through the template instead).
    virtual BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CreateEncoderControl(m_clsid, windowName, style, rect, parent, id);
    }

    void StopConversion() { InvokeMethod(m_ids.StopConversion); }
    // Seconds of the current job done so far, its length, and the wall time it has taken.
    double GetProgress() { return GetProp<double>(m_ids.Progress); }
    double GetDuration() { return GetProp<double>(m_ids.Duration); }
    double GetTimeElapsed() { return GetProp<double>(m_ids.TimeElapsed); }
    void SetSourceFile(const std::string& path) { PutProp(m_ids.SourceFile, path); }
    void SetOutputFile(const std::string& path) { PutProp(m_ids.OutputFile, path); }
    // The job's range, in seconds of the source.
    void SetStartTime(double seconds) { PutProp(m_ids.StartTime, seconds); }
    void SetEndTime(double seconds) { PutProp(m_ids.EndTime, seconds); }

protected:
    // `clsid` is the control's class, whose lifetime is the program's.
    CEncoderControl(const CLSID& clsid, const EncoderJobDispids& ids) : m_clsid(clsid), m_ids(ids) {}

private:
    const CLSID& m_clsid;
    EncoderJobDispids m_ids;
};
