// The library's four entry points: they hand out class factories and register, nothing else.
#include <mutex>
#include <optional>

#include "com/factory.h"
#include "component/AVICodec.h"
#include "component/RiffwrightObj.h"
#include "component/module.h"
#include "component/registration.h"

namespace {

// Made on first request and kept while the module is loaded.
std::mutex g_factoryLock;
std::optional<ClassFactory<RiffwrightObj>> g_riffwrightFactory;
std::optional<ClassFactory<AVICodec>> g_avicodecFactory;

template <class T>
IClassFactory* FactoryOf(std::optional<ClassFactory<T>>& slot)
{
    std::lock_guard<std::mutex> lock(g_factoryLock);
    if (!slot) slot.emplace();
    return &*slot;
}

}  // namespace

MORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    return RiffwrightModule().LockCount() == 0 ? S_OK : S_FALSE;
}

MORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    if (rclsid == CLSID_Riffwright)
        factory = FactoryOf(g_riffwrightFactory);
    else if (rclsid == CLSID_AVICodec)
        factory = FactoryOf(g_avicodecFactory);
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

MORVANE_EXPORT HRESULT DllRegisterServer()
{
    return RegisterRiffwrightServer();
}

MORVANE_EXPORT HRESULT DllUnregisterServer()
{
    return UnregisterRiffwrightServer();
}
