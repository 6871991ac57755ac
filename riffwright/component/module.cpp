// Riffwright.dll's module and entry points: they hand out the class factories of the control
// and the codec object and register, nothing else.
#include "component/module.h"

#include <string_view>

#include "AVICodec_rgs.h"
#include "RiffwrightObj_rgs.h"
#include "com/server_module.h"
#include "component/AVICodec.h"
#include "component/RiffwrightObj.h"
#include "component/identities.h"
#include "component/typeinfo.h"

namespace {

ServerModule& RiffwrightServer()
{
    static ServerModule server(
        {{CLSID_Riffwright, &ServerFactoryOf<RiffwrightObj>}, {CLSID_AVICodec, &ServerFactoryOf<AVICodec>}},
        {{kRiffwrightObjRgs, kAVICodecRgs}, {}, &RiffwrightTypeLib()}, kRiffwrightObjRgs);
    return server;
}

}  // namespace

ComModule& RiffwrightModule()
{
    return RiffwrightServer().Lock();
}

MORVANE_SERVER_EXPORTS(RiffwrightServer())
