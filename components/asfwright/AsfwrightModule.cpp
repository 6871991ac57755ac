// Asfwright.dll's module: its one class, its registration script and type library, and the entry
// points, which hand out the class factory and register; nothing else.
#include "AsfwrightModule.h"

#include "AsfwrightObj.h"
#include "AsfwrightObj_rgs.h"
#include "com/server_module.h"

namespace {

ServerModule& AsfwrightServer()
{
    static ServerModule server({{CLSID_Asfwright, &ServerFactoryOf<AsfwrightObj>}},
                               {{kAsfwrightObjRgs}, {}, AsfwrightObj::TypeLibrary()}, kAsfwrightObjRgs);
    return server;
}

}  // namespace

ComModule& AsfwrightModule()
{
    return AsfwrightServer().Lock();
}

MORVANE_SERVER_EXPORTS(AsfwrightServer())
