/*
 * Drives one COM object from a parsed command line: Run registers modules, creates the object,
 * connects a sink for its events, binds the steps and then executes them in order. CreateObject
 * fills m_table and m_events, which binding, ConnectEvents and Wait build on, so it has to come
 * before them. Results go to standard output and failures to standard error; a helper that fails
 * prints its own message and returns false, and Run turns that into an exit status. The sink marks
 * events as they arrive, and Wait consumes those marks.
 */
#include "AutomationHost.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "AutomateValues.h"
#include "com/control.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/stream.h"
#include "com/typelib.h"
#include "win/library.h"
#include "win/messages.h"

namespace automate {

namespace {

// How long events already on their way are still taken after a step failed.
constexpr DWORD kPumpAfterFailureMs = 300;

// Flushed line by line: standard output to a pipe or file is otherwise block-buffered, and a
// reader would see results late.
void PrintLine(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Pushes out pending results first, so that where both streams share one terminal or log the
// message follows the output that preceded it.
void PrintError(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "automate: %s\n", message.c_str());
}

}  // namespace

AutomationHost::~AutomationHost()
{
    // Must happen before the members are released, while m_point and the sink still exist. It
    // covers Run's early returns too, since without a connection it only resets fields.
    DisconnectEvents();
}

int AutomationHost::Run(const CommandLine& commandLine)
{
    // Registration precedes creation because the class to create may be one that these modules
    // register.
    for (const std::string& file : commandLine.registerFiles)
        if (!RegisterServer(file)) return kExitFailure;
    if (!CreateObject(commandLine)) return kExitFailure;
    // Connected before any step runs, so events raised by the first one are printed too.
    if (m_events && !ConnectEvents()) return kExitFailure;

    // Every step is checked against the tables before the first one runs: a usage error
    // leaves the object untouched.
    std::vector<BoundStep> bound(commandLine.steps.size());
    for (size_t i = 0; i < commandLine.steps.size(); ++i) {
        std::string error;
        // Messages count steps from 1, so index 0 is reported as "step 1". By now the object
        // exists and its events are connected, but no step has run.
        if (!BindStep(commandLine.steps[i], *m_table, m_events, &bound[i], &error)) {
            PrintError("step " + std::to_string(i + 1) + ": " + error);
            return kExitUsage;
        }
    }
    for (size_t i = 0; i < bound.size(); ++i) {
        // The first failing step ends the run, a timed-out wait included. The predicate below
        // stays false, so only the time limit ends the pump.
        if (!RunStep(i, bound[i])) {
            // A component that refuses a call often says why in events it has already posted
            // (Error, then Complete): deliver and print those before giving up.
            PumpMessagesUntil([] { return false; }, kPumpAfterFailureMs);
            std::fflush(stdout);
            return kExitFailure;
        }
    }
    return kExitSuccess;
}

bool AutomationHost::RegisterServer(const std::string& file)
{
    // An absolute path: the loader would otherwise search its library path for a bare name,
    // and the registration records the module's path for every later creation.
    std::error_code ec;
    // Normalising drops "." and ".." by text alone: run from /work, "./lib/../a.so" becomes
    // "/work/a.so". An error from absolute() is tested before ec is reused by is_regular_file.
    std::filesystem::path path = std::filesystem::absolute(file, ec).lexically_normal();
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        PrintError("cannot register " + file + ": no such file");
        return false;
    }
    HMODULE module = LoadLibrary(path.string());
    if (!module) {
        PrintError("cannot register " + file + ": " + ModuleLoadError());
        return false;
    }
    auto registerServer = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer) {
        PrintError("cannot register " + file + ": it exports no DllRegisterServer");
        return false;
    }
    HRESULT hr = registerServer();
    if (FAILED(hr)) {
        ReportFailure("DllRegisterServer of " + file + " failed", hr);
        return false;
    }
    return true;
}

bool AutomationHost::CreateObject(const CommandLine& commandLine)
{
    if (commandLine.classIsClsid) {
        m_clsid = commandLine.clsid;
    } else {
        HRESULT hr = CLSIDFromProgID(std::string_view(commandLine.classText), &m_clsid);
        if (FAILED(hr)) {
            ReportFailure("class " + commandLine.classText + " is not registered", hr);
            return false;
        }
    }
    // Success without a pointer counts as failure too; hr then holds no error code, so
    // E_NOINTERFACE is reported instead. The table check below does the same with E_NOTIMPL.
    HRESULT hr =
        CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, m_object.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr) || !m_object) {
        ReportFailure("cannot create " + commandLine.classText, FAILED(hr) ? hr : E_NOINTERFACE);
        return false;
    }
    // Kept in m_typeInfo because FindEventInterface later asks it for its library. A failed call,
    // an empty pointer and a type info without a table all end in the same m_table test.
    hr = m_object->GetTypeInfo(0, LOCALE_USER_DEFAULT, m_typeInfo.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && m_typeInfo) m_table = m_typeInfo->GetInterfaceInfo();
    if (!m_table) {
        ReportFailure(commandLine.classText + " describes no dispatch interface", FAILED(hr) ? hr : E_NOTIMPL);
        return false;
    }
    // Null is no error here: Run then skips ConnectEvents and uses the object without events.
    m_events = FindEventInterface(m_clsid);
    return true;
}

// Works from two sources: the object may name its event interface by IID, and a coclass may supply
// the table. If there is an IID it decides; otherwise the coclass's default source is taken, or
// null when there is no coclass.
const InterfaceInfo* AutomationHost::FindEventInterface(REFCLSID clsid)
{
    GUID sourceIid{};
    bool haveIid = false;
    if (auto info2 = m_object.As<IProvideClassInfo2>()) {
        // A successful call that yields GUID_NULL counts as no answer, which leaves the choice to
        // the coclass.
        haveIid = SUCCEEDED(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &sourceIid)) && !(sourceIid == GUID_NULL);
    }

    // The coclass: from the object itself, else from the type library registered for it.
    const CoClassInfo* coclass = nullptr;
    const TypeLibInfo* lib = nullptr;
    if (auto info = m_object.As<IProvideClassInfo>()) {
        ComPtr<ITypeInfo> classInfo;
        if (SUCCEEDED(info->GetClassInfo(classInfo.ReleaseAndGetAddressOf())) && classInfo) {
            coclass = classInfo->GetCoClassInfo();
            lib = classInfo->GetLibraryInfo();
        }
    }
    // lib is replaced together with coclass, so that the IID search below looks in the library the
    // coclass came from.
    if (!coclass) {
        const TypeLibInfo* registered = nullptr;
        if (SUCCEEDED(LoadTypeLibOfClass(clsid, &registered)) && registered) {
            lib = registered;
            coclass = registered->FindCoClass(clsid);
        }
    }
    const TypeLibInfo* ownLib = m_typeInfo->GetLibraryInfo();
    if (!coclass && ownLib) coclass = ownLib->FindCoClass(clsid);

    if (!haveIid) return coclass ? coclass->defaultSource : nullptr;
    // When the IIDs disagree, the object's own IID wins and is looked up in the coclass's library
    // first, then in that of its dispatch interface. Either library may be null.
    if (coclass && coclass->defaultSource && coclass->defaultSource->iid == sourceIid) return coclass->defaultSource;
    for (const TypeLibInfo* l : {lib, ownLib})
        if (l)
            if (const InterfaceInfo* found = l->FindInterface(sourceIid)) return found;
    PrintError("the event interface " + GuidToString(sourceIid) + " is described nowhere; events are not shown");
    return nullptr;
}

bool AutomationHost::ConnectEvents()
{
    auto container = m_object.As<IConnectionPointContainer>();
    if (!container) {
        ReportFailure("cannot connect to the events: no connection points", E_NOINTERFACE);
        return false;
    }
    HRESULT hr = container->FindConnectionPoint(m_events->iid, m_point.ReleaseAndGetAddressOf());
    if (FAILED(hr) || !m_point) {
        ReportFailure(std::string("cannot connect to the events ") + m_events->name, FAILED(hr) ? hr : E_FAIL);
        m_point = nullptr;
        return false;
    }
    EventSink* sink = nullptr;
    hr = ComObject<EventSink>::Create(&sink, m_events);
    if (FAILED(hr)) {
        ReportFailure("cannot make the event sink", hr);
        return false;
    }
    m_sink.Attach(sink);
    // The cast picks the sink's IDispatch base, as the class also derives from ComObjectRoot.
    // After a failed Advise the cookie goes back to 0, which DisconnectEvents reads as not
    // connected.
    hr = m_point->Advise(static_cast<IDispatch*>(m_sink.Get()), &m_cookie);
    if (FAILED(hr)) {
        ReportFailure(std::string("cannot connect to the events ") + m_events->name, hr);
        m_cookie = 0;
        return false;
    }
    return true;
}

void AutomationHost::DisconnectEvents()
{
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_cookie = 0;
    m_point = nullptr;
}

bool AutomationHost::RunStep(size_t index, BoundStep& bound)
{
    switch (bound.step->kind) {
        case StepKind::Put:
        case StepKind::Get:
        case StepKind::Call:
            return InvokeMember(index, bound);
        case StepKind::Wait:
            return Wait(index, bound);
        case StepKind::Save:
            return Save(index, bound);
    }
    return false;
}

// Calls the bound member and prints what came back. bound.values needs one slot for each declared
// parameter, in table order, and must not be resized during the call: by-reference arguments point
// into it, and the out values are read from the same slots afterwards.
bool AutomationHost::InvokeMember(size_t index, BoundStep& bound)
{
    const DispMember& member = *bound.member;
    // Out and in/out parameters live in `slots` and are passed by reference.
    std::vector<VARIANT>& slots = bound.values;
    std::vector<VARIANT> args;
    args.reserve(slots.size());
    for (size_t i = 0; i < member.params.size(); ++i) {
        const DispParam& param = member.params[i];
        if (param.dir == ParamDir::In)
            args.push_back(slots[i]);
        else
            args.push_back(MakeByRef(slots[i], param.vt));
    }
    VARIANT result;
    EXCEPINFO excep;
    const bool isPut = bound.step->kind == StepKind::Put;
    HRESULT hr = DispInvoke(m_object.Get(), member.id, bound.flags, std::move(args), isPut ? nullptr : &result, &excep);
    if (FAILED(hr)) {
        ReportStepFailure(index, bound, std::string(member.name) + " failed", hr, &excep);
        return false;
    }
    if (isPut) return true;

    const std::string name = member.name;
    // A get prints a single value. If the table declares no result, the last pure Out parameter is
    // used: for parameters (In, Out) the loop starts at i = 2 and prints slots[1]. In/out
    // parameters do not count, and if nothing matches, the returned result is printed.
    if (bound.step->kind == StepKind::Get) {
        if (member.result == VT_EMPTY) {
            // A table may give a property's value as its last out-parameter.
            for (size_t i = member.params.size(); i > 0; --i)
                if (member.params[i - 1].dir == ParamDir::Out) {
                    PrintLine(name + " = " + FormatValue(slots[i - 1]));
                    return true;
                }
        }
        PrintLine(name + " = " + FormatValue(result));
        return true;
    }
    // A call may print several lines, its declared result first. The number in "out[1]" is the
    // zero-based position among all parameters, so for (In, Out) the only out value is shown as 1,
    // not 0.
    if (member.result != VT_EMPTY) PrintLine(name + " = " + FormatValue(result));
    for (size_t i = 0; i < member.params.size(); ++i)
        if (member.params[i].dir != ParamDir::In)
            PrintLine("out[" + std::to_string(i) + "] = " + FormatValue(slots[i]));
    return true;
}

// An event that arrived before this step, say during the preceding call, satisfies the wait
// without pumping. Needs the sink that ConnectEvents makes.
bool AutomationHost::Wait(size_t index, const BoundStep& bound)
{
    const std::string& name = bound.eventName;
    bool received = m_sink->TakeReceived(name);
    if (!received) {
        // Rounded to the nearest millisecond: 1.5 s gives 1500, 0.0004 s gives 0.
        const auto ms = static_cast<DWORD>(std::llround(bound.step->waitSeconds * 1000.0));
        // `received` is the answer, not the pump's result: taking an arrival clears it.
        PumpMessagesUntil(
            [&] {
                if (!received) received = m_sink->TakeReceived(name);
                return received;
            },
            ms);
    }
    if (!received) {
        std::fflush(stdout);
        std::fprintf(stderr, "automate: step %zu (%s): timed out, %s did not arrive within %g s\n", index + 1,
                     bound.step->text.c_str(), name.c_str(), bound.step->waitSeconds);
        return false;
    }
    return true;
}

bool AutomationHost::Save(size_t index, const BoundStep& bound)
{
    auto persist = m_object.As<IPersistStreamInit>();
    if (!persist) {
        ReportStepFailure(index, bound, "the object cannot be saved to a stream", E_NOINTERFACE);
        return false;
    }
    ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStream(stream.ReleaseAndGetAddressOf());
    // TRUE asks the object to clear its dirty flag, so this step can change the object's state. If
    // the stream could not be made, its error falls through to the report below.
    if (SUCCEEDED(hr)) hr = persist->Save(stream.Get(), TRUE);
    if (FAILED(hr)) {
        ReportStepFailure(index, bound, "saving failed", hr);
        return false;
    }
    PrintLine(HexBytes(ReadWholeStream(stream.Get())));
    return true;
}

// Builds one line from up to four parts, for example "X failed (HRESULT 0x80020009) (exception
// 0x80004005): text". The exception part needs DISP_E_EXCEPTION and a failing scode; the
// description is added for any hr when it is not empty.
void AutomationHost::ReportFailure(const std::string& what, HRESULT hr, const EXCEPINFO* excep)
{
    std::string message = what + " (HRESULT " + FormatHresult(hr) + ")";
    if (excep && hr == DISP_E_EXCEPTION && FAILED(excep->scode))
        message += " (exception " + FormatHresult(excep->scode) + ")";
    if (excep && !excep->bstrDescription.IsNull() && excep->bstrDescription.Length() > 0)
        message += ": " + excep->bstrDescription.ToUtf8();
    PrintError(message);
}

void AutomationHost::ReportStepFailure(size_t index, const BoundStep& bound, const std::string& what, HRESULT hr,
                                       const EXCEPINFO* excep)
{
    ReportFailure("step " + std::to_string(index + 1) + " (" + bound.step->text + "): " + what, hr, excep);
}

}  // namespace automate
