// The module table: one entry per file (by canonical path), created when the file is first
// loaded or first asked about through ModuleFromAddress, and kept for the process's life so
// that a handle never dangles. `count` holds the loads made through the table; `dl` is the
// loader's handle while count > 0.
//
// The table lock is never held across dlopen or dlclose: a module's static constructors and
// destructors run inside them and may call back here (a type library resource asks for its
// own module), and the loader's own lock must not be taken under ours by one thread and
// before ours by another.
#include "com/module.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "com/com_internal.h"

struct ModuleHandle {
    std::string path;
    void* dl = nullptr;
    int count = 0;
    bool executable = false;
};

namespace {

struct ModuleTable {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<ModuleHandle>> byPath;
    std::set<HMODULE> kept;  // modules held for good by ModuleLoadKept
};

ModuleTable& Table()
{
    static ModuleTable table;
    return table;
}

thread_local std::string t_lastError;

std::string Canonical(const std::string& path)
{
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

// Caller holds the table lock.
ModuleHandle* Entry(ModuleTable& table, const std::string& path)
{
    auto& slot = table.byPath[path];
    if (!slot) {
        slot = std::make_unique<ModuleHandle>();
        slot->path = path;
    }
    return slot.get();
}

// Caller holds the table lock.
bool Known(ModuleTable& table, HMODULE module)
{
    if (!module) return false;
    auto it = table.byPath.find(module->path);
    return it != table.byPath.end() && it->second.get() == module;
}

}  // namespace

HMODULE ModuleLoad(const std::string& path)
{
    std::string canonical = Canonical(path);
    if (canonical.empty()) {
        t_lastError = path + ": no such file";
        return nullptr;
    }
    ModuleTable& table = Table();
    {
        std::lock_guard guard(table.lock);
        ModuleHandle* entry = Entry(table, canonical);
        if (entry->count > 0) {
            ++entry->count;
            return entry;
        }
    }
    void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* why = dlerror();
        t_lastError = why ? why : canonical + ": cannot be loaded";
        return nullptr;
    }
    std::lock_guard guard(table.lock);
    ModuleHandle* entry = Entry(table, canonical);
    if (entry->count > 0) {
        // Another thread loaded it meanwhile; the loader counts our reference, so drop it.
        dlclose(dl);
    } else {
        entry->dl = dl;
    }
    ++entry->count;
    return entry;
}

void* ModuleSymbol(HMODULE module, const char* name)
{
    if (!name) return nullptr;
    ModuleTable& table = Table();
    std::unique_lock guard(table.lock);
    if (!Known(table, module)) return nullptr;
    if (module->dl) return dlsym(module->dl, name);
    // A file the table did not load (the executable, a linked library): look it up through
    // a temporary reference that never loads anything.
    std::string path = module->path;
    bool executable = module->executable;
    guard.unlock();
    void* dl = executable ? dlopen(nullptr, RTLD_LAZY) : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!dl) return nullptr;
    void* symbol = dlsym(dl, name);
    dlclose(dl);
    return symbol;
}

BOOL ModuleFree(HMODULE module)
{
    ModuleTable& table = Table();
    void* dl = nullptr;
    {
        std::lock_guard guard(table.lock);
        if (!Known(table, module) || module->count == 0) return FALSE;
        if (--module->count == 0) dl = std::exchange(module->dl, nullptr);
    }
    if (dl) dlclose(dl);
    return TRUE;
}

std::string ModulePath(HMODULE module)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    return Known(table, module) ? module->path : std::string();
}

HMODULE ModuleFromAddress(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    // The main program's link map has an empty name.
    bool executable = !map->l_name || !map->l_name[0];
    std::string path = executable ? ExecutablePath() : Canonical(map->l_name);
    if (path.empty()) path = map->l_name ? map->l_name : "";
    if (path.empty()) return nullptr;
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    ModuleHandle* entry = Entry(table, path);
    entry->executable = executable;
    return entry;
}

std::string ModuleLoadError()
{
    return t_lastError;
}

std::string ExecutablePath()
{
    static const std::string path = [] {
        std::error_code ec;
        auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : target.string();
    }();
    return path;
}

HMODULE ModuleLoadKept(const std::string& path)
{
    HMODULE module = ModuleLoad(path);
    if (!module) return nullptr;
    ModuleTable& table = Table();
    std::lock_guard guard(table.lock);
    // Only one count is kept per module: give back the one this call added, unless someone
    // freed the kept one meanwhile (then this one takes its place).
    if (!table.kept.insert(module).second && module->count > 1) --module->count;
    return module;
}
