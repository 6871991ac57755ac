/*
 * Gives the module functions of com/module.h their Windows names and records a last error for the
 * failures it detects itself. The error goes through SetLastError, so it shares the calling
 * thread's slot with the file functions.
 */
#include "win/library.h"

#include <algorithm>
#include <cstring>

#include "win/detail/LastError.h"
#include "win/files.h"

HMODULE LoadLibrary(const std::string& path)
{
    HMODULE module = ModuleLoad(path);
    if (!module) SetLastError(win_detail::ERROR_MOD_NOT_FOUND);
    return module;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        SetLastError(win_detail::ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = ModuleSymbol(module, name);
    if (!symbol) SetLastError(win_detail::ERROR_PROC_NOT_FOUND);
    return symbol;
}

BOOL FreeLibrary(HMODULE module)
{
    return ModuleFree(module);
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(win_detail::ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = module ? ModulePath(module) : ExecutablePath();
    if (path.empty()) {
        buffer[0] = '\0';
        SetLastError(win_detail::ERROR_MOD_NOT_FOUND);
        return 0;
    }
    DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    // The returned length alone cannot show a cut: with size 8, paths of 7 and 10 characters both
    // return 7. The last error tells them apart, so success has to reset it to 0.
    SetLastError(n < path.size() ? win_detail::ERROR_INSUFFICIENT_BUFFER : 0);
    return n;
}
