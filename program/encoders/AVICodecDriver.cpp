#include "encoders/AVICodecDriver.h"

#include "encoders/DispatchCall.h"

namespace {
namespace dispid {
constexpr DISPID Guid = 1, CodecName = 2, HasConfigPage = 7, HasAboutPage = 8;
}  // namespace dispid
}  // namespace

std::string IAVICodec::GetGuid()
{
    return DispatchCall<std::string>(GetDispatch(), dispid::Guid, DISPATCH_PROPERTYGET);
}

std::string IAVICodec::GetCodecName()
{
    return DispatchCall<std::string>(GetDispatch(), dispid::CodecName, DISPATCH_PROPERTYGET);
}

BOOL IAVICodec::GetHasConfigPage()
{
    return DispatchCall<bool>(GetDispatch(), dispid::HasConfigPage, DISPATCH_PROPERTYGET) ? TRUE : FALSE;
}

BOOL IAVICodec::GetHasAboutPage()
{
    return DispatchCall<bool>(GetDispatch(), dispid::HasAboutPage, DISPATCH_PROPERTYGET) ? TRUE : FALSE;
}
