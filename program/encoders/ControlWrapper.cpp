/*
 * Gives the encoder wrappers their way to the hosted component: it finds the component's IDispatch
 * and creates a component by class id.
 */
#include "encoders/ControlWrapper.h"

IMPLEMENT_DYNAMIC(CControlWrapper, CWnd)

ComPtr<IDispatch> CControlWrapper::GetControlDispatch() const
{
    ComPtr<IDispatch> dispatch;
    // Without a site there is nothing to query and the pointer stays null; a failed QueryInterface
    // also leaves it null.
    if (IUnknown* unknown = GetControlUnknown())
        unknown->QueryInterface(IID_IDispatch, dispatch.ReleaseAndGetVoidAddressOf());
    return dispatch;
}

BOOL CControlWrapper::CreateEncoderControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect,
                                           CWnd* parent, UINT id)
{
    return CreateControl(clsid, windowName, style, rect, parent, id);
}
