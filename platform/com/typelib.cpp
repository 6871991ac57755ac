// Type libraries: the process's table of the resources of loaded modules, and their
// registration keys.
#include "com/typelib.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "com/com_internal.h"
#include "com/registry.h"

namespace {

// Dispatch interfaces are marshalled by the automation marshaller, dual ones by the
// type-library marshaller.
constexpr char kDispatchProxyStub[] = "{00020420-0000-0000-C000-000000000046}";
constexpr char kDualProxyStub[] = "{00020424-0000-0000-C000-000000000046}";

struct ResourceEntry {
    const TypeLibResource* owner;
    std::string modulePath;
    int resourceId;
    const TypeLibInfo* lib;
};

struct ResourceTable {
    std::mutex lock;
    std::vector<ResourceEntry> entries;
};

ResourceTable& Resources()
{
    static ResourceTable table;
    return table;
}

// The resource of the module at `modulePath` (canonical) with this id, or with this libid.
const TypeLibInfo* FindResource(const std::string& modulePath, std::optional<int> resourceId, std::optional<GUID> libid)
{
    ResourceTable& table = Resources();
    std::lock_guard guard(table.lock);
    for (const ResourceEntry& entry : table.entries)
        if (entry.modulePath == modulePath && (!resourceId || entry.resourceId == *resourceId) &&
            (!libid || entry.lib->libid == *libid))
            return entry.lib;
    return nullptr;
}

std::string VersionText(WORD major, WORD minor)
{
    return std::to_string(major) + "." + std::to_string(minor);
}

std::string LocaleText(LCID lcid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
    return text;
}

std::string VersionKey(REFGUID libid, WORD major, WORD minor)
{
    return "TypeLib\\" + GuidToString(libid) + "\\" + VersionText(major, minor);
}

// The module a registered library version names: under the given locale, else the neutral
// one, else (when `anyLocale`) under whichever locale it was registered.
std::optional<std::string> RegisteredModule(REFGUID libid, WORD major, WORD minor, LCID lcid, bool anyLocale)
{
    std::string version = VersionKey(libid, major, minor);
    std::vector<std::string> locales = {LocaleText(lcid), "0"};
    if (anyLocale)
        for (std::string& sub : RegistrySubKeys(HKEY_CLASSES_ROOT, version)) locales.push_back(std::move(sub));
    for (const std::string& locale : locales)
        if (auto path = RegistryGetString(HKEY_CLASSES_ROOT, version + "\\" + locale + "\\win32");
            path && !path->empty())
            return path;
    return std::nullopt;
}

// The canonical path of the module at `path`, loaded (and kept loaded) for a lookup of its
// resources; "" when it cannot be loaded. The executable is there already.
std::string HoldModule(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (!ec && canonical == ExecutablePath()) return canonical.string();
    HMODULE module = ModuleLoadKept(path);
    return module ? ModulePath(module) : std::string();
}

// The library `libid` registered in this version, from the module the registration names.
HRESULT LoadRegistered(REFGUID libid, WORD major, WORD minor, LCID lcid, bool anyLocale, const TypeLibInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    std::optional<std::string> path = RegisteredModule(libid, major, minor, lcid, anyLocale);
    if (!path) return TYPE_E_LIBNOTREGISTERED;
    std::string module = HoldModule(*path);
    const TypeLibInfo* lib = module.empty() ? nullptr : FindResource(module, std::nullopt, libid);
    if (!lib) return TYPE_E_CANTLOADLIBRARY;
    *out = lib;
    return S_OK;
}

bool SameGuid(const std::optional<std::string>& text, REFGUID guid)
{
    GUID parsed;
    return text && GuidFromString(*text, &parsed) && parsed == guid;
}

}  // namespace

TypeLibResource::TypeLibResource(const TypeLibInfo* lib, int resourceId) : m_lib(lib)
{
    // Built while the module is being loaded: the loader already knows its file.
    std::string path = ModulePath(ModuleFromAddress(lib));
    ResourceTable& table = Resources();
    std::lock_guard guard(table.lock);
    table.entries.push_back({this, std::move(path), resourceId, lib});
}

TypeLibResource::~TypeLibResource()
{
    ResourceTable& table = Resources();
    std::lock_guard guard(table.lock);
    std::erase_if(table.entries, [this](const ResourceEntry& entry) { return entry.owner == this; });
}

const TypeLibInfo* LoadTypeLibFromModule(const std::string& modulePath, int resourceId)
{
    std::string module = HoldModule(modulePath);
    return module.empty() ? nullptr : FindResource(module, resourceId, std::nullopt);
}

HRESULT RegisterTypeLib(const TypeLibInfo* lib, const std::string& modulePath, const std::string& helpDir)
{
    if (!lib || modulePath.empty()) return E_INVALIDARG;
    const std::string libid = GuidToString(lib->libid);
    const std::string version = VersionText(lib->major, lib->minor);
    const std::string versionKey = VersionKey(lib->libid, lib->major, lib->minor);
    struct Entry {
        std::string key;
        std::string name;
        std::string value;
    };
    std::vector<Entry> entries = {
        {versionKey, "", lib->help ? lib->help : ""},
        {versionKey + "\\" + LocaleText(lib->lcid) + "\\win32", "", modulePath},
        {versionKey + "\\FLAGS", "", "0"},
        {versionKey + "\\HELPDIR", "", helpDir},
    };
    for (const InterfaceInfo* iface : lib->interfaces) {
        if (!iface) continue;
        const std::string key = "Interface\\" + GuidToString(iface->iid);
        const char* proxyStub = iface->dispatchOnly ? kDispatchProxyStub : kDualProxyStub;
        entries.push_back({key, "", iface->name ? iface->name : ""});
        entries.push_back({key + "\\ProxyStubClsid32", "", proxyStub});
        entries.push_back({key + "\\ProxyStubClsid", "", proxyStub});
        entries.push_back({key + "\\TypeLib", "", libid});
        entries.push_back({key + "\\TypeLib", "Version", version});
    }
    RegistryBatch batch;
    for (const Entry& entry : entries)
        if (!RegistrySetString(HKEY_CLASSES_ROOT, entry.key, entry.name, entry.value)) return REGDB_E_WRITEREGDB;
    return batch.Commit() ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid)
{
    const std::string versionKey = VersionKey(libid, major, minor);
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, versionKey)) return TYPE_E_LIBNOTREGISTERED;
    RegistryBatch batch;
    const TypeLibInfo* lib = nullptr;
    if (SUCCEEDED(LoadRegistered(libid, major, minor, lcid, true, &lib))) {
        // An interface key another library has taken over since is not ours to remove.
        for (const InterfaceInfo* iface : lib->interfaces) {
            if (!iface) continue;
            const std::string key = "Interface\\" + GuidToString(iface->iid);
            if (SameGuid(RegistryGetString(HKEY_CLASSES_ROOT, key + "\\TypeLib"), libid) &&
                RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
                return REGDB_E_WRITEREGDB;
        }
    }
    if (RegDeleteTree(HKEY_CLASSES_ROOT, versionKey.c_str()) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
    const std::string libKey = "TypeLib\\" + GuidToString(libid);
    if (RegistrySubKeys(HKEY_CLASSES_ROOT, libKey).empty() &&
        RegDeleteTree(HKEY_CLASSES_ROOT, libKey.c_str()) != ERROR_SUCCESS)
        return REGDB_E_WRITEREGDB;
    if (!batch.Commit()) return REGDB_E_WRITEREGDB;
    // Without the library its interface keys could not be found: say so.
    return lib ? S_OK : TYPE_E_CANTLOADLIBRARY;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, const TypeLibInfo** out)
{
    return LoadRegistered(libid, major, minor, lcid, false, out);
}

HRESULT LoadTypeLibOfClass(REFCLSID clsid, const TypeLibInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::string key = "CLSID\\" + GuidToString(clsid);
    GUID libid;
    std::optional<std::string> text = RegistryGetString(HKEY_CLASSES_ROOT, key + "\\TypeLib");
    if (!text || !GuidFromString(*text, &libid)) return TYPE_E_LIBNOTREGISTERED;
    std::string version = RegistryGetString(HKEY_CLASSES_ROOT, key + "\\Version").value_or("1.0");
    unsigned major = 0, minor = 0;
    char extra = 0;
    if (std::sscanf(version.c_str(), "%u.%u%c", &major, &minor, &extra) != 2 || major > 0xFFFF || minor > 0xFFFF)
        return TYPE_E_LIBNOTREGISTERED;
    // The class does not say which locale its library was registered under.
    return LoadRegistered(libid, static_cast<WORD>(major), static_cast<WORD>(minor), 0, true, out);
}
