// Object creation through the registry and the module table, and type-library registration,
// on a tiny component loaded as the program loads its components.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registrar.h"
#include "com/registry.h"
#include "com/typelib.h"
#include "common/tempdir.h"
#include "testcomponent.h"

namespace {

// Follows a class id to a living object: the component registers itself, creation looks the class
// up, loads the server and asks it for the object. The fixture loads the component and fetches its
// two registration exports, and each test calls them when it wants the registry filled or emptied.
// Type-library tests read the same registration back and compare it with what the module carries.
// The key paths are built once from the component's ids and shared by the tests.
const std::string kClassKey = "CLSID\\" + GuidToString(CLSID_TestThing);
const std::string kLibKey = "TypeLib\\" + GuidToString(LIBID_TestLib);
const std::string kThingInterfaceKey = "Interface\\" + GuidToString(ITestThing::iid);
const std::string kEventsInterfaceKey = "Interface\\" + GuidToString(DIID_ITestEvents);

// Returns 0 when creation fails, with the reason in hr. Otherwise the number tells who served the
// request: 42 is the registered component and 7 is LocalThing.
LONG AnswerOf(REFCLSID clsid, HRESULT* hr)
{
    ComPtr<ITestThing> thing;
    *hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ITestThing::iid, thing.ReleaseAndGetVoidAddressOf());
    LONG answer = 0;
    if (thing) thing->GetAnswer(&answer);
    return answer;
}

// An in-process class registered by the process itself, to be found before the registry.
struct LocalThing : ComObjectRoot, ITestThing {
    // A function-local static gives all LocalThing code the same module object, whose lock count a
    // later test reads.
    static ComModule& Module()
    {
        static ComModule module;
        return module;
    }
    // Both supported ids yield the same ITestThing pointer, and any other id yields null.
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == ITestThing::iid ? InterfaceCast<ITestThing>(this) : nullptr;
    }
    HRESULT GetAnswer(LONG* answer) override
    {
        *answer = 7;
        return S_OK;
    }
};

class TestComponent : public testing::Test {
protected:
    // The module reference taken here keeps the two function pointers valid until TearDown. The
    // assertions stop a test before it can call a missing export.
    void SetUp() override
    {
        m_module = ModuleLoad(TEST_COMPONENT_PATH);
        ASSERT_NE(m_module, nullptr) << ModuleLoadError();
        m_register = reinterpret_cast<LPFNREGISTER>(ModuleSymbol(m_module, "DllRegisterServer"));
        m_unregister = reinterpret_cast<LPFNREGISTER>(ModuleSymbol(m_module, "DllUnregisterServer"));
        ASSERT_TRUE(m_register && m_unregister);
    }
    // Runs even when SetUp failed, hence the check for a module that was never loaded.
    void TearDown() override
    {
        if (m_module) ModuleFree(m_module);
    }

    // Holds files that tests write, and supplies paths at which no file exists.
    TempDir m_dir;
    HMODULE m_module = nullptr;
    LPFNREGISTER m_register = nullptr;
    LPFNREGISTER m_unregister = nullptr;
};

TEST_F(TestComponent, ModuleTableLoadsEachFileOnce)
{
    EXPECT_EQ(ModulePath(m_module), std::filesystem::canonical(TEST_COMPONENT_PATH).string());
    // The second load returns the same handle but counts as another use, so the ModuleFree after
    // it balances it. The fixture's own use keeps the module loaded for the lookups that follow.
    EXPECT_EQ(ModuleLoad(TEST_COMPONENT_PATH), m_module);
    EXPECT_EQ(ModuleFree(m_module), TRUE);
    EXPECT_EQ(ModuleFromAddress(ModuleSymbol(m_module, "DllGetClassObject")), m_module);
    EXPECT_EQ(ModuleSymbol(m_module, "NoSuchExport"), nullptr);

    // The address of a function compiled into this test leads to the executable, which the table
    // can describe but did not load, so freeing it reports FALSE.
    HMODULE self = ModuleFromAddress(reinterpret_cast<const void*>(&AnswerOf));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(ModulePath(self), ExecutablePath());
    EXPECT_EQ(ModuleFree(self), FALSE);  // not loaded through the table
    HMODULE layer = ModuleFromAddress(reinterpret_cast<const void*>(&RegistrarRun));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(std::filesystem::path(ModulePath(layer)).filename(), "libmorvane_com.so");
    // malloc belongs to the C library, so the search must go on into what the module depends on.
    EXPECT_NE(ModuleSymbol(layer, "malloc"), nullptr);  // found through a handle the table did not load

    // A failed load gives both a null handle and an error text for the caller to show.
    EXPECT_EQ(ModuleLoad(m_dir.File("missing.so")), nullptr);
    EXPECT_FALSE(ModuleLoadError().empty());
}

TEST_F(TestComponent, CreationFollowsTheRegistry)
{
    HRESULT hr = S_OK;
    // Nothing is registered yet, and the component being loaded already must not be enough to
    // create its class.
    AnswerOf(CLSID_TestThing, &hr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);

    ASSERT_EQ(m_register(), S_OK);
    // The component has to write its full resolved path, since that is what creation later hands
    // to the loader.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32"), ModulePath(m_module));
    EXPECT_EQ(AnswerOf(CLSID_TestThing, &hr), 42);
    EXPECT_EQ(hr, S_OK);

    CLSID byProgId;
    ASSERT_EQ(CLSIDFromProgID(kTestProgId, &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_TestThing);
    const std::u16string wide = Utf8ToUtf16(kTestProgId);
    // The wide-character form of the call must reach the same class as the narrow one.
    ASSERT_EQ(CLSIDFromProgID(wide.c_str(), &byProgId), S_OK);
    EXPECT_EQ(AnswerOf(byProgId, &hr), 42);

    ClassFactory<LocalThing> outer;  // any unknown will do: it is refused before use
    void* object = nullptr;
    // A non-null outer object asks for aggregation, which is refused even though the class is
    // registered, and the output stays null.
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, &outer, CLSCTX_ALL, ITestThing::iid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(m_unregister(), S_OK);
    // The module is still loaded here, so the failure comes from the missing registration alone.
    AnswerOf(CLSID_TestThing, &hr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(kTestProgId, &byProgId), CO_E_CLASSSTRING);
}

TEST_F(TestComponent, ServerThatCannotServeIsReported)
{
    // This file exists but cannot be loaded, which must give the same error as a file that is
    // missing.
    const std::string notElf = m_dir.File("text.dll");
    std::ofstream(notElf) << "not a shared object";
    // An absent server means the subkey is not written at all, while "" writes it with an empty
    // value. The last row names the COM library itself, which loads but has no DllGetClassObject,
    // so the error moves from finding the module to using it.
    const struct {
        const char* what;
        std::optional<std::string> server;
        HRESULT expected;
    } kCases[] = {
        {"no InprocServer32 key", std::nullopt, REGDB_E_CLASSNOTREG},
        {"empty server path", "", REGDB_E_CLASSNOTREG},
        {"missing file", m_dir.File("Missing.dll"), CO_E_DLLNOTFOUND},
        {"file the loader refuses", notElf, CO_E_DLLNOTFOUND},
        {"module without DllGetClassObject",
         ModulePath(ModuleFromAddress(reinterpret_cast<const void*>(&RegistrarRun))), CO_E_ERRORINDLL},
    };
    const GUID clsid = MakeGuid("{5B0E6C2A-93D1-4F7E-A2B8-1C4D6E8F0A93}");
    const std::string key = "CLSID\\" + GuidToString(clsid);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before has written. The result is ignored because the first row may
        // find nothing to delete.
        RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
        // The class key exists in every row, so each error is down to the server entry and not to
        // an unknown class.
        ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, key, "", "Broken"));
        if (c.server) {
            ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", *c.server));
        }
        HRESULT hr = S_OK;
        AnswerOf(clsid, &hr);
        EXPECT_EQ(hr, c.expected);
    }
}

TEST_F(TestComponent, ProgIdThatNamesNoClass)
{
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Test.Malformed\\CLSID", "", "{not-a-guid}"));
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Test.NoClsid", "", "A class without CLSID"));
    // A valid class id does sit below this path, but a ProgID containing a backslash must not be
    // followed into nested keys.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Test\\Nested\\CLSID", "", GuidToString(CLSID_TestThing)));
    // The names cover a key that was never written, a malformed id, a key without a CLSID subkey,
    // a nested path and empty text, and all of them give the same error.
    for (const char* progid : {"Test.Unregistered", "Test.Malformed", "Test.NoClsid", "Test\\Nested", ""}) {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(progid, &clsid), CO_E_CLASSSTRING) << progid;
    }
}

TEST_F(TestComponent, ClassesRegisteredInProcessComeFirst)
{
    ASSERT_EQ(m_register(), S_OK);
    // Lives on the stack, so it has to be revoked before the test returns.
    ClassFactory<LocalThing> factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestThing, &factory, &cookie), S_OK);
    HRESULT hr = S_OK;
    // The component is registered under the same id and would answer 42, so 7 proves that the
    // process's own table is asked first.
    EXPECT_EQ(AnswerOf(CLSID_TestThing, &hr), 7);
    // The object made by AnswerOf is gone by now, and no lock may remain from creating it.
    EXPECT_EQ(LocalThing::Module().LockCount(), 0);
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A cookie is good for one revocation, after which creation goes back to the registry and gets
    // 42 again.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(AnswerOf(CLSID_TestThing, &hr), 42);
}

TEST_F(TestComponent, TypeLibraryRegistrationIsReadBack)
{
    ASSERT_EQ(m_register(), S_OK);
    const std::string module = ModulePath(m_module);
    const std::string version = kLibKey + "\\1.0";
    const std::string libid = GuidToString(LIBID_TestLib);
    // The library's version key holds its name, module path, flags and help directory, and each
    // interface key points back to the library by id and version. The plain and the event
    // interface expect different proxy class ids. The subkey 409 is the locale 0x409 in hex
    // digits.
    const struct {
        std::string key;
        const char* name;
        std::string value;
    } kKeys[] = {
        {version, "", "Morvane Test Library"},
        {version + "\\409\\win32", "", module},
        {version + "\\FLAGS", "", "0"},
        {version + "\\HELPDIR", "", ""},
        {kThingInterfaceKey, "", "ITestThing"},
        {kThingInterfaceKey + "\\ProxyStubClsid32", "", "{00020424-0000-0000-C000-000000000046}"},
        {kThingInterfaceKey + "\\ProxyStubClsid", "", "{00020424-0000-0000-C000-000000000046}"},
        {kThingInterfaceKey + "\\TypeLib", "", libid},
        {kThingInterfaceKey + "\\TypeLib", "Version", "1.0"},
        {kEventsInterfaceKey, "", "_ITestEvents"},
        {kEventsInterfaceKey + "\\ProxyStubClsid32", "", "{00020420-0000-0000-C000-000000000046}"},
        {kEventsInterfaceKey + "\\ProxyStubClsid", "", "{00020420-0000-0000-C000-000000000046}"},
        {kEventsInterfaceKey + "\\TypeLib", "", libid},
        {kEventsInterfaceKey + "\\TypeLib", "Version", "1.0"},
    };
    for (const auto& k : kKeys) EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, k.key, k.name), k.value) << k.key;

    // The pointer serves as identity below: looking up by library id and by class must both return
    // this very object, not an equal copy.
    const TypeLibInfo* resource = LoadTypeLibFromModule(TEST_COMPONENT_PATH);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->libid, LIBID_TestLib);
    const TypeLibInfo* registered = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestLib, 1, 0, 0x409, &registered), S_OK);
    EXPECT_EQ(registered, resource);
    const TypeLibInfo* ofClass = nullptr;
    ASSERT_EQ(LoadTypeLibOfClass(CLSID_TestThing, &ofClass), S_OK);
    EXPECT_EQ(ofClass, resource);
    // Version 2.0 was never registered, which is a different error from a registered library whose
    // module will not load.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestLib, 2, 0, 0x409, &registered), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadTypeLibFromModule(TEST_COMPONENT_PATH, 2), nullptr);

    // A registration naming a module that will not load.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, version + "\\409\\win32", "", m_dir.File("Gone.dll")));
    // The version key is still there and just the path is wrong. The output pointer must be null
    // afterwards, not left at an earlier result.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestLib, 1, 0, 0x409, &registered), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(registered, nullptr);
}

TEST_F(TestComponent, UnregisterRemovesExactlyWhatWasRegistered)
{
    // An interface with no link to this library, which unregistering must leave alone.
    const std::string unrelated = "Interface\\{22222222-3333-4444-5555-666666666666}";
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, unrelated, "", "IOther"));
    ASSERT_EQ(m_register(), S_OK);
    // A second version under the same library id, so removing 1.0 may not take the shared parent
    // key with it.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, kLibKey + "\\2.0\\0\\win32", "", "/elsewhere/Newer.dll"));

    ASSERT_EQ(m_unregister(), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kLibKey + "\\1.0"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, kLibKey + "\\2.0"));  // another version stays
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kThingInterfaceKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kEventsInterfaceKey));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, unrelated), "IOther");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kClassKey));
    // The parent key that holds all classes has to survive the removal of one.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    const TypeLibInfo* registered = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestLib, 1, 0, 0x409, &registered), TYPE_E_LIBNOTREGISTERED);

    // With the last version gone, so is the library's key; an interface another library took
    // over meanwhile is left to it.
    ASSERT_EQ(m_register(), S_OK);
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, (kLibKey + "\\2.0").c_str()), ERROR_SUCCESS);
    const std::string otherLib = "{33333333-4444-5555-6666-777777777777}";
    // The key still bears the interface's id but now names another library, so unregistering has
    // to compare the TypeLib value before deleting.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, kEventsInterfaceKey + "\\TypeLib", "", otherLib));
    ASSERT_EQ(m_unregister(), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kLibKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kThingInterfaceKey));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kEventsInterfaceKey + "\\TypeLib"), otherLib);
    // The version went with the call above, so asking again reports that it is not registered
    // instead of succeeding quietly.
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TestLib, 1, 0, 0x409), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace
