// Tessel.ax's module and entry points: the class factory of the ASX source and its registration.
#include "asx_source.h"
#include "com/server_module.h"
#include "media/graph/playlist.h"

namespace {

// The class, and the ASX extension pointed at it. 'Media Type' and its Extensions key are
// shared with every other source filter, and .asx keeps what others wrote beside our value.
constexpr char kRegistrationScript[] = R"(HKCR
{
    NoRemove CLSID
    {
        ForceRemove '%CLSID%' = s 'ASX Source'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Both'
            }
        }
    }
    NoRemove 'Media Type'
    {
        NoRemove Extensions
        {
            '.asx'
            {
                val 'Source Filter' = s '%CLSID%'
            }
        }
    }
}
)";

ServerModule& TesselServer()
{
    static ServerModule server({{CLSID_AsxSource, &ServerFactoryOf<CAsxSource>}},
                               {{kRegistrationScript}, {{"CLSID", GuidToString(CLSID_AsxSource)}}, nullptr},
                               kRegistrationScript);
    return server;
}

}  // namespace

ComModule& CAsxSource::Module()
{
    return TesselServer().Lock();
}

MORVANE_SERVER_EXPORTS(TesselServer())
