// Pswright.dll's module: its one class, its registration script and type library, and the entry
// points, which hand out the class factory and register; nothing else.
#include "PswrightModule.h"

#include "PswrightObj.h"
#include "PswrightObj_rgs.h"
#include "com/server_module.h"

namespace {

ServerModule& PswrightServer()
{
    static ServerModule server({{CLSID_Pswright, &ServerFactoryOf<PswrightObj>}},
                               {{kPswrightObjRgs}, {}, PswrightObj::TypeLibrary()}, kPswrightObjRgs);
    return server;
}

}  // namespace

ComModule& PswrightModule()
{
    return PswrightServer().Lock();
}

MORVANE_SERVER_EXPORTS(PswrightServer())
