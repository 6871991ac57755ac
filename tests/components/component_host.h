// What the component tests share: the two components under test, registration in the
// test's own registry, late-bound calls, and small test doubles (a sink, a canvas, a
// counted dispatch object). Everything runs on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/connection.h"
#include "com/control.h"
#include "com/dispatch.h"
#include "com/factory.h"
#include "com/typelib.h"
#include "common/counted_dispatch.h"
#include "win/library.h"

struct ComponentCase {
    const char* name;
    const char* path;
    GUID clsid;
    const char* progId;
    const char* versionIndependentProgId;
};

inline const ComponentCase kPswright{"Pswright", PSWRIGHT_PATH, MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}"),
                                     "Pswright.PswrightObj.1", "Pswright.PswrightObj"};
inline const ComponentCase kAsfwright{"Asfwright", ASFWRIGHT_PATH, MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}"),
                                      "Asfwright.AsfwrightObj.1", "Asfwright.AsfwrightObj"};

inline std::string CaseName(const testing::TestParamInfo<const ComponentCase*>& info)
{
    return info.param->name;
}

// Calls an export of the component file. The module stays loaded for the test process,
// as it does in the program.
inline HRESULT CallExport(const ComponentCase& component, const char* name)
{
    HMODULE module = LoadLibrary(component.path);
    if (!module) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, name));
    return entry ? entry() : CO_E_ERRORINDLL;
}

inline ComPtr<IDispatch> CreateControl(const ComponentCase& component)
{
    ComPtr<IDispatch> control;
    EXPECT_EQ(CoCreateInstance(component.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               control.ReleaseAndGetVoidAddressOf()),
              S_OK);
    return control;
}

inline const TypeLibInfo* TypeLibOf(const ComponentCase& component)
{
    const TypeLibInfo* lib = nullptr;
    EXPECT_EQ(LoadTypeLibOfClass(component.clsid, &lib), S_OK);
    return lib;
}

inline DISPID IdOfName(IDispatch* target, const std::string& name)
{
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.c_str()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(target->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

inline HRESULT Get(IDispatch* target, DISPID id, VARIANT* result, std::vector<VARIANT> args = {})
{
    return DispInvoke(target, id, DISPATCH_PROPERTYGET, std::move(args), result);
}

inline HRESULT Put(IDispatch* target, DISPID id, VARIANT value)
{
    VARIANT result;
    return DispInvoke(target, id, DISPATCH_PROPERTYPUT, {std::move(value)}, &result);
}

inline HRESULT Call(IDispatch* target, DISPID id, std::vector<VARIANT> args = {}, VARIANT* result = nullptr)
{
    VARIANT ignored;
    return DispInvoke(target, id, DISPATCH_METHOD, std::move(args), result ? result : &ignored);
}

inline ComPtr<IUnknown> Identity(IUnknown* object)
{
    ComPtr<IUnknown> unknown;
    if (object) object->QueryInterface(IID_IUnknown, unknown.ReleaseAndGetVoidAddressOf());
    return unknown;
}

// A canvas that records what the control draws.
class RecordingCanvas final : public ICanvas {
public:
    struct Drawn {
        int x;
        int y;
        CanvasImage image;
    };
    void DrawImage(int x, int y, const CanvasImage& image) override { drawn.push_back({x, y, image}); }
    std::vector<Drawn> drawn;
};
