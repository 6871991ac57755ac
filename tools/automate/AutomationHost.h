// The automation host: registers the given modules, creates the class, connects its event
// sink, binds every step to the object's dispatch tables and runs the steps in order,
// printing results to standard output and failures to standard error.
//
// Ownership: the host owns its one object, the event sink and the connection; all are
// released (sink disconnected first) when the host is destroyed. Modules it loaded stay
// loaded for the process's life, so the tables it reads stay valid.
// Threads: the thread that runs it is the object's apartment; create and use it there only.
#pragma once

#include <string>
#include <vector>

#include "AutomateBinding.h"
#include "AutomateSyntax.h"
#include "EventSink.h"
#include "com/connection.h"
#include "com/dispatch.h"

namespace automate {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // a call failed, a wait timed out, a module did not register
constexpr int kExitUsage = 2;    // the command line or a step does not fit the object

class AutomationHost {
public:
    AutomationHost() = default;
    ~AutomationHost();
    AutomationHost(const AutomationHost&) = delete;
    AutomationHost& operator=(const AutomationHost&) = delete;

    // Runs a parsed command line (not --help); returns the exit status.
    int Run(const CommandLine& commandLine);

private:
    bool RegisterServer(const std::string& file);
    bool CreateObject(const CommandLine& commandLine);
    const InterfaceInfo* FindEventInterface(REFCLSID clsid);
    bool ConnectEvents();
    void DisconnectEvents();

    bool RunStep(size_t index, BoundStep& bound);
    bool InvokeMember(size_t index, BoundStep& bound);
    bool Wait(size_t index, const BoundStep& bound);
    bool Save(size_t index, const BoundStep& bound);

    void ReportFailure(const std::string& what, HRESULT hr, const EXCEPINFO* excep = nullptr);
    void ReportStepFailure(size_t index, const BoundStep& bound, const std::string& what, HRESULT hr,
                           const EXCEPINFO* excep = nullptr);

    CLSID m_clsid{};
    ComPtr<IDispatch> m_object;
    ComPtr<ITypeInfo> m_typeInfo;
    const InterfaceInfo* m_table = nullptr;   // not owned: the object's module's static data
    const InterfaceInfo* m_events = nullptr;  // likewise; null when the class raises no events
    ComPtr<EventSink> m_sink;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

}  // namespace automate
