// Class factories of the graph half of the media layer (registered in registration.cpp).
#include "com/factory.h"
#include "media/avi/avi_mux.h"
#include "media/avi/file_writer.h"
#include "media/graph/filter_graph.h"
#include "media/graph/passthrough_filters.h"

// The function-local static is built on the first call, which C++ makes thread-safe, and lives
// until the program exits. Callers get a pointer to one shared object and must not delete it. The
// functions below work alike.
IClassFactory* FilterGraphFactory()
{
    static ClassFactory<FilterGraph> factory;
    return &factory;
}

IClassFactory* AviMuxFactory()
{
    static ClassFactory<AviMuxFilter> factory;
    return &factory;
}

IClassFactory* FileWriterFactory()
{
    static ClassFactory<FileWriterFilter> factory;
    return &factory;
}

IClassFactory* SampleGrabberFactory()
{
    static ClassFactory<SampleGrabberFilter> factory;
    return &factory;
}

IClassFactory* ColourConverterFactory()
{
    static ClassFactory<ColourConverterFilter> factory;
    return &factory;
}
