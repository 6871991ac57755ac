// What loading the media library sets up: its classes, registered in-process (no registry
// entry, so any module linking the library can create them), the "@device:" moniker parser
// and FFmpeg's log routed to the debug output.
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "com/factory.h"
#include "media/avi/capture.h"
#include "media/core/media_module.h"
#include "media/devices/compressor_pages.h"
#include "media/devices/devenum.h"
#include "media/graph/graph.h"
#include "media/graph/samplegrabber.h"
#include "media/source/mediadet.h"
#include "media/timeline/timeline.h"
#include "win/system.h"

IClassFactory* SystemDeviceEnumFactory();
IClassFactory* MediaDetFactory();
IClassFactory* FilterGraphFactory();
IClassFactory* SystemClockFactory();
IClassFactory* CaptureGraphBuilderFactory();
IClassFactory* AviMuxFactory();
IClassFactory* FileWriterFactory();
IClassFactory* SampleGrabberFactory();
IClassFactory* ColourConverterFactory();
IClassFactory* TimelineFactory();
IClassFactory* RenderEngineFactory();

ComModule& MediaModule()
{
    static ComModule module;
    return module;
}

namespace {

// FFmpeg's messages (a refused encoder size, a damaged file) go where our diagnostics go.
void LogToDebugOutput(void* avcl, int level, const char* format, va_list args)
{
    if (level > av_log_get_level()) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
    OutputDebugStringA(line);
}

IClassFactory* ConfigPageFactory()
{
    static ClassFactory<CompressorConfigPage> factory;
    return &factory;
}

IClassFactory* AboutPageFactory()
{
    static ClassFactory<CompressorAboutPage> factory;
    return &factory;
}

// Registers on load and revokes on unload, before the factories themselves go.
struct MediaLibrarySetup {
    MediaLibrarySetup()
    {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(LogToDebugOutput);
        const std::pair<const CLSID*, IClassFactory*> classes[] = {
            {&CLSID_SystemDeviceEnum, SystemDeviceEnumFactory()},
            {&CLSID_MediaDet, MediaDetFactory()},
            {&CLSID_CompressorConfigPage, ConfigPageFactory()},
            {&CLSID_CompressorAboutPage, AboutPageFactory()},
            {&CLSID_FilterGraph, FilterGraphFactory()},
            {&CLSID_SystemClock, SystemClockFactory()},
            {&CLSID_CaptureGraphBuilder2, CaptureGraphBuilderFactory()},
            {&CLSID_AviDest, AviMuxFactory()},
            {&CLSID_FileWriter, FileWriterFactory()},
            {&CLSID_SampleGrabber, SampleGrabberFactory()},
            {&CLSID_Colour, ColourConverterFactory()},
            {&CLSID_AMTimeline, TimelineFactory()},
            {&CLSID_RenderEngine, RenderEngineFactory()},
        };
        for (const auto& [clsid, factory] : classes) {
            DWORD cookie = 0;
            if (SUCCEEDED(CoRegisterClassObject(*clsid, factory, &cookie))) m_cookies.push_back(cookie);
        }
        RegisterMonikerParser(u"@device:", &ParseDeviceDisplayName);
    }
    ~MediaLibrarySetup()
    {
        RegisterMonikerParser(u"@device:", nullptr);
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        av_log_set_callback(av_log_default_callback);
    }
    std::vector<DWORD> m_cookies;
};

const MediaLibrarySetup g_setup;

}  // namespace
