#include "component/module.h"

#include "com/module.h"

namespace {
const char g_moduleAnchor = 0;  // any static of this library finds it
}

ComModule& RiffwrightModule()
{
    static ComModule module;
    return module;
}

std::string RiffwrightModulePath()
{
    HMODULE self = ModuleFromAddress(&g_moduleAnchor);
    return self ? ModulePath(self) : std::string();
}
