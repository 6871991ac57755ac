// Registration: every key and value both scripts write, what removal leaves, the type
// library's keys and table, creation by ProgID.
#include "com/registry.h"
#include "com/typelib.h"
#include "host.h"

namespace {

// These strings are used to build the tables below. Objects at namespace scope in one file are
// initialised from top to bottom, so they must stay above the tables.
const std::string kObjClsid = "CLSID\\{308D7795-5F17-4452-83C3-8E10492ABE22}";
const std::string kCodecClsid = "CLSID\\{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}";
// Has no TypeLib prefix, unlike the two CLSID strings, because it serves both as a value and as
// part of a key.
const std::string kLibid = "{37B03233-C441-4E19-A5D0-E2F25DBC21F8}";
const std::string kModule = RIFFWRIGHT_PATH;

// One expected registry value; an empty name means the default value of the key.
struct RegValue {
    std::string key;
    std::string name;
    std::string value;
};

// Compared character by character, numbers included, since they are stored as text. The two
// versioned and two version-independent ProgIDs must lead to the same pair of classes.
const std::vector<RegValue> kScriptValues = {
    {"Riffwright.RiffwrightObj.1", "", RIFFWRIGHT_DISPLAY_NAME},
    {"Riffwright.RiffwrightObj.1\\CLSID", "", "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
    {"Riffwright.RiffwrightObj", "", "RiffwrightObj Class"},
    {"Riffwright.RiffwrightObj\\CLSID", "", "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
    {"Riffwright.RiffwrightObj\\CurVer", "", "Riffwright.RiffwrightObj.1"},
    {kObjClsid, "", RIFFWRIGHT_DISPLAY_NAME},
    {kObjClsid + "\\ProgID", "", "Riffwright.RiffwrightObj.1"},
    {kObjClsid + "\\VersionIndependentProgID", "", "Riffwright.RiffwrightObj"},
    {kObjClsid + "\\InprocServer32", "", kModule},
    {kObjClsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
    {kObjClsid + "\\ToolboxBitmap32", "", kModule + ", 101"},
    {kObjClsid + "\\MiscStatus", "", "0"},
    {kObjClsid + "\\MiscStatus\\1", "", "132497"},
    {kObjClsid + "\\TypeLib", "", kLibid},
    {kObjClsid + "\\Version", "", "1.0"},
    {"Riffwright.AVICodec.1", "", "AVICodec Class"},
    {"Riffwright.AVICodec.1\\CLSID", "", "{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}"},
    {"Riffwright.AVICodec", "", "AVICodec Class"},
    {"Riffwright.AVICodec\\CLSID", "", "{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}"},
    {"Riffwright.AVICodec\\CurVer", "", "Riffwright.AVICodec.1"},
    {kCodecClsid, "", "AVICodec Class"},
    {kCodecClsid + "\\ProgID", "", "Riffwright.AVICodec.1"},
    {kCodecClsid + "\\VersionIndependentProgID", "", "Riffwright.AVICodec"},
    {kCodecClsid + "\\InprocServer32", "", kModule},
    {kCodecClsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
    {kCodecClsid + "\\TypeLib", "", kLibid},
};

// Keys both scripts create without a value, and keys only the control has.
const std::vector<std::string> kEmptyKeys = {kObjClsid + "\\Programmable", kObjClsid + "\\Control",
                                             kObjClsid + "\\Insertable", kCodecClsid + "\\Programmable"};
// The control has its own counterpart of each of these, listed in the tables above. Finding one
// under the codec would mean that the two scripts were mixed up.
const std::vector<std::string> kAbsentCodecKeys = {kCodecClsid + "\\Control", kCodecClsid + "\\Insertable",
                                                   kCodecClsid + "\\ToolboxBitmap32", kCodecClsid + "\\MiscStatus",
                                                   kCodecClsid + "\\Version"};

// The 409 in the win32 key is hexadecimal without a prefix and matches the 0x409 passed to
// LoadRegTypeLib below.
const std::vector<RegValue> kTypeLibValues = {
    {"TypeLib\\" + kLibid + "\\1.0", "", RIFFWRIGHT_DISPLAY_NAME},
    {"TypeLib\\" + kLibid + "\\1.0\\409\\win32", "", kModule},  // under the library's locale
    {"Interface\\{FA1C47C7-2D54-47C1-B3B9-C1C0C79D3AB2}", "", "IRiffwrightObj"},
    {"Interface\\{FA1C47C7-2D54-47C1-B3B9-C1C0C79D3AB2}\\TypeLib", "", kLibid},
    {"Interface\\{5C20E469-779A-497E-96DB-D6079EFC09A5}", "", "IAVICodec"},
    {"Interface\\{77E6D8E0-353D-4B94-A97C-EF99ED09124A}", "", "_IRiffwrightObjEvents"},
};

using RegistrationTest = RiffwrightHost;

// Nothing is registered here: the test relies on the fixture having done it. The <missing> text
// separates an absent value from one that exists but is empty.
TEST_F(RegistrationTest, RegisterWritesEveryKeyAndValueOfBothScripts)
{
    for (const RegValue& v : kScriptValues)
        EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, v.key, v.name).value_or("<missing>"), v.value)
            << v.key << " [" << v.name << "]";
    for (const std::string& key : kEmptyKeys) EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, key)) << key;
    for (const std::string& key : kAbsentCodecKeys) EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key)) << key;
}

// Checks the keys first and then loads the library through them, so the second half also shows
// that the keys lead to the right table.
TEST_F(RegistrationTest, RegisterWritesTypeLibraryKeysThatLoadTheTable)
{
    for (const RegValue& v : kTypeLibValues)
        EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, v.key, v.name).value_or("<missing>"), v.value) << v.key;

    const TypeLibInfo* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_RIFFWRIGHTLib, 1, 0, 0x409, &lib), S_OK);
    EXPECT_STREQ(lib->name, "RIFFWRIGHTLib");
    EXPECT_STREQ(lib->help, RIFFWRIGHT_DISPLAY_NAME);

    const InterfaceInfo* obj = lib->FindInterface(IID_IRiffwrightObj);
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->dispatchOnly);
    std::vector<DISPID> slots;
    for (const DispMember& m : obj->members) slots.push_back(m.id);
    // This is the order of the members in the table, not of their ids, which is why 4, 7 and 8
    // stand at the end. An id that occurs twice in a row, such as 3, has two members, as a
    // property with a get and a put needs. Sorting the list or merging the pairs would lose what
    // the test is for.
    EXPECT_EQ(slots, (std::vector<DISPID>{1,  2,  3,  3,  9,  10, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17,
                                          18, 19, 20, 20, 21, 21, 24, 25, 26, 27, 28, 28, 29, 29, 4,  4,  7,  8}));
    for (DISPID id : {9, 25}) {
        const DispMember* m = obj->Find(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        ASSERT_NE(m, nullptr);
        // at() throws when a member has no parameters, which fails the test instead of reading
        // past the end.
        EXPECT_EQ(m->params.at(0).vt, VT_I4);
        EXPECT_STREQ(m->params.at(0).typeName, "EnumMediaCategory");
    }

    const InterfaceInfo* events = lib->FindInterface(DIID__IRiffwrightObjEvents);
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->dispatchOnly);
    const CoClassInfo* control = lib->FindCoClass(CLSID_Riffwright);
    ASSERT_NE(control, nullptr);
    // Pointers are compared, not names: the class must refer to the very entries that
    // FindInterface returns. The codec class has no event source, so its pointer is null.
    EXPECT_EQ(control->defaultInterface, obj);
    EXPECT_EQ(control->defaultSource, events);
    const CoClassInfo* codec = lib->FindCoClass(CLSID_AVICodec);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->defaultInterface, lib->FindInterface(IID_IAVICodec));
    EXPECT_EQ(codec->defaultSource, nullptr);
}

// Plants a key that no script writes under the control's CLSID. It can disappear only if
// registration deletes the whole key before writing it, and the MiscStatus check shows that nested
// keys are written again afterwards.
TEST_F(RegistrationTest, RegisterAgainReplacesForceRemoveKeysWhole)
{
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, kObjClsid + "\\Stale", "", "left over"));
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kObjClsid + "\\Stale"));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kObjClsid + "\\MiscStatus\\1").value_or(""), "132497");
}

// The foreign class is added before the removal so that deleting too much would be noticed: CLSID
// is shared by all registered classes, and removal must stop at the module's own subkeys.
// Afterwards creating the control fails with REGDB_E_CLASSNOTREG.
TEST_F(RegistrationTest, UnregisterRemovesOwnKeysAndKeepsClsidRoot)
{
    const std::string foreign = "CLSID\\{00000000-1111-2222-3333-444444444444}";
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, foreign, "", "someone else"));

    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    const std::vector<std::string> removed = {"Riffwright.RiffwrightObj.1",
                                              "Riffwright.RiffwrightObj",
                                              "Riffwright.AVICodec.1",
                                              "Riffwright.AVICodec",
                                              kObjClsid,
                                              kCodecClsid,
                                              "TypeLib\\" + kLibid,
                                              "Interface\\{FA1C47C7-2D54-47C1-B3B9-C1C0C79D3AB2}"};
    for (const std::string& key : removed) EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key)) << key;
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, foreign).value_or(""), "someone else");

    ComPtr<IUnknown> object;
    EXPECT_EQ(
        CoCreateInstance(CLSID_Riffwright, nullptr, CLSCTX_ALL, IID_IUnknown, object.ReleaseAndGetVoidAddressOf()),
        REGDB_E_CLASSNOTREG);
}

// The versioned and the version-independent name must give the same class. Create then goes one
// step further than the lookup: the registered class has to yield an object, the codec on its own
// included.
TEST_F(RegistrationTest, ProgIdsResolveToTheClasses)
{
    const struct {
        const char* progId;
        CLSID clsid;
    } cases[] = {
        {"Riffwright.RiffwrightObj", CLSID_Riffwright},
        {"Riffwright.RiffwrightObj.1", CLSID_Riffwright},
        {"Riffwright.AVICodec", CLSID_AVICodec},
        {"Riffwright.AVICodec.1", CLSID_AVICodec},
    };
    for (const auto& c : cases) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(std::string_view(c.progId), &clsid), S_OK) << c.progId;
        EXPECT_EQ(clsid, c.clsid) << c.progId;
        EXPECT_TRUE(Create(clsid)) << c.progId;
    }
}

}  // namespace
