// The skin: a Qt style sheet held as the program's resource, applied to dialogs.
//
// Skin_LoadFromResource reads the Qt resource ":/<type>/<id>" (the program embeds its sheet as
// ":/RT_SKINMAGIC/130"). Skin_SetDialogSkin("Dialog") applies the sheet to every dialog made
// afterwards (and those open now); Skin_SetWindowSkin applies it to one window. A skinned
// window and its controls carry the dynamic property skin="<object name>" ("Dialog"), so the
// sheet's selectors address them as *[skin="Dialog"]; Skin_RemoveSkin exempts one control:
// it then carries skin="none", which those selectors do not match. Results: TRUE on success.
// Threads: main thread.
#pragma once

#include "ui/wnd.h"

BOOL Skin_Init(const char* appName);
BOOL Skin_LoadFromResource(UINT resourceId, const char* resourceType);
// The sheet itself (tests, or a sheet not held as a resource).
BOOL Skin_LoadFromText(const std::string& styleSheet);
BOOL Skin_SetDialogSkin(const char* skinObject);
BOOL Skin_SetWindowSkin(CWnd* window, const char* skinObject);
BOOL Skin_RemoveSkin(CWnd* control);
// Removes the sheet from every window and forgets it.
void Skin_Exit();
// The sheet loaded ("" when none).
std::string Skin_GetStyleSheet();
