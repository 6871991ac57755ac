// A component file whose DllRegisterServer fails, as one that cannot write its keys does.
#include "com/factory.h"

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    return REGDB_E_WRITEREGDB;
}
MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return S_OK;
}
