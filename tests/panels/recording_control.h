// A stand-in encoder control that records every dispatch call made on it (member id, kind,
// arguments as passed), so a test sees the calls of a job set-up in their order. Property
// gets answer from a table by member id (a profile get answers another recording object).
// Registered in-process under a real encoder's class id while a wrapper is created on it.
// Threads: main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/factory.h"
#include "encoders/ControlWrapper.h"
#include "ui/dialog.h"

struct RecordedCall {
    int object;  // 0 the control, 1 an object it handed out
    DISPID id;
    WORD kind;
    std::vector<VARIANT> args;  // in declaration order
};

struct CallLog {
    std::vector<RecordedCall> calls;
    // What gets answer, by member id (VT_EMPTY when missing); objectAnswer for VT_DISPATCH gets
    // of the members listed in objectMembers.
    std::map<DISPID, VARIANT> answers;
    std::vector<DISPID> objectMembers;
};

// The control and the objects it hands out record into `log`, which must outlive them.
ComPtr<IDispatch> MakeRecordingObject(CallLog* log, int object);

// A top-level host window and `wrapper` created on a recording control of class `clsid`.
class RecordingHost {
public:
    RecordingHost(REFCLSID clsid, CControlWrapper& wrapper, UINT controlId);
    ~RecordingHost();
    CallLog m_log;

private:
    std::unique_ptr<CDialog> m_host;
};
