// The registrar, on the registration scripts of the AVI encoder's two classes: what install
// writes, what removal takes away and keeps, and scripts that must write nothing.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "com/registrar.h"
#include "com/registry.h"
#include "common/files.h"
#include "common/tempdir.h"
#include "scoped_env.h"

namespace {

// The AVI encoder's scripts as the component ships them.
std::string ShippedScript(const std::string& name)
{
    // ADD_FAILURE marks the test failed but lets this function return its string, which a fatal
    // assertion could not do here. An absent or empty script therefore shows up with its path,
    // before the registrar results that follow from it.
    const std::string path = std::string(RIFFWRIGHT_SCRIPTS_DIR) + "/" + name;
    std::string text = testkit::ReadFile(path);
    if (text.empty()) ADD_FAILURE() << "no registration script at " << path;
    return text;
}

std::string RiffwrightObjScript()
{
    return ShippedScript("RiffwrightObj.rgs");
}
std::string AVICodecScript()
{
    return ShippedScript("AVICodec.rgs");
}

// A path that a textual replacement would break: quote, blank, percent sign.
const std::string kModule = "/opt/morvane/it's 100% here/Riffwright.dll";
// The scripts write this name between percent signs and the registrar puts kModule in its place.
// The apostrophe in the path must not end the quoted text around it, and its single percent sign
// must not start another variable.
const std::map<std::string, std::string> kReplacements = {{"MODULE", kModule}};

const std::string kObjKey = "CLSID\\{308D7795-5F17-4452-83C3-8E10492ABE22}";
const std::string kCodecKey = "CLSID\\{D3C1567B-FABE-40F0-A47F-C03A48BCA64E}";

// One row of an expected store. An empty name stands for the key's default value, and a key with
// several values takes several rows, as InprocServer32 does.
struct Expected {
    std::string key;
    std::string name;
    std::optional<std::string> value;  // none: a key without values
};

// The rows hold the text after replacement, so ToolboxBitmap32 expects the module path followed by
// ", 101". The table copies kObjKey and kModule while it is initialised, so it has to stay below
// both of them in this file.
const std::vector<Expected> kRiffwrightObjKeys = {
    {"Riffwright.RiffwrightObj.1", "", "Riffwright AVI Encoder Control"},
    {"Riffwright.RiffwrightObj.1\\CLSID", "", "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
    {"Riffwright.RiffwrightObj", "", "RiffwrightObj Class"},
    {"Riffwright.RiffwrightObj\\CLSID", "", "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
    {"Riffwright.RiffwrightObj\\CurVer", "", "Riffwright.RiffwrightObj.1"},
    {kObjKey, "", "Riffwright AVI Encoder Control"},
    {kObjKey + "\\ProgID", "", "Riffwright.RiffwrightObj.1"},
    {kObjKey + "\\VersionIndependentProgID", "", "Riffwright.RiffwrightObj"},
    {kObjKey + "\\Programmable", "", std::nullopt},
    {kObjKey + "\\InprocServer32", "", kModule},
    {kObjKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
    {kObjKey + "\\Control", "", std::nullopt},
    {kObjKey + "\\Insertable", "", std::nullopt},
    {kObjKey + "\\ToolboxBitmap32", "", kModule + ", 101"},
    {kObjKey + "\\MiscStatus", "", "0"},
    {kObjKey + "\\MiscStatus\\1", "", "132497"},
    {kObjKey + "\\TypeLib", "", "{37B03233-C441-4E19-A5D0-E2F25DBC21F8}"},
    {kObjKey + "\\Version", "", "1.0"},
};

class Registrar : public testing::Test {
protected:
    // Checks that the listed keys are there with the listed values, but not that nothing else is;
    // a caller that needs that counts the subkeys itself.
    static void ExpectInstalled(const std::vector<Expected>& table)
    {
        for (const Expected& e : table) {
            SCOPED_TRACE(e.key + " " + e.name);
            // Existence needs its own check: for a row without a value, an absent key would read
            // as nullopt too and pass the comparison below.
            EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, e.key));
            EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, e.key, e.name), e.value);
        }
    }

    // The fixture is built anew for each test, so a file placed in here by one test is not seen by
    // the next.
    TempDir m_dir;
};

TEST_F(Registrar, InstallWritesEveryKeyAndValue)
{
    ASSERT_EQ(RegistrarRun(RiffwrightObjScript(), kReplacements, RegistrarMode::Install), S_OK);
    ExpectInstalled(kRiffwrightObjKeys);
    // The table names ten direct children of the class key. InprocServer32 has two rows but is one
    // key, and MiscStatus\1 lies a level deeper, so neither adds to the count.
    EXPECT_EQ(RegistrySubKeys(HKEY_CLASSES_ROOT, kObjKey).size(), 10u);  // nothing more
    EXPECT_EQ(RegistrySubKeys(HKEY_CLASSES_ROOT, kObjKey + "\\Programmable").size(), 0u);

    // Installing again, as every registration does, gives the same store.
    ASSERT_EQ(RegistrarRun(RiffwrightObjScript(), kReplacements, RegistrarMode::Install), S_OK);
    ExpectInstalled(kRiffwrightObjKeys);
}

TEST_F(Registrar, InstallReplacesForceRemoveAndDeleteKeysWhole)
{
    // Leftovers are planted in four places before the install: a subkey and a named value in the
    // class key, a subkey of the ProgID key, and a nested key that the install script does not
    // mention.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, kObjKey + "\\Stale", "", "left by an old version"));
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, kObjKey, "Extra", "old"));
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj\\Extra", "", "kept"));
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Old\\Deep", "", "gone"));
    ASSERT_EQ(RegistrarRun(RiffwrightObjScript(), kReplacements, RegistrarMode::Install), S_OK);
    // The class key is replaced whole, so the subkey and the value planted in it are gone although
    // the script names neither. The ProgID key is merged into instead, and its extra subkey stays.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kObjKey + "\\Stale"));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kObjKey, "Extra"), std::nullopt);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj\\Extra"), "kept");

    // Old holds the subkey Deep, so Delete has to take a whole tree and not just an empty key. The
    // script uses no variables, hence the empty replacement map.
    ASSERT_EQ(RegistrarRun("HKCR { Delete Old }", {}, RegistrarMode::Install), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Old"));
}

TEST_F(Registrar, RemovalKeepsNoRemoveKeysAndWhatOthersWrote)
{
    // This class sits under CLSID beside the encoder's two. A removal that took CLSID itself,
    // which the scripts merely pass through, would take this one along.
    const std::string unrelated = "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, unrelated, "", "/usr/lib/other.so"));
    ASSERT_EQ(RegistrarRun(RiffwrightObjScript(), kReplacements, RegistrarMode::Install), S_OK);
    ASSERT_EQ(RegistrarRun(AVICodecScript(), kReplacements, RegistrarMode::Install), S_OK);
    // Written after the install, as another program would do to a key that is already registered.
    // The removal below must then tell this value from the default value that the script wrote.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj", "Custom", "someone else's"));

    ASSERT_EQ(RegistrarRun(RiffwrightObjScript(), kReplacements, RegistrarMode::Remove), S_OK);
    for (const Expected& e : kRiffwrightObjKeys) {
        // The comparison is with the exact key, so just the ProgID key itself is skipped. Its
        // subkeys CLSID and CurVer are still required to be gone.
        if (e.key == "Riffwright.RiffwrightObj") continue;
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, e.key)) << e.key;
    }
    // A key holding someone else's value stays, with that value only.
    EXPECT_EQ(RegistrySubKeys(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj").size(), 0u);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj"), std::nullopt);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Riffwright.RiffwrightObj", "Custom"), "someone else's");
    // CLSID and its other classes are untouched.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, unrelated), "/usr/lib/other.so");
    // Both scripts register below the same CLSID key. Removing the first class must leave the
    // second complete, its ProgID keys included.
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kCodecKey), "AVICodec Class");
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, kCodecKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Riffwright.AVICodec\\CurVer"), "Riffwright.AVICodec.1");

    ASSERT_EQ(RegistrarRun(AVICodecScript(), kReplacements, RegistrarMode::Remove), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kCodecKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Riffwright.AVICodec"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Riffwright.AVICodec.1"));
    // Comparing the whole list shows two things at once: both encoder classes are gone and the
    // unrelated one is still there.
    EXPECT_EQ(RegistrySubKeys(HKEY_CLASSES_ROOT, "CLSID"),
              std::vector<std::string>{"{11111111-2222-3333-4444-555555555555}"});

    // Removing what is not there is no fault.
    EXPECT_EQ(RegistrarRun(AVICodecScript(), kReplacements, RegistrarMode::Remove), S_OK);
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
}

TEST_F(Registrar, ValuesAndReplacements)
{
    // Numeric and Hex are the same number written two ways: 0x1F is 1 * 16 + 15 = 31. Inside
    // quotes a doubled apostrophe stands for one and a doubled percent sign for one, in value
    // names as well as in data.
    const char* script = R"(HKCU { NoRemove Software { Morvane = s '%Product%' {
        val Numeric = d 31  val Hex = d '0x1F'  val Percent = s '100%%'  val 'it''s' = s 'quote '''
        Sub = s '%%MODULE%%' } } })";
    ASSERT_EQ(RegistrarRun(script, {{"PRODUCT", "Morvane"}}, RegistrarMode::Install), S_OK);
    // The script says %Product% and the map says PRODUCT, so variable names are matched without
    // regard to case.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Software\\Morvane"), "Morvane");
    EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Software\\Morvane", "Numeric"), 31u);
    EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Software\\Morvane", "Hex"), 31u);
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Software\\Morvane", "Percent"), "100%");
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Software\\Morvane", "it's"), "quote '");
    // The doubled signs give a literal %MODULE%, which is not looked up again. MODULE is not in
    // this map, so treating it as a variable would have made the whole script invalid.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Software\\Morvane\\Sub"), "%MODULE%");

    ASSERT_EQ(RegistrarRun(script, {{"PRODUCT", "Morvane"}}, RegistrarMode::Remove), S_OK);
    // Removal takes the key with its values and its subkey Sub. Software stays because of
    // NoRemove, even though nothing is left in it.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Morvane"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(Registrar, ScriptThatDoesNotParseWritesNothing)
{
    // Each script begins with a valid block that would create Good. A registrar that wrote while
    // it parsed would have stored that key before it reached the error, so these cases require the
    // whole text to be parsed first.
    const char* kBroken[] = {
        "HKCR { Good = s 'x' } HKCR { Bad = s 'y' ",                               // unclosed block
        "HKCR { Good = s 'x' } HKCR { Bad = s '%NOPE%' }",                         // unknown variable
        "HKCR { Good = s 'x' } HKCR { Bad = s '%MODULE }",                         // unclosed variable
        "HKCR { Good = s 'x' } HKCR { Bad = s 'open }",                            // unclosed text
        "HKCR { Good = s 'x' } HKCR { Bad = b '00' }",                             // unknown value type
        "HKCR { Good = s 'x' } HKCR { Bad = d 'ten' }",                            // number that is none
        "HKCR { Good = s 'x' } HKCR { Bad = d 4294967296 }",                       // beyond 32 bits
        "HKCR { Good = s 'x' } HKCR { Bad = s }",                                  // value missing
        "HKCR { Good = s 'x' } HKCR { val Bad = s 'y' }",                          // value of a root
        "HKCR { Good = s 'x' } HKCR { Bad { val Name s 'y' } }",                   // val without =
        "HKCR { Good = s 'x' } HKU { Bad }",                                       // unknown root
        "HKCR { Good = s 'x' } 'HKCR' { Bad }",                                    // quoted root
        "HKCR { Good = s 'x' } HKCR { {308D7795-5F17-4452-83C3-8E10492ABE22}x }",  // GUID run into a word
        "HKCR { Good = s 'x' } HKCR { 'A\\B' }",                                   // key name with "\"
        "HKCR { Good = s 'x' } HKCR { '' }",                                       // empty key name
        "HKCR { Good = s 'x' } HKCR { ForceRemove }",                              // flag without a key
        "HKCR { Good = s 'x' } HKCR { NoRemove ForceRemove Bad }",                 // two flags
        "HKCR { Good = s 'x' } }",                                                 // stray brace
        "HKCR { Good = s 'x' } HKCR = s 'y'",                                      // root with a value
    };
    for (const char* script : kBroken) {
        SCOPED_TRACE(script);
        // kReplacements defines MODULE, so the script with the unclosed variable fails for its
        // missing percent sign and not for an unknown name. The number 4294967296 is 2^32, one
        // more than a DWORD can hold.
        EXPECT_EQ(RegistrarRun(script, kReplacements, RegistrarMode::Install), E_INVALIDARG);
        EXPECT_EQ(RegistrarRun(script, kReplacements, RegistrarMode::Remove), E_INVALIDARG);
        // Looking for the store file is stricter than looking for Good: even an empty store saved
        // to disk would fail here. It works because nothing in this test writes successfully.
        EXPECT_FALSE(std::filesystem::exists(RegistryUserStorePath()));
    }
    // Keys nested beyond any registration's are refused, however deep the text goes.
    std::string deep = "HKCR { ";
    // The braces are never closed, so this text is invalid in any case. What counts is that the
    // call returns an error: a parser that recursed once per level without a limit could run out
    // of stack at 200000 levels.
    for (int i = 0; i < 200000; ++i) deep += "k { ";
    EXPECT_EQ(RegistrarRun(deep, kReplacements, RegistrarMode::Install), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(RegistryUserStorePath()));
}

TEST_F(Registrar, RefusedWriteIsReported)
{
    // Points the machine hive at a file that this test never creates. The variable must stay set
    // for the whole test, since every script below names HKLM.
    ScopedEnv machine("MORVANE_SYSTEM_REGISTRY", m_dir.File("system.reg"));
    EXPECT_EQ(RegistrarRun("HKLM { SOFTWARE { Morvane = s 'x' } }", {}, RegistrarMode::Install), REGDB_E_WRITEREGDB);
    // Removal succeeds where the install was refused, because there is no such key in the hive and
    // so nothing to write.
    EXPECT_EQ(RegistrarRun("HKLM { SOFTWARE { Morvane = s 'x' } }", {}, RegistrarMode::Remove), S_OK);
    // A script is kept whole or not at all.
    EXPECT_EQ(RegistrarRun("HKCR { Partial = s 'x' } HKLM { SOFTWARE = s 'y' }", {}, RegistrarMode::Install),
              REGDB_E_WRITEREGDB);
    // HKCR comes first in the script and could be written on its own; the refusal comes with HKLM
    // after it. Partial must be visible neither through the registry functions nor as a store file
    // on disk.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Partial"));
    EXPECT_FALSE(std::filesystem::exists(RegistryUserStorePath()));
}

}  // namespace
