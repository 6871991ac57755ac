// The registry store: values survive the file, keys ignore case, the file is read again when
// another writer replaced it, hostile files are survived, and the machine hive is read-only.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "com/com_internal.h"
#include "com/registry.h"
#include "common/files.h"
#include "common/tempdir.h"
#include "scoped_env.h"

namespace {

using testkit::ReadFile;

// As another process writes the store: a new file renamed into place.
void ReplaceFile(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename. The new name lies in the same directory, which lets the rename replace the old
    // file in one step, and a reader never finds half a text.
    std::ofstream(path + ".other", std::ios::binary) << text;
    std::filesystem::rename(path + ".other", path);
}

class RegistryStore : public testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(RegistryStore, ValuesSurviveTheFile)
{
    using Data = std::variant<std::string, DWORD>;
    // Texts chosen to collide with the file's own syntax: quotes and a trailing backslash, line
    // breaks and a control character, a value name that looks like a section line, and a value
    // really named "@", the sign the file uses for the default value.
    const struct {
        const char* key;
        const char* name;
        Data data;
    } kValues[] = {
        {"Software\\Morvane", "", std::string("default text")},
        {"Software\\Morvane", "Quoted", std::string("say \"hi\" to C:\\dir\\")},
        {"Software\\Morvane", "Lines", std::string("one\ntwo\r\tthree\x01")},
        {"Software\\Morvane", "[Not] a \"section\" = ", std::string("[HKEY_CLASSES_ROOT\\Fake]")},
        {"Software\\Morvane", "@", std::string("a value named @, not the default")},
        {"Software\\Morvane", "Empty", std::string()},
        {"Software\\Morvane", "Unicode",
         std::string("Gr\xC3\xB6\xC3\x9F"
                     "e")},
        {"Software\\Morvane\\Numbers", "Zero", DWORD{0}},
        {"Software\\Morvane\\Numbers", "Max", DWORD{0xFFFFFFFF}},
        {"Software\\Morvane\\Numbers", "Mixed", DWORD{0x1F}},
    };
    for (const auto& v : kValues) {
        // The type held in the variant picks the setter: get_if gives null for a DWORD, which
        // leads to the else branch.
        if (auto* text = std::get_if<std::string>(&v.data))
            ASSERT_TRUE(RegistrySetString(HKEY_CURRENT_USER, v.key, v.name, *text)) << v.name;
        else
            ASSERT_TRUE(RegistrySetDword(HKEY_CURRENT_USER, v.key, v.name, std::get<DWORD>(v.data))) << v.name;
    }
    // A key without values has no value line to carry it, so it survives only if its bare section
    // line is written.
    HKEY empty = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}\\Programmable", &empty),
              ERROR_SUCCESS);
    RegCloseKey(empty);

    // A copy of the file, read from scratch, holds the same store.
    const std::string copy = m_dir.File("copy.reg");
    // The source path is taken before the variable is pointed at the copy. Reading through a new
    // path rules out that the checks below are answered from what this process still remembers.
    std::filesystem::copy_file(RegistryUserStorePath(), copy);
    ScopedEnv store("MORVANE_REGISTRY", copy);
    for (const auto& v : kValues) {
        if (auto* text = std::get_if<std::string>(&v.data)) {
            EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, v.key, v.name), *text) << v.name;
            // A text is not converted when a number is asked for: the result is nullopt, the same
            // as for an absent value. The empty text, on the other hand, must come back as an
            // empty string and not as nullopt.
            EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, v.key, v.name), std::nullopt) << v.name;
        } else {
            EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, v.key, v.name), std::get<DWORD>(v.data)) << v.name;
        }
    }
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}\\Programmable"));
    // The text "[HKEY_CLASSES_ROOT\\Fake]" was stored as the data of a value. Had it been taken
    // for a section line on reading, this key would exist.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Fake"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "CLSID"));  // the roots stay apart
}

TEST_F(RegistryStore, QueryValueReportsSizesAsWindowsDoes)
{
    ASSERT_TRUE(RegistrySetString(HKEY_CURRENT_USER, "Sizes", "Text", "abc"));
    ASSERT_TRUE(RegistrySetDword(HKEY_CURRENT_USER, "Sizes", "Number", 7));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Sizes", 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = REG_NONE;
    DWORD size = 0;
    // With no buffer the call succeeds and just reports the type and the size needed, which is 3
    // characters plus the terminator.
    EXPECT_EQ(RegQueryValueEx(key, "Text", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u);  // the terminator counts
    char small[2] = {};
    // The size goes in as the room in the buffer and comes out as the size of the data, so it is
    // set again before each read. Here 2 bytes are offered for 4: the call fails and still reports
    // 4.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "text", nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    char text[8] = {};
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, "TEXT", nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(text, "abc");

    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegQueryValueEx(key, "Number", &type, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name asks for the default value, which was never set on this key.
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);  // no default

    // A set text ends at its terminator whether or not the size counts it.
    EXPECT_EQ(RegSetValueEx(key, "Counted", REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 4), ERROR_SUCCESS);
    // Size 3 leaves the terminator out. The result must still be "xyz", so the last byte may be
    // dropped only when it is a terminator.
    EXPECT_EQ(RegSetValueEx(key, "Uncounted", REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3), ERROR_SUCCESS);
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Sizes", "Counted"), "xyz");
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Sizes", "Uncounted"), "xyz");
    // A DWORD needs 4 bytes, so a size of 2 is refused instead of being filled up.
    EXPECT_EQ(RegSetValueEx(key, "Short", REG_DWORD, reinterpret_cast<const BYTE*>(&number), 2),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStore, KeysIgnoreCaseAndKeepTheirCase)
{
    ASSERT_TRUE(RegistrySetString(HKEY_CURRENT_USER, "Software\\MixedCase", "ValueName", "v"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase", 0, KEY_READ, &key), ERROR_SUCCESS);
    // An empty subkey path reads from the key that the handle stands for.
    EXPECT_EQ(RegistryGetString(key, "", "VALUENAME"), "v");
    HKEY child = nullptr;
    // The child is created through a handle opened under another spelling, and must land in the
    // existing key instead of starting a second one.
    ASSERT_EQ(RegCreateKeyEx(key, "Child", &child), ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(key);
    // Third spelling of the same key and value. It replaces the data, while the spelling used at
    // creation stays, both in the listing and in the file.
    ASSERT_TRUE(RegistrySetString(HKEY_CURRENT_USER, "software\\MIXEDCASE", "valuename", "w"));

    EXPECT_EQ(RegistrySubKeys(HKEY_CURRENT_USER, "software"), std::vector<std::string>{"MixedCase"});
    EXPECT_EQ(RegistrySubKeys(HKEY_CURRENT_USER, "Software\\MixedCase"), std::vector<std::string>{"Child"});
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Software\\MixedCase", "ValueName"), "w");
    const std::string file = ReadFile(RegistryUserStorePath());
    // The value line has to follow its section line directly, which checks the first spelling and
    // the new data "w" together. Child has no values and still gets a section of its own.
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\MixedCase]\n\"ValueName\"=\"w\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\MixedCase\\Child]\n"), std::string::npos) << file;
}

TEST_F(RegistryStore, ReadsAgainWhenAnotherWriterChangedTheFile)
{
    ASSERT_TRUE(RegistrySetDword(HKEY_CURRENT_USER, "Shared", "Mine", 1));
    const std::string path = RegistryUserStorePath();
    // Mine was just written by this process as 1. The rename puts a different file under the same
    // path, so an answer from memory would still be 1.
    ReplaceFile(path, "[HKEY_CURRENT_USER\\Shared]\n\"Mine\"=dword:00000002\n\"Theirs\"=\"t\"\n");
    EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Shared", "Mine"), 2u);

    // Rewritten in place with another size.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "[HKEY_CURRENT_USER\\Shared]\n\"Mine\"=dword:3\n\"Theirs\"=\"tt\"\n";
    // This time the file itself is the same one and just its content differs: seven digits fewer
    // and one letter more make it 6 bytes shorter. The number with a single hex digit is accepted
    // as well.
    EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Shared", "Mine"), 3u);

    // A change of ours keeps what the other writer stored.
    ASSERT_TRUE(RegistrySetDword(HKEY_CURRENT_USER, "Shared", "Mine", 4));
    {
        // The variable is changed for this block only. Once it ends, the first store is in force
        // again, and both values must be found there.
        ScopedEnv elsewhere("MORVANE_REGISTRY", m_dir.File("other.reg"));
        EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Shared"));  // switching files switches stores
    }
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, "Shared", "Theirs"), "tt");
    EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Shared", "Mine"), 4u);
}

TEST_F(RegistryStore, SurvivesHostileFiles)
{
    // Appended to every case, so finding it shows that reading went on after the damage. It brings
    // its own section line and does not depend on the section the broken text left open.
    const std::string good = "\n[HKEY_CLASSES_ROOT\\Good]\n@=\"yes\"\n";
    const struct {
        const char* what;
        std::string text;
        const char* key;
        const char* name;
        // No value means that the damaged entry must not be found at all, not even in part. The
        // orphan case asks for its name under Good, because a value ahead of any section must not
        // slip into the section that follows.
        std::optional<std::string> expected;
    } kCases[] = {
        {"binary noise", std::string("\0\xFF\xFE[\0]\"=\x80\n", 10), "Good", "", "yes"},
        {"value before any section", "\"Orphan\"=\"x\"\n", "Good", "Orphan", std::nullopt},
        {"unterminated text", "[HKEY_CLASSES_ROOT\\Bad]\n\"Name\"=\"open\n", "Bad", "Name", std::nullopt},
        {"unknown escape", "[HKEY_CLASSES_ROOT\\Bad]\n\"Name\"=\"a\\qb\"\n", "Bad", "Name", std::nullopt},
        {"escaped NUL", "[HKEY_CLASSES_ROOT\\Nul]\n\"Name\"=\"a\\x00b\"\n", "Nul", "Name", std::string("a\0b", 3)},
        {"text after the value", "[HKEY_CLASSES_ROOT\\Bad]\n\"Name\"=\"a\" junk\n", "Bad", "Name", std::nullopt},
        {"nine hex digits", "[HKEY_CLASSES_ROOT\\Bad]\n\"N\"=dword:123456789\n", "Bad", "N", std::nullopt},
        {"no hex digits", "[HKEY_CLASSES_ROOT\\Bad]\n\"N\"=dword:xyz\n", "Bad", "N", std::nullopt},
        {"unknown root", "[HKEY_USERS\\Bad]\n@=\"x\"\n", "Bad", "", std::nullopt},
        {"machine key in the user store", "[HKEY_LOCAL_MACHINE\\Bad]\n@=\"x\"\n", "Bad", "", std::nullopt},
        {"unclosed section", "[HKEY_CLASSES_ROOT\\Bad\n@=\"x\"\n", "Bad", "", std::nullopt},
        {"long line", "[HKEY_CLASSES_ROOT\\Long]\n\"N\"=\"" + std::string(1 << 20, 'a') + "\"\n", "Long", "N",
         std::string(1 << 20, 'a')},
        {"BOM, CRLF, blanks and comments",
         "\xEF\xBB\xBF; comment\r\n# another\r\n  [HKEY_CLASSES_ROOT\\Crlf]\r\n  \"N\" = \"v\"  \r\n", "Crlf", "N",
         "v"},
        {"section names a key with ']'", "[HKEY_CLASSES_ROOT\\a]b]\n@=\"x\"\n", "a]b", "", "x"},
        {"last value wins", "[HKEY_CLASSES_ROOT\\Twice]\n@=\"1\"\n[HKEY_CLASSES_ROOT\\twice]\n@=\"2\"\n", "Twice", "",
         "2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The file is replaced whole, so neither the damage nor the Written key of the case before
        // is carried over.
        ReplaceFile(RegistryUserStorePath(), c.text + good);
        EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, c.key, c.name), c.expected);
        EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Good"), "yes");
        // Writing over it keeps what could be read.
        EXPECT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Written", "", "w"));
        // The write saved the store anew from what had been read, so a section dropped during the
        // reading would be lost here.
        EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Good"), "yes");
    }

    // A directory where the store should be is neither read nor replaced.
    ScopedEnv store("MORVANE_REGISTRY", m_dir.Path().string());
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Good"));
    // The write must report failure. Replacing the path by a rename or removing what stands there
    // would destroy the directory that holds this test's files.
    EXPECT_FALSE(RegistrySetString(HKEY_CLASSES_ROOT, "Good", "", "no"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Path()));
}

// A hand-edited store: what cannot be read stays in the file as it stood, through any number
// of writes, and a value holding a NUL saves back to the same value.
TEST_F(RegistryStore, KeepsWhatItCannotReadAndWhatItRead)
{
    // Some of these lines are well formed and are still not taken in, because of where they stand:
    // the "@" line belongs to a machine key, and the dword line follows a section line that is
    // never closed.
    const std::string unreadable[] = {
        "\"Orphan\"=\"before any section\"",
        "[HKEY_LOCAL_MACHINE\\Theirs]",
        "@=\"in the machine's section\"",
        "[HKEY_CLASSES_ROOT\\Unclosed",
        "\"in an unclosed section\"=dword:1",
        "  \"Name\"=\"unterminated",
        "\"N\"=dword:123456789",
        "@=\"a\" trailing junk",
        "just words",
    };
    // The last four unreadable lines are placed in Mine\Sub between values that can be read. One
    // of them ends in two carriage returns. Raw holds a real NUL byte, added as a counted string
    // because a literal would end there, while Nul holds the escaped form.
    const std::string text = "; by hand\n" + unreadable[0] + "\n[HKEY_CLASSES_ROOT\\Mine]\n@=\"mine\"\n" +
                             unreadable[1] + "\n" + unreadable[2] + "\n" + unreadable[3] + "\n" + unreadable[4] +
                             "\n[HKEY_CLASSES_ROOT\\Mine\\Sub]\n" + unreadable[5] + "\n" + unreadable[6] + "\r\r\n" +
                             unreadable[7] + "\n\"Nul\"=\"a\\x00b\"\n\"Raw\"=\"c" + std::string(1, '\0') + "d\"\n" +
                             unreadable[8] + "\n";
    const std::string path = RegistryUserStorePath();
    ReplaceFile(path, text);
    ASSERT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Mine"), "mine");
    // One added value is enough to have the file written again, with the lines that could not be
    // read carried along.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Mine\\Sub", "Added", "1"));
    const std::string first = ReadFile(path);
    // Looking for the line with its newline shows that nothing was appended to it, and that the
    // extra carriage returns were not kept. The blanks that begin one of the lines have to be
    // there still.
    for (const std::string& line : unreadable) EXPECT_NE(first.find(line + "\n"), std::string::npos) << line;

    // Read back and written again: the same file, the same values.
    ReplaceFile(path, first);
    // Changing the value to 2 and back to 1 leaves the store as it was when the first text was
    // saved. Comparing the files byte for byte then shows that repeated saving neither doubles nor
    // moves the kept lines.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Mine\\Sub", "Added", "2"));
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Mine\\Sub", "Added", "1"));
    EXPECT_EQ(ReadFile(path), first);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Mine\\Sub", "Nul"), std::string("a\0b", 3));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "Mine\\Sub", "Raw"), std::string("c\0d", 3));

    // Deleting a key deletes the lines kept in its section, and nothing else.
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "Mine"), ERROR_SUCCESS);
    const std::string after = ReadFile(path);
    // This line stood in Mine\Sub and goes with the tree. The machine section stood outside Mine,
    // so its line remains.
    EXPECT_EQ(after.find(unreadable[5]), std::string::npos);
    EXPECT_NE(after.find(unreadable[1]), std::string::npos);
}

TEST_F(RegistryStore, KeyFunctionsFollowWindowsRules)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open must leave the handle null, so that a caller does not go on with a stale one.
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "Parent\\Child\\Grandchild", &key), ERROR_SUCCESS);
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "Parent\\Sibling", "", "s"));

    // RegDeleteKey takes a key without subkeys only, and a refusal must leave the tree as it was.
    // RegDeleteTree below is the call that takes the children too.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Parent"), ERROR_ACCESS_DENIED);  // has subkeys
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Parent\\Child"));
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Parent\\Missing"), ERROR_FILE_NOT_FOUND);

    char name[16];
    // In: the size of the buffer. Out: the length without the terminator, so "Parent" gives 6,
    // whereas RegQueryValueEx counts the terminator. It is set again before each call.
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(HKEY_CLASSES_ROOT, 0, name, &length), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Parent");
    EXPECT_EQ(length, 6u);
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "parent", 0, KEY_READ, &parent), ERROR_SUCCESS);
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(parent, 1, name, &length), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Sibling");
    // "Child" needs 5 characters and a terminator, so room for 3 gives ERROR_MORE_DATA, not a
    // shortened name.
    length = 3;
    EXPECT_EQ(RegEnumKeyEx(parent, 0, name, &length), ERROR_MORE_DATA);
    length = sizeof name;
    // Parent has two children, at index 0 and 1, so index 2 is the first one past the end and is
    // what stops an enumeration loop.
    EXPECT_EQ(RegEnumKeyEx(parent, 2, name, &length), ERROR_NO_MORE_ITEMS);

    // The handles to Parent and Grandchild are still open when their keys are deleted.
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "Parent"), ERROR_SUCCESS);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Parent"));
    // A handle to a deleted key reads nothing and writes nothing.
    EXPECT_EQ(RegSetValueEx(key, "", REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_FILE_NOT_FOUND);
    // The refused write must not bring the deleted path back.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Parent"));

    // A handle outlives its key and still has to be closed, exactly once: the second close finds
    // it unknown.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);  // predefined roots stay usable
    EXPECT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, "After", "", "a"));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, "After"), "a");
}

TEST_F(RegistryStore, ConcurrentWritersLoseNothing)
{
    // Four threads with ten values each make 40 values. Every thread writes below a key of its
    // own, so a value can be lost only when one thread saves over what another has just stored.
    constexpr int kThreads = 4;
    constexpr int kValuesEach = 10;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            // The thread number is captured by value, since the loop variable moves on while the
            // threads run. Results are not checked in here; a write that failed shows up as an
            // absent value after the joins.
            for (int i = 0; i < kValuesEach; ++i)
                RegistrySetDword(HKEY_CURRENT_USER, "Threads\\" + std::to_string(t), std::to_string(i), i);
        });
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, "Threads\\" + std::to_string(t), std::to_string(i)),
                      DWORD(i));
}

// Processes that write the store at once (several morvane-batch runs registering the
// components) each save only after reading what the others saved.
TEST_F(RegistryStore, ConcurrentProcessesLoseNothing)
{
    // Four processes with 25 batches of two values each. Unlike threads they share no memory or
    // mutex here, so the store has to coordinate them through the file system.
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kValuesEach; ++i) {
                // As a registration writes: a batch of changes saved once at its end.
                RegistryBatch batch;
                const std::string key = "Processes\\" + std::to_string(p) + "\\" + std::to_string(i);
                // The call stands to the left of && so that it runs even after an earlier failure;
                // with the operands swapped, the first failure would skip all the writes after it.
                ok = RegistrySetDword(HKEY_CURRENT_USER, key, "a", i) && ok;
                ok = RegistrySetString(HKEY_CURRENT_USER, key, "b", "x") && ok;
                // The batch is committed before the next round opens a new one, so each process
                // goes through 25 separate saves, which gives the others many chances to come in
                // between.
                ok = batch.Commit() && ok;
            }
            // Leaves the child at once: it must not return into the test runner, repeat the
            // parent's exit work or flush output buffers copied by the fork. The exit code is how
            // it tells the parent about a failed write.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // All children have to be finished before the values are read below, or an unfinished
        // writer would look like a lost value.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED comes first because the exit code has a meaning only for a normal exit; a
        // child killed by a signal fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string key = "Processes\\" + std::to_string(p) + "\\" + std::to_string(i);
            EXPECT_EQ(RegistryGetDword(HKEY_CURRENT_USER, key, "a"), DWORD(i)) << key;
            EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, key, "b"), "x") << key;
        }
}

TEST_F(RegistryStore, MachineHiveIsReadOnly)
{
    const std::string hive = m_dir.File("bin/system.reg");
    ScopedEnv machine("MORVANE_SYSTEM_REGISTRY", hive);
    EXPECT_EQ(RegistryMachineHivePath(), hive);
    // The hive has not been written yet: a file that is not there reads as an empty hive.
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    // The first key is given without its root and the second with HKEY_LOCAL_MACHINE in front.
    // Both must end up below the same root, as the two reads that follow show.
    ASSERT_TRUE(WriteMachineHive(hive, {{"SOFTWARE\\Microsoft\\DirectX", "Version", "4.09.00.0904"},
                                        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "", "x"}}));
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, "software\\microsoft\\directx", "Version"), "4.09.00.0904");
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), "x");
    EXPECT_NE(ReadFile(hive).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\DirectX]\n\"Version\"=\"4.09.00.0904\"\n"),
              std::string::npos);

    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &key), ERROR_ACCESS_DENIED);
    // Opening and reading are allowed; the refusals below come from each call that would change
    // the hive, whether it goes through this handle or names the root.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "", REG_SZ, reinterpret_cast<const BYTE*>("y"), 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_FALSE(RegistrySetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", "", "y"));
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), "x");
    // Refused writes must not be diverted to the user's file either, so that file was never
    // created.
    EXPECT_FALSE(std::filesystem::exists(RegistryUserStorePath()));  // nothing went to the user store

    // The set-up tool running again is seen at once.
    ASSERT_TRUE(WriteMachineHive(hive, {{"SOFTWARE\\Microsoft\\DirectX", "Version", "4.07.00.0700"}}));
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", "Version"), "4.07.00.0700");
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"));
}

}  // namespace
