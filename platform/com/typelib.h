// Type libraries: registration of a module's dispatch tables and their lookup.
//
// A module embeds its type library as a static TypeLibResource (resource 1), registered
// with this layer while the module is loaded. RegisterTypeLib writes
//   HKCR\TypeLib\{libid}\<major.minor> = help string, \<lcid hex>\win32 = module path, \FLAGS, \HELPDIR
//   HKCR\Interface\{iid} = interface name, \TypeLib = {libid} (val Version), \ProxyStubClsid32
// and LoadRegTypeLib reads those keys back, loads the module they name and returns its table.
// Threads: any thread.
#pragma once

#include <string>

#include "com/dispatch.h"

// Declares a module's type library; construct one as a namespace-scope static in the module.
class TypeLibResource {
public:
    explicit TypeLibResource(const TypeLibInfo* lib, int resourceId = 1);
    ~TypeLibResource();
    TypeLibResource(const TypeLibResource&) = delete;
    TypeLibResource& operator=(const TypeLibResource&) = delete;

private:
    const TypeLibInfo* m_lib;
};

// The type library resource of the module at `modulePath` (loading it if needed); null when
// it has none. The module stays loaded.
const TypeLibInfo* LoadTypeLibFromModule(const std::string& modulePath, int resourceId = 1);

HRESULT RegisterTypeLib(const TypeLibInfo* lib, const std::string& modulePath, const std::string& helpDir);
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid);
// TYPE_E_LIBNOTREGISTERED when the keys are missing, TYPE_E_CANTLOADLIBRARY when the module
// they name cannot be loaded or holds no type library. *out is not a reference: it stays
// valid while the module is loaded.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, const TypeLibInfo** out);
// The type library registered for a class: HKCR\CLSID\{clsid}\TypeLib and \Version.
HRESULT LoadTypeLibOfClass(REFCLSID clsid, const TypeLibInfo** out);
