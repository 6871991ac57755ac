/*
 * Plays the part of a COM control and keeps a record of each call made on it. RecordingHost
 * registers a factory under the control's class id just long enough for the wrapper to create its
 * control, so the wrapper ends up with a RecordingObject. Invoke adds every call to one CallLog,
 * shared by the control and the objects it hands out, and answers gets from the tables in that
 * log. The objects keep a bare pointer to the log, so it must outlive them.
 */
#include "recording_control.h"

#include <atomic>

#include "ui/resources.h"

namespace {

class RecordingObject final : public IDispatch {
public:
    RecordingObject(CallLog* log, int object) : m_log(log), m_object(object) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override
    {
        ULONG left = --m_ref;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved, so callers have to use numeric member ids.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        RecordedCall call{m_object, id, flags, {}};
        // COM passes arguments last first. Copying from the end restores call order and puts a
        // property's new value at the back.
        if (params)
            for (UINT i = params->cArgs; i > 0; --i) call.args.push_back(params->rgvarg[i - 1]);
        m_log->calls.push_back(call);
        if (result && (flags & DISPATCH_PROPERTYGET)) {
            bool object = false;
            for (DISPID member : m_log->objectMembers) object = object || member == id;
            if (object) {
                // Numbered one above its parent, so two objects handed out by the same control are
                // both object 1.
                ComPtr<IDispatch> handed = MakeRecordingObject(m_log, m_object + 1);
                *result = VARIANT::Dispatch(handed.Get());
            } else if (auto it = m_log->answers.find(id); it != m_log->answers.end()) {
                *result = it->second;
            }
        }
        // A get that finds no answer still succeeds and leaves the result as the caller passed it.
        return S_OK;
    }

private:
    ~RecordingObject() = default;
    CallLog* m_log;
    int m_object;
    // Starts at 1: the creator owns the first reference.
    std::atomic<ULONG> m_ref{1};
};

class RecordingFactory final : public IClassFactory {
public:
    explicit RecordingFactory(CallLog* log) : m_log(log) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_ref; }
    // Does not delete at zero, because the factory is a local variable of the RecordingHost
    // constructor.
    ULONG Release() override { return --m_ref; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<IDispatch> object = MakeRecordingObject(m_log, 0);
        // QueryInterface takes the caller's reference; the local one ends here, which frees the
        // object if the interface was refused.
        return object->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CallLog* m_log;
    std::atomic<ULONG> m_ref{1};
};

constexpr UINT kHostTemplate = 9901;

}  // namespace

ComPtr<IDispatch> MakeRecordingObject(CallLog* log, int object)
{
    ComPtr<IDispatch> made;
    // Attach takes over the initial reference without adding one, so the object goes when its last
    // holder releases it.
    made.Attach(new RecordingObject(log, object));
    return made;
}

RecordingHost::RecordingHost(REFCLSID clsid, CControlWrapper& wrapper, UINT controlId)
{
    DialogTemplate t;
    t.id = kHostTemplate;
    t.cx = 100;
    t.cy = 60;
    t.caption = "host";
    AfxRegisterDialogTemplate(t);
    m_host = std::make_unique<CDialog>(kHostTemplate);
    m_host->Create(kHostTemplate);

    RecordingFactory factory(&m_log);
    DWORD cookie = 0;
    CoRegisterClassObject(clsid, &factory, &cookie);
    wrapper.CreateControl(clsid, "", 0, CRect(0, 0, 20, 20), m_host.get(), controlId);
    // Must happen before `factory` goes out of scope, or the registration would point to a dead
    // object.
    CoRevokeClassObject(cookie);
    // Drops whatever creating the control has called, so a test sees only its own calls.
    m_log.calls.clear();
}

RecordingHost::~RecordingHost() = default;
