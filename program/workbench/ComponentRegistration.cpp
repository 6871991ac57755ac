/*
 * Loads each component file and lets it register itself, turning a failure at any step into a
 * message box and a 0 that ends the loop.
 */
#include "workbench/ComponentRegistration.h"

#include "com/factory.h"
#include "ui/msgbox.h"
#include "win/library.h"

int RegisterComponent(const std::string& path)
{
    HMODULE module = LoadLibrary(path);
    if (!module) {
        AfxMessageBox("LoadLibrary:" + path + " failed!");
        return 0;
    }
    auto registerServer = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer) {
        AfxMessageBox("DllRegisterServer failed:" + path);
        return 0;
    }
    // Any success code counts, S_FALSE as well as S_OK.
    if (SUCCEEDED(registerServer())) return 1;
    AfxMessageBox("DllRegisterServer failed:" + path);
    FreeLibrary(module);
    return 0;
}

BOOL RegisterComponents(const std::string& directory)
{
    for (const char* file : kComponentFiles)
        if (RegisterComponent(directory + file) == 0) return FALSE;
    return TRUE;
}
