// The tiny control the window-framework tests host: identities and dispatch ids.
#pragma once

#include "com/types.h"

inline constexpr CLSID CLSID_UiTestControl = MakeGuid("{6A3C7F10-2B8E-4C55-9D1A-0B7E2F4C9A01}");
inline constexpr IID IID_IUiTestControl = MakeGuid("{6A3C7F10-2B8E-4C55-9D1A-0B7E2F4C9A02}");
inline constexpr IID DIID_UiTestControlEvents = MakeGuid("{6A3C7F10-2B8E-4C55-9D1A-0B7E2F4C9A03}");

// Members: 1 Value (get/put I4), 2 Echo(BSTR) → BSTR, 3 RaiseNotify(I4, BSTR) fires event 1
// Notify(I4, BSTR) with the same arguments, 4 Fail() returns kUiTestFailure, 5 LoadedWord(I4
// index) → I4: the persisted state's words (version, cx, cy in HIMETRIC).
constexpr DISPID kDispValue = 1;
constexpr DISPID kDispEcho = 2;
constexpr DISPID kDispRaiseNotify = 3;
constexpr DISPID kDispFail = 4;
constexpr DISPID kDispLoadedWord = 5;
constexpr DISPID kEventNotify = 1;
constexpr HRESULT kUiTestFailure = static_cast<HRESULT>(0x80040A55);
// The icon it draws: 16 x 16, this colour, at the top-left of its bounds.
constexpr uint32_t kUiTestIconColour = 0xFFCC2211u;
constexpr int kUiTestIconSize = 16;
