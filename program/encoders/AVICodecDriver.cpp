/*
 * Answers four questions about a codec object, each with one late-bound property read through
 * COleDispatchDriver. A getter passes its local as an untyped pointer, so the VT tag has to match
 * the type of that local.
 */
#include "encoders/AVICodecDriver.h"

namespace {
namespace dispid {
constexpr DISPID Guid = 1, CodecName = 2, HasConfigPage = 7, HasAboutPage = 8;
}  // namespace dispid
}  // namespace

std::string IAVICodec::GetGuid()
{
    std::string result;
    InvokeHelper(dispid::Guid, DISPATCH_PROPERTYGET, VT_BSTR, &result, VTS_NONE);
    return result;
}

std::string IAVICodec::GetCodecName()
{
    std::string result;
    InvokeHelper(dispid::CodecName, DISPATCH_PROPERTYGET, VT_BSTR, &result, VTS_NONE);
    return result;
}

BOOL IAVICodec::GetHasConfigPage()
{
    // FALSE is what the caller sees if the call returns without storing a value.
    BOOL result = FALSE;
    InvokeHelper(dispid::HasConfigPage, DISPATCH_PROPERTYGET, VT_BOOL, &result, VTS_NONE);
    return result;
}

BOOL IAVICodec::GetHasAboutPage()
{
    BOOL result = FALSE;
    InvokeHelper(dispid::HasAboutPage, DISPATCH_PROPERTYGET, VT_BOOL, &result, VTS_NONE);
    return result;
}
