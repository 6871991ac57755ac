// Base of the wrappers of the hosted encoder controls: a window bound to a control site of the
// main window (DDX_Control) whose members are late-bound dispatch calls on the hosted component.
//
// Ownership: the wrapper is a member of the main window; the control site owns the component.
// A failed call throws CDispatchException (ui/dispatch_call.h), which the framework reports at
// the handler boundary, abandoning the handler that made the call.
// Threads: the user-interface thread (the components' apartment).
#pragma once

#include "encoders/DispatchCall.h"
#include "ui/wnd.h"

class CControlWrapper : public CWnd {
    DECLARE_DYNAMIC(CControlWrapper)
public:
    // The hosted component's dispatch interface (a new reference), or null when this wrapper is
    // not bound to a control site or the component could not be created.
    ComPtr<IDispatch> GetControlDispatch() const;

protected:
    // Creates the component of `clsid` as a control of `parent` and binds this wrapper to it.
    BOOL CreateEncoderControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                              UINT id);

    // One member of the hosted component by DISPID, typed as DispatchCall describes.
    template <class R = void, class... Args>
    R InvokeMethod(DISPID id, const Args&... args) const
    {
        return DispatchCall<R>(GetControlDispatch().Get(), id, DISPATCH_METHOD, args...);
    }
    // `index` for an indexed property.
    template <class R, class... Index>
    R GetProp(DISPID id, const Index&... index) const
    {
        return DispatchCall<R>(GetControlDispatch().Get(), id, DISPATCH_PROPERTYGET, index...);
    }
    template <class T>
    void PutProp(DISPID id, const T& value) const
    {
        DispatchCall(GetControlDispatch().Get(), id, DISPATCH_PROPERTYPUT, value);
    }
};
