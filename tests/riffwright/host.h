// Test host for Riffwright: a temporary registry, the component registered into it with its
// own DllRegisterServer, objects created by class id and driven through IDispatch as the
// converter program does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/factory.h"
#include "com/module.h"
#include "common/tempdir.h"
#include "component/identities.h"
#include "win/library.h"

// DISPIDs a host uses.
namespace rw {
// Calls are made by number, so these values must match the ids the component answers to; a wrong
// one reaches another member or none.
constexpr DISPID StopConversion = 1, StartConversion = 2, CurrentAudioCodec = 3, CurrentVideoCodec = 4, Duration = 7,
                 Progress = 8, ListAVICompressionCodecs = 9, ShowCodecAboutBox = 10, ShowCodecConfigBox = 11,
                 SourceFile = 12, OutputFile = 13, OutputWidth = 14, OutputHeight = 15, OutputFPS = 16,
                 TimeElapsed = 17, EstTimeRemaining = 18, EncodeFramerate = 19, StartTime = 20, EndTime = 21,
                 FindSpecialCodec = 24, CodecCount = 25, AudioCodec = 26, VideoCodec = 27, CurrentVideoCodecGuid = 28,
                 CurrentAudioCodecGuid = 29;
}  // namespace rw
namespace codec {
// These ids belong to codec objects and overlap those of rw: 2 is CodecName here but
// StartConversion on the control, so an id must go with the right kind of object.
constexpr DISPID Guid = 1, CodecName = 2, FormatCount = 3, Ident = 4, BestFormat = 5, GetFormat = 6, HasConfigPage = 7,
                 HasAboutPage = 8, CurrentFormat = 9;
}  // namespace codec

class RiffwrightHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibrary(RIFFWRIGHT_PATH);
        // A failed ASSERT here skips the test body, but TearDown still runs, hence its null check
        // on m_module.
        ASSERT_NE(m_module, nullptr) << ModuleLoadError();
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    }
    // The module goes after the test body's locals are destroyed; an interface pointer kept in a
    // fixture member would outlive the code behind it.
    void TearDown() override
    {
        if (m_module) FreeLibrary(m_module);
    }

    HRESULT CallExport(const char* name)
    {
        // A missing export gives E_NOTIMPL, so it shows up as a failed expectation.
        auto entry = reinterpret_cast<LPFNREGISTER>(GetProcAddress(m_module, name));
        return entry ? entry() : E_NOTIMPL;
    }
    HRESULT CanUnloadNow()
    {
        auto entry = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(m_module, "DllCanUnloadNow"));
        return entry ? entry() : E_NOTIMPL;
    }

    // EXPECT doesn't stop the test, so after a failed creation the caller goes on with whatever
    // pointer came back, normally null.
    static ComPtr<IDispatch> Create(REFCLSID clsid)
    {
        ComPtr<IDispatch> object;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.ReleaseAndGetVoidAddressOf()),
            S_OK);
        return object;
    }
    static ComPtr<IDispatch> CreateControl() { return Create(CLSID_Riffwright); }

    // Get expects success itself, while Put and Call hand back the HRESULT so that tests can also
    // check refusals.
    static VARIANT Get(IDispatch* target, DISPID id, std::vector<VARIANT> args = {})
    {
        VARIANT result;
        EXPECT_EQ(DispInvoke(target, id, DISPATCH_PROPERTYGET, std::move(args), &result), S_OK) << "DISPID " << id;
        return result;
    }
    static HRESULT Put(IDispatch* target, DISPID id, VARIANT value)
    {
        return DispInvoke(target, id, DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr);
    }
    static HRESULT Call(IDispatch* target, DISPID id, std::vector<VARIANT> args = {})
    {
        VARIANT result;
        return DispInvoke(target, id, DISPATCH_METHOD, std::move(args), &result);
    }
    static std::string GetString(IDispatch* target, DISPID id)
    {
        VARIANT v = Get(target, id);
        EXPECT_EQ(v.vt, VT_BSTR);
        return v.bstrVal.ToUtf8();
    }
    // A codec view from AudioCodec or VideoCodec (transfer full).
    static ComPtr<IDispatch> CodecView(IDispatch* control, DISPID which, int32_t index)
    {
        VARIANT v = Get(control, which, {VARIANT::I4(index)});
        EXPECT_EQ(v.vt, VT_DISPATCH);
        // The type is tested again because EXPECT doesn't stop: pdispVal is read only when it is
        // the value held.
        return v.vt == VT_DISPATCH ? ComPtr<IDispatch>(v.pdispVal) : ComPtr<IDispatch>();
    }

    TempDir m_dir;
    HMODULE m_module = nullptr;
};
