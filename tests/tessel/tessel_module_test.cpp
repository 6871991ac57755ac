// Tessel.ax as the program and the media layer meet it: loaded, registered, created by class
// id through the registry, asked to load real playlists.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "asx_playlist.h"
#include "com/bstr.h"
#include "com/factory.h"
#include "com/module.h"
#include "com/registry.h"
#include "common/tempdir.h"
#include "media/graph/playlist.h"

namespace {

// Loads the built module afresh for each test, resolves its four exported entry points and calls
// them directly or through the registry and CoCreateInstance. Nothing is registered by the fixture
// itself, so a test that creates the source by class id has to register first. Playlists are
// written into the temporary folder, loaded through IFileSourceFilter and read back through
// IPlaylistSource, two interfaces of one object. Expected failures are checked together with the
// state they leave behind: registry keys, reference counts or the playlist loaded before.
const std::string kClsidKey = "CLSID\\" + GuidToString(CLSID_AsxSource);

// Owns the module for the length of one test. Objects made by the module must be gone before
// TearDown frees it; ComPtr locals of a test body meet this, as they are destroyed when the body
// returns.
class TesselModule : public testing::Test {
protected:
    void SetUp() override
    {
        m_module = ModuleLoad(TESSEL_PATH);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks m_module for null.
        ASSERT_NE(m_module, nullptr) << ModuleLoadError();
        m_register = reinterpret_cast<LPFNREGISTER>(ModuleSymbol(m_module, "DllRegisterServer"));
        m_unregister = reinterpret_cast<LPFNREGISTER>(ModuleSymbol(m_module, "DllUnregisterServer"));
        m_getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(ModuleSymbol(m_module, "DllGetClassObject"));
        m_canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(ModuleSymbol(m_module, "DllCanUnloadNow"));
        // One check covers all four lookups, so the bodies may call these pointers without testing
        // them again.
        ASSERT_TRUE(m_register && m_unregister && m_getClassObject && m_canUnloadNow);
    }
    void TearDown() override
    {
        if (m_module) ModuleFree(m_module);
    }

    // Creates the parent folders, so a name such as "lists/show.asx" needs no preparation. Binary
    // mode keeps the bytes as given, and the temporary stream closes at the end of its statement,
    // so the file is complete before anything loads it.
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir.File(name)).parent_path());
        std::ofstream(m_dir.File(name), std::ios::binary) << text;
    }

    // Uses EXPECT because the fatal ASSERT macros can't be used in a function that returns a
    // value. Callers therefore have to check the result for null before using it.
    ComPtr<IFileSourceFilter> CreateRegistered()
    {
        ComPtr<IFileSourceFilter> source;
        EXPECT_EQ(m_register(), S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_AsxSource, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSourceFilter,
                                   source.ReleaseAndGetVoidAddressOf()),
                  S_OK);
        return source;
    }

    TempDir m_dir;  // first: the registry of this test
    HMODULE m_module = nullptr;
    // These four point into m_module and are valid only between SetUp and TearDown.
    LPFNREGISTER m_register = nullptr;
    LPFNREGISTER m_unregister = nullptr;
    LPFNGETCLASSOBJECT m_getClassObject = nullptr;
    LPFNCANUNLOADNOW m_canUnloadNow = nullptr;
};

TEST_F(TesselModule, RegistersClassAndAsxExtension)
{
    ASSERT_EQ(m_register(), S_OK);

    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClsidKey), "ASX Source");
    // Together with the next check this pins the stored path: it equals what the module reports
    // for itself, and that in turn is the canonical path of the file, with links resolved.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32"), ModulePath(m_module));
    EXPECT_EQ(ModulePath(m_module), std::filesystem::canonical(TESSEL_PATH).string());
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32", "ThreadingModel"), "Both");
    // The extension key leads from .asx to the source: its value holds the class id in the same
    // text form that names the class key.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(kAsxExtension), kSourceFilterValueName),
              GuidToString(CLSID_AsxSource));
    // Registering again, as every start of the program does, changes nothing.
    EXPECT_EQ(m_register(), S_OK);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClsidKey), "ASX Source");
}

// Installed elsewhere (a folder with a quote and a blank in its name), the file registers
// where it lies.
TEST_F(TesselModule, RegistersItsOwnPath)
{
    std::filesystem::create_directories(m_dir.File("o'neil's tools"));
    const std::string copy = m_dir.File("o'neil's tools/Tessel.ax");
    std::filesystem::copy_file(TESSEL_PATH, copy);
    HMODULE module = ModuleLoad(copy);
    ASSERT_NE(module, nullptr) << ModuleLoadError();
    // Looked up in the copy, not taken from m_register, which belongs to the module loaded by
    // SetUp. Both are loaded at this point, so a path taken from the wrong one would show in the
    // check below.
    auto registerServer = reinterpret_cast<LPFNREGISTER>(ModuleSymbol(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32"),
              std::filesystem::canonical(copy).string());
    ModuleFree(module);
}

TEST_F(TesselModule, UnregisterKeepsWhatOthersShare)
{
    // A foreign value under another extension, set before the first registration and checked at
    // the end, after two rounds of registering and unregistering.
    const std::string wmv = MediaTypeExtensionKey(".wmv");
    ASSERT_TRUE(
        RegistrySetString(HKEY_CLASSES_ROOT, wmv, kSourceFilterValueName, "{00000000-0000-0000-0000-000000000001}"));
    ASSERT_EQ(m_register(), S_OK);
    ASSERT_EQ(m_unregister(), S_OK);
    // In this first round nobody else has a value under .asx, so the whole key has to go, not just
    // the value.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kClsidKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(kAsxExtension)));

    // What another party keeps beside our value under .asx stays; only our value goes.
    const std::string asx = MediaTypeExtensionKey(kAsxExtension);
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, asx, "Media Type", "{00000000-0000-0000-0000-000000000002}"));
    ASSERT_EQ(m_register(), S_OK);
    ASSERT_EQ(m_unregister(), S_OK);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, asx, "Media Type"), "{00000000-0000-0000-0000-000000000002}");
    // nullopt means that the value is absent, which an empty string would not show.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, asx, kSourceFilterValueName), std::nullopt);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, wmv, kSourceFilterValueName),
              "{00000000-0000-0000-0000-000000000001}");
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
}

TEST_F(TesselModule, HandsOutOnlyItsClassAndCountsLocks)
{
    ComPtr<IClassFactory> factory;
    // An interface id serves as a class id that the module doesn't offer; both are plain GUIDs, so
    // the call compiles and must be refused.
    EXPECT_EQ(m_getClassObject(IID_IUnknown, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(m_getClassObject(CLSID_AsxSource, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()), S_OK);
    // The factory is still held here, so a live factory alone does not keep the module in use;
    // objects and locks do.
    EXPECT_EQ(m_canUnloadNow(), S_OK);

    ComPtr<IFileSourceFilter> source;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IFileSourceFilter, source.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    ComPtr<IPlaylistSource> playlist = source.As<IPlaylistSource>();
    ASSERT_NE(playlist, nullptr);
    // source and playlist hold one reference each, so AddRef gives 2 + 1 = 3 and Release goes back
    // to 2. Both interfaces share one count.
    EXPECT_EQ(source->AddRef(), 3u);
    EXPECT_EQ(source->Release(), 2u);
    // One identity whichever interface is asked.
    EXPECT_EQ(source.As<IUnknown>().Get(), playlist.As<IUnknown>().Get());
    // Starts as a non-null address, so the null check below proves that the failing query cleared
    // it.
    void* none = &none;
    EXPECT_EQ(source->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Both pointers have to be released before the module reports that it can unload, since either
    // one keeps the object alive.
    playlist = nullptr;
    source = nullptr;
    EXPECT_EQ(m_canUnloadNow(), S_OK);

    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_OK);

    ComPtr<IUnknown> outer;
    // Any non-null outer object asks for aggregation; the factory itself is just a handy one.
    EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_IFileSourceFilter, outer.ReleaseAndGetVoidAddressOf()),
              CLASS_E_NOAGGREGATION);
}

TEST_F(TesselModule, CreatedByClassIdResolvesPlaylist)
{
    Write("clips/holiday.wmv", "clip");
    // The first entry is remote and the second names no existing file, so the third is the one to
    // be chosen. It also covers an upper-case attribute name, single quotes and backslashes.
    Write("lists/show.asx",
          "<ASX version=\"3.0\">\n"
          "  <Entry><Ref href=\"http://example.com/holiday.wmv\"/></Entry>\n"
          "  <Entry><Ref href=\"missing.wmv\"/></Entry>\n"
          "  <Entry><Ref HREF='..\\clips\\holiday.wmv'/></Entry>\n"
          "</ASX>\n");
    ComPtr<IFileSourceFilter> source = CreateRegistered();
    ASSERT_NE(source, nullptr);
    ComPtr<IPlaylistSource> playlist = source.As<IPlaylistSource>();
    ASSERT_NE(playlist, nullptr);

    // Preset text shows that the calls really reset their output. Before any Load, GetCurFile
    // succeeds with a null name, whereas GetEntry fails.
    BSTR name(u"stale");
    EXPECT_EQ(source->GetCurFile(&name, nullptr), S_OK);
    EXPECT_TRUE(name.IsNull());
    BSTR entry(u"stale");
    EXPECT_EQ(playlist->GetEntry(&entry), E_UNEXPECTED);
    EXPECT_TRUE(entry.IsNull());

    const BSTR path = BSTR::FromUtf8(m_dir.File("lists/show.asx"));
    ASSERT_EQ(source->Load(path.c_str(), nullptr), S_OK);
    EXPECT_EQ(source->GetCurFile(&name, nullptr), S_OK);
    EXPECT_EQ(name, path);
    EXPECT_EQ(playlist->GetEntry(&entry), S_OK);
    // The reference is resolved against the playlist's folder, with backslashes turned into
    // slashes, and the ".." is kept rather than folded away.
    EXPECT_EQ(entry.ToUtf8(), m_dir.File("lists/../clips/holiday.wmv"));
}

TEST_F(TesselModule, LoadFailuresLeaveEarlierPlaylist)
{
    Write("lists/clip.wmv", "clip");
    Write("lists/good.asx", "<ASX><Entry><Ref href=\"clip.wmv\"/></Entry></ASX>");
    // Cut off inside the Ref tag. The clip it names exists, so only the markup can make the load
    // fail.
    Write("lists/broken.asx", "<ASX><Entry><Ref href=\"clip.wmv\"");
    Write("lists/remote.asx", "<ASX><Entry><Ref href=\"mms://example.com/clip.wmv\"/></Entry></ASX>");
    // The padding inside the comment alone reaches kMaxAsxPlaylistBytes, so the markup around it
    // takes the file over that size. The entry itself would resolve.
    Write("lists/huge.asx", "<ASX><!--" + std::string(kMaxAsxPlaylistBytes, ' ') + "--><Ref href=\"clip.wmv\"/></ASX>");
    std::filesystem::create_directories(m_dir.File("lists/folder.asx"));
    ComPtr<IFileSourceFilter> source = CreateRegistered();
    ASSERT_NE(source, nullptr);
    ComPtr<IPlaylistSource> playlist = source.As<IPlaylistSource>();
    const BSTR good = BSTR::FromUtf8(m_dir.File("lists/good.asx"));
    ASSERT_EQ(source->Load(good.c_str(), nullptr), S_OK);

    struct Failure {
        const char* file;
        HRESULT hr;
    };
    // Win32 code 2 is a missing file and 3 a missing path: clip.wmv is a file, so it can't serve
    // as the folder of x.asx. After each failure both the current file and the entry must still be
    // those of good.asx.
    for (const Failure& f :
         {Failure{"lists/missing.asx", HRESULT_FROM_WIN32(2)}, Failure{"lists/clip.wmv/x.asx", HRESULT_FROM_WIN32(3)},
          Failure{"lists/folder.asx", E_ACCESSDENIED}, Failure{"lists/broken.asx", PLAYLIST_E_MALFORMED},
          Failure{"lists/huge.asx", PLAYLIST_E_MALFORMED}, Failure{"lists/remote.asx", PLAYLIST_E_NO_LOCAL_ENTRY}}) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(source->Load(BSTR::FromUtf8(m_dir.File(f.file)).c_str(), nullptr), f.hr);
        BSTR name, entry;
        EXPECT_EQ(source->GetCurFile(&name, nullptr), S_OK);
        EXPECT_EQ(name, good);
        EXPECT_EQ(playlist->GetEntry(&entry), S_OK);
        EXPECT_EQ(entry.ToUtf8(), m_dir.File("lists/clip.wmv"));
    }
    EXPECT_EQ(source->Load(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(source->GetCurFile(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(playlist->GetEntry(nullptr), E_POINTER);
}

}  // namespace
