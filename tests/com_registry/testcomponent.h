// The tiny in-process server the registry tests load: one class, one custom interface and a
// type library describing a dual and a dispatch-only interface. Shared by the component and
// the tests that drive it.
#pragma once

#include "com/unknown.h"

inline constexpr GUID CLSID_TestThing = MakeGuid("{6A1F0C3E-2B7D-4E59-9C41-0D8E5B7A3F12}");
inline constexpr GUID LIBID_TestLib = MakeGuid("{B3E2A6D4-7C15-4F08-A9E3-52C1D0F47B86}");
inline constexpr GUID DIID_ITestEvents = MakeGuid("{E7C4B1A9-0F36-4D2E-8B5A-6C9D3E1F2A47}");
inline constexpr char kTestProgId[] = "MorvaneTest.TestThing.1";

struct ITestThing : IUnknown {
    static constexpr GUID iid = MakeGuid("{0D94F2B8-5E61-4A73-B0C8-3F7E2A91D645}");
    virtual HRESULT GetAnswer(LONG* answer) = 0;
};
