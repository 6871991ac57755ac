// Riffwright's COM identities, the type library's enumeration and the resources of the
// module. Constants only: safe on any thread.
#pragma once

#include "com/types.h"

inline constexpr GUID LIBID_RIFFWRIGHTLib = MakeGuid("{37B03233-C441-4E19-A5D0-E2F25DBC21F8}");
inline constexpr WORD RIFFWRIGHT_LIB_MAJOR = 1;
inline constexpr WORD RIFFWRIGHT_LIB_MINOR = 0;
inline constexpr LCID RIFFWRIGHT_LIB_LCID = 0x409;

inline constexpr CLSID CLSID_Riffwright = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");
inline constexpr CLSID CLSID_AVICodec = MakeGuid("{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}");
inline constexpr IID IID_IRiffwrightObj = MakeGuid("{FA1C47C7-2D54-47C1-B3B9-C1C0C79D3AB2}");
inline constexpr IID IID_IAVICodec = MakeGuid("{5C20E469-779A-497E-96DB-D6079EFC09A5}");
inline constexpr IID DIID__IRiffwrightObjEvents = MakeGuid("{77E6D8E0-353D-4B94-A97C-EF99ED09124A}");

enum EnumMediaCategory : LONG {
    convCategoryAudio = 0,
    convCategoryVideo = 1,
};

// Event DISPIDs of _IRiffwrightObjEvents.
inline constexpr DISPID DISPID_AboutToRun = 1;
inline constexpr DISPID DISPID_Complete = 2;
inline constexpr DISPID DISPID_Error = 3;

// The product's display text: the control's registry name, the library's help string and the
// coclasses' documentation.
inline constexpr const char* RIFFWRIGHT_DISPLAY_NAME = "Riffwright AVI Encoder Control";

// Resource ids of the module.
inline constexpr int IDI_RIFFWRIGHT = 201;  // the control's icon, 32 x 32
inline constexpr int IDR_TYPELIB = 1;
