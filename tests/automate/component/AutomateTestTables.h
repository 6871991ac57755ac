// Identities and dispatch tables of the automation host's test component: one dual
// interface with a member of every parameter kind, one event interface, two classes (one
// that describes itself through IProvideClassInfo2 and one whose events are found only
// through its registered type library).
// The tables are static data of the component file, valid while it is loaded.
#pragma once

#include "com/dispatch.h"

inline constexpr GUID kLibidAutomateTest = MakeGuid("{396E9152-98A3-4642-92FE-4E8FD18DD237}");
inline constexpr GUID kClsidAutomateTest = MakeGuid("{E61FE7A0-E60E-4CDE-93DB-6082277E57D1}");
inline constexpr GUID kClsidAutomateTestPlain = MakeGuid("{950D8594-A2B6-4E50-980F-2F02EEC15920}");
inline constexpr GUID kIidAutomateTest = MakeGuid("{AFED291A-9B96-4D86-850F-F7274EFE3150}");
inline constexpr GUID kIidAutomateTestEvents = MakeGuid("{0C46A077-AC52-4CF5-90B2-872F63ECEFAC}");

struct IAutomateTest : IDispatch {
    static constexpr GUID iid = kIidAutomateTest;
};

// Event DISPIDs of _IAutomateTestEvents.
constexpr DISPID kDispidNotified = 1;  // (Number int32, Message string), raised synchronously by Fire
constexpr DISPID kDispidDelayed = 2;   // (Value int32), raised from a posted message after FireLater

extern const InterfaceInfo kAutomateTestInterface;
extern const InterfaceInfo kAutomateTestEvents;
extern const CoClassInfo kAutomateTestCoClass;
extern const CoClassInfo kAutomateTestPlainCoClass;
extern const TypeLibInfo kAutomateTestLibrary;
