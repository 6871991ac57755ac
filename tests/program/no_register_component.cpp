// A component file without a DllRegisterServer export.
#include "com/factory.h"

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return S_OK;
}
