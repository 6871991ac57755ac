// The registry store.
//
// File format (the user store and the machine hive alike), UTF-8 text, one item a line:
//
//   ; Morvane registry                          comment (lines starting with ';' or '#')
//   [HKEY_CLASSES_ROOT\CLSID\{...}\ProgID]      a key: its full path from its root
//   @="Riffwright.RiffwrightObj.1"              the key's default value (string)
//   "ThreadingModel"="Apartment"                a named string value
//   "Count"=dword:0000001f                      a named 32-bit value, 1 to 8 hex digits
//
// Every key is written as its own section, so a key without values persists as a bare
// section, and a section implies its parent keys. In quoted names and texts, \\ is a
// backslash and \" a quote; \n, \r, \t and \xHH stand for control characters, which are
// written that way (\x00 for a NUL). The user store holds HKEY_CLASSES_ROOT and
// HKEY_CURRENT_USER, the machine hive HKEY_LOCAL_MACHINE. Reading is forgiving, since the file
// is outside input (and may be edited by hand): a line that does not parse is kept as it
// stands and written back in its key's section; lines outside any key of the hive (before the
// first section, or in a section that is not the hive's or does not parse, its header
// included) are kept in their order and written back before the first key. Comments and blank
// lines are not kept.
//
// In memory each hive is a map from the case-folded full path of every key to the key, so
// lookups ignore case while the key keeps the case it was created with, and the keys under a
// path sit together in the map. The hive is reloaded whenever the file's identity (device,
// inode, size, modification time) differs from the one last read or written; every change
// writes the whole hive to a temporary file in the same directory and renames it into place
// (a registration, held in a RegistryBatch, writes once at its end). One lock guards both
// hives and the handle table.
#include "com/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "com/com_internal.h"
#include "com/module.h"

enum class RegistryRoot : int { ClassesRoot, CurrentUser, LocalMachine };

struct RegistryKeyHandle {
    RegistryRoot root;
    std::string path;  // below the root, components joined by "\"; "" for the root itself
};

// clang before 15 cannot evaluate libstdc++'s constexpr std::string constructor (the fuzz
// build): the roots are then set up when the library loads, before any library using it.
#if defined(__clang__) && __clang_major__ < 15
#define MORVANE_ROOT_INIT
#else
#define MORVANE_ROOT_INIT constinit
#endif

namespace {

MORVANE_ROOT_INIT RegistryKeyHandle g_classesRoot{RegistryRoot::ClassesRoot, {}};
MORVANE_ROOT_INIT RegistryKeyHandle g_currentUser{RegistryRoot::CurrentUser, {}};
MORVANE_ROOT_INIT RegistryKeyHandle g_localMachine{RegistryRoot::LocalMachine, {}};

}  // namespace

HKEY const HKEY_CLASSES_ROOT = &g_classesRoot;
HKEY const HKEY_CURRENT_USER = &g_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &g_localMachine;

namespace {

const char* RootName(RegistryRoot root)
{
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

std::string Fold(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Splits a key path at "\", skipping empty components; false when a component holds a
// control character (it could not be written as a section).
bool SplitPath(std::string_view path, std::vector<std::string_view>& parts)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        for (unsigned char c : part)
            if (IsControl(c)) return false;
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return true;
}

struct Value {
    std::string name;  // as created
    DWORD type = REG_SZ;
    std::string text;
    DWORD number = 0;
};

struct Key {
    std::string path;                     // full path from the root name, as created
    std::map<std::string, Value> values;  // by folded name; "" is the default value
    std::vector<std::string> kept;        // lines of its section that did not parse, as read
};

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    time_t mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st)
{
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

struct Hive {
    explicit Hive(std::vector<RegistryRoot> held) : roots(std::move(held)) { Clear(); }

    std::vector<RegistryRoot> roots;
    std::map<std::string, Key> keys;  // by folded full path; always holds the root keys
    std::string file;                 // the file the keys came from
    std::optional<FileStamp> stamp;   // that file when last read or written; none: read again
    bool unreadable = false;          // it exists but cannot be read: never overwrite it
    bool dirty = false;               // changed by a batch, not saved yet
    std::vector<std::string> loose;   // lines outside every key of the hive, as read

    void Clear()
    {
        keys.clear();
        loose.clear();
        for (RegistryRoot root : roots) keys[Fold(RootName(root))].path = RootName(root);
    }

    const RegistryRoot* RootOf(std::string_view name) const
    {
        for (const RegistryRoot& root : roots)
            if (Fold(name) == Fold(RootName(root))) return &root;
        return nullptr;
    }

    Key* Find(const std::string& folded)
    {
        auto it = keys.find(folded);
        return it == keys.end() ? nullptr : &it->second;
    }

    // The key at `path` (full, from the root name), made with every missing parent. A key
    // made here is named in the case of `path`, below parents that keep their own.
    Key& Add(std::string_view path)
    {
        Key* key = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = std::min(path.find('\\', start), path.size());
            std::string name = key ? key->path + "\\" : std::string();
            name += path.substr(start, end - start);
            auto [it, added] = keys.try_emplace(Fold(name));
            if (added) it->second.path = std::move(name);
            key = &it->second;
            start = end + 1;
        }
        return *key;
    }

    // The keys directly under `folded`, in folded-name order.
    std::vector<const Key*> Children(const std::string& folded) const
    {
        std::vector<const Key*> children;
        std::string prefix = folded + "\\";
        for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix); ++it)
            if (it->first.find('\\', prefix.size()) == std::string::npos) children.push_back(&it->second);
        return children;
    }

    bool HasChildren(const std::string& folded) const
    {
        std::string prefix = folded + "\\";
        auto it = keys.lower_bound(prefix);
        return it != keys.end() && it->first.starts_with(prefix);
    }

    // Removes the keys under `folded`, and the key itself when `self`.
    void EraseTree(const std::string& folded, bool self)
    {
        std::string prefix = folded + "\\";
        auto it = keys.lower_bound(prefix);
        while (it != keys.end() && it->first.starts_with(prefix)) it = keys.erase(it);
        if (self) keys.erase(folded);
    }
};

// ---- reading and writing the file ----

bool ParseQuoted(std::string_view line, size_t& i, std::string& out)
{
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    out.clear();
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= line.size()) return false;
        char e = line[i++];
        switch (e) {
            case '\\':
            case '"':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (i + 2 > line.size()) return false;
                int hi = guid_detail::HexDigit(line[i]);
                int lo = guid_detail::HexDigit(line[i + 1]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

void SkipBlanks(std::string_view line, size_t& i)
{
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
}

bool OnlyBlanksLeft(std::string_view line, size_t i)
{
    SkipBlanks(line, i);
    return i == line.size();
}

// One value line; false when it does not parse.
bool ParseValueLine(std::string_view line, Value& value)
{
    size_t i = 0;
    if (line[0] == '@') {
        value.name.clear();
        i = 1;
    } else if (!ParseQuoted(line, i, value.name)) {
        return false;
    }
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    SkipBlanks(line, i);
    if (i < line.size() && line[i] == '"') {
        value.type = REG_SZ;
        return ParseQuoted(line, i, value.text) && OnlyBlanksLeft(line, i);
    }
    constexpr std::string_view kDword = "dword:";
    if (line.substr(i, kDword.size()) != kDword) return false;
    i += kDword.size();
    DWORD number = 0;
    size_t digits = 0;
    for (; i < line.size() && guid_detail::HexDigit(line[i]) >= 0; ++i, ++digits)
        number = (number << 4) | static_cast<DWORD>(guid_detail::HexDigit(line[i]));
    if (digits == 0 || digits > 8 || !OnlyBlanksLeft(line, i)) return false;
    value.type = REG_DWORD;
    value.number = number;
    return true;
}

// The folded path of the key a section line names, added to the hive; "" when the section
// is not one of this hive's (its lines are then kept loose).
std::string ParseSection(std::string_view line, Hive& hive)
{
    size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < 1) return {};
    std::vector<std::string_view> parts;
    if (!SplitPath(line.substr(1, close - 1), parts) || parts.empty()) return {};
    const RegistryRoot* root = hive.RootOf(parts[0]);
    if (!root) return {};
    std::string path = RootName(*root);
    for (size_t i = 1; i < parts.size(); ++i) {
        path += '\\';
        path += parts[i];
    }
    hive.Add(path);
    return Fold(path);
}

void ParseStore(std::string_view text, Hive& hive)
{
    hive.Clear();
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string section;  // folded path of the current key, "" for none
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view whole = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Every CR at the end goes, so that a kept line reads back as it was written.
        while (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
        std::string_view line = whole;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = ParseSection(line, hive);
            if (section.empty()) hive.loose.emplace_back(whole);
            continue;
        }
        Key* key = section.empty() ? nullptr : hive.Find(section);
        Value value;
        if (!key)
            hive.loose.emplace_back(whole);
        else if (!ParseValueLine(line, value))
            key->kept.emplace_back(whole);
        else
            key->values[Fold(value.name)] = std::move(value);
    }
}

void AppendQuoted(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (IsControl(c)) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

std::string SerializeStore(const Hive& hive)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "; Morvane registry\n";
    for (const std::string& line : hive.loose) out += line + "\n";
    for (const auto& [folded, key] : hive.keys) {
        // A root is implied by every section; it is written only to hold values.
        if (key.values.empty() && key.kept.empty() && key.path.find('\\') == std::string::npos) continue;
        out += "\n[" + key.path + "]\n";
        for (const auto& [foldedName, value] : key.values) {
            if (value.name.empty())
                out += '@';
            else
                AppendQuoted(out, value.name);
            out += '=';
            if (value.type == REG_DWORD) {
                out += "dword:";
                for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(value.number >> shift) & 0xF];
            } else {
                AppendQuoted(out, value.text);
            }
            out += '\n';
        }
        for (const std::string& line : key.kept) out += line + "\n";
    }
    return out;
}

void LoadHive(Hive& hive, const std::string& file)
{
    hive.file = file;
    hive.unreadable = false;
    hive.Clear();
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        // Missing (or unreachable): an empty store, which the first write creates.
        hive.stamp = FileStamp{};
        hive.unreadable = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    hive.stamp = StampOf(st);
    // A directory or a pipe in the store's place is never read (a pipe would block).
    int fd = S_ISREG(st.st_mode) ? open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        hive.unreadable = true;
        return;
    }
    hive.stamp = StampOf(st);
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            hive.unreadable = true;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (!hive.unreadable) ParseStore(text, hive);
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the hive to hive.file through a temporary file renamed into place.
bool SaveHive(Hive& hive)
{
    namespace fs = std::filesystem;
    fs::path target(hive.file);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = WriteAll(fd, SerializeStore(hive)) && fchmod(fd, 0644) == 0 && fsync(fd) == 0 && fstat(fd, &st) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), hive.file.c_str()) == 0) {
        hive.stamp = StampOf(st);
        return true;
    }
    unlink(temp.c_str());
    return false;
}

// ---- the process's registry ----

thread_local int t_batchDepth = 0;        // open RegistryBatch objects of this thread
thread_local bool t_batchFailed = false;  // an inner one was abandoned

// Several processes may change the user store at once (the program and morvane-batch runs, or
// many of those). Each change is read, made and saved while the process holds an exclusive
// lock on the store's folder, so that no process saves over a change it has not read: the
// hive is read again under the lock when the file changed (Resolve), and saved before the lock
// goes. A batch holds it from its start to its end; a change outside a batch for that change.
// The lock is taken before the registry's own mutex and never while holding it.
class StoreWriteLock {
public:
    StoreWriteLock()
    {
        std::filesystem::path store(RegistryUserStorePath());
        std::filesystem::path dir = store.has_parent_path() ? store.parent_path() : std::filesystem::path(".");
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        m_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Without the folder there is nothing to keep in step with; the save then fails as before.
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~StoreWriteLock()
    {
        if (m_fd >= 0) close(m_fd);  // releases the lock
    }
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;

private:
    int m_fd = -1;
};

thread_local std::unique_ptr<StoreWriteLock> t_batchLock;  // held by this thread's outermost batch

// The store lock for one change, unless this thread's batch already holds it.
struct WriteTurn {
    std::optional<StoreWriteLock> lock;
    WriteTurn()
    {
        if (t_batchDepth == 0) lock.emplace();
    }
};

struct Registry {
    std::mutex lock;
    Hive user{{RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser}};
    Hive machine{{RegistryRoot::LocalMachine}};
    std::map<HKEY, std::unique_ptr<RegistryKeyHandle>> handles;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Where an operation lands. The registry lock is held while one is used.
struct Location {
    RegistryRoot root;
    std::string path;    // full path from the root name, in the caller's case
    std::string folded;  // its folded form
    std::string handle;  // folded path of the handle the operation started from
    Hive* hive;
};

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Resolves key + subKey and brings the hive up to date with its file.
LONG Resolve(Registry& reg, HKEY key, std::string_view subKey, Location& out)
{
    if (!IsPredefined(key) && !reg.handles.contains(key)) return ERROR_INVALID_HANDLE;
    std::string base = RootName(key->root);
    if (!key->path.empty()) base += "\\" + key->path;
    std::vector<std::string_view> parts;
    if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    out.root = key->root;
    out.path = base;
    for (std::string_view part : parts) {
        out.path += '\\';
        out.path += part;
    }
    out.folded = Fold(out.path);
    out.handle = Fold(base);
    bool machine = key->root == RegistryRoot::LocalMachine;
    out.hive = machine ? &reg.machine : &reg.user;
    std::string file = machine ? RegistryMachineHivePath() : RegistryUserStorePath();
    FileStamp now;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) now = StampOf(st);
    if (!out.hive->dirty && (!out.hive->stamp || out.hive->file != file || *out.hive->stamp != now))
        LoadHive(*out.hive, file);
    return ERROR_SUCCESS;
}

// Checks that a change may be made at `loc`: the user store only, and only when its file
// could be read (writing then would destroy what it holds).
LONG Writable(const Location& loc)
{
    if (loc.root == RegistryRoot::LocalMachine || loc.hive->unreadable) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Saves a changed hive, or leaves that to the end of this thread's batch. On failure the
// hive is read again at the next operation, which drops the change that could not be kept.
LONG Commit(Hive& hive)
{
    hive.dirty = true;
    if (t_batchDepth > 0) return ERROR_SUCCESS;
    hive.dirty = false;
    if (SaveHive(hive)) return ERROR_SUCCESS;
    hive.stamp.reset();
    return ERROR_CANTWRITE;
}

// Ends the outermost batch: saves what it changed, or drops it.
bool EndBatch(Registry& reg, bool save)
{
    std::lock_guard guard(reg.lock);
    Hive& hive = reg.user;  // the machine hive is never changed
    if (!hive.dirty) return save;
    hive.dirty = false;
    if (save && SaveHive(hive)) return true;
    hive.stamp.reset();
    return false;
}

HKEY NewHandle(Registry& reg, const Location& loc)
{
    auto handle = std::make_unique<RegistryKeyHandle>();
    handle->root = loc.root;
    size_t slash = loc.path.find('\\');
    handle->path = slash == std::string::npos ? std::string() : loc.path.substr(slash + 1);
    HKEY raw = handle.get();
    reg.handles.emplace(raw, std::move(handle));
    return raw;
}

LONG SetValue(Registry& reg, HKEY key, const char* subKey, const char* name, Value value, bool create)
{
    Location loc;
    if (LONG err = Resolve(reg, key, subKey ? subKey : "", loc)) return err;
    if (LONG err = Writable(loc)) return err;
    Key* target = loc.hive->Find(loc.folded);
    if (!target) {
        if (!create || !loc.hive->Find(loc.handle)) return ERROR_FILE_NOT_FOUND;
        target = &loc.hive->Add(loc.path);
    }
    value.name = name ? name : "";
    auto [it, added] = target->values.try_emplace(Fold(value.name), value);
    if (!added) {
        Value& old = it->second;
        if (old.type == value.type && old.text == value.text && old.number == value.number) return ERROR_SUCCESS;
        value.name = old.name;  // a value keeps the name it was created with
        old = std::move(value);
    }
    return Commit(*loc.hive);
}

const Value* FindValue(Registry& reg, HKEY root, const std::string& path, const std::string& name)
{
    Location loc;
    if (Resolve(reg, root, path, loc) != ERROR_SUCCESS) return nullptr;
    Key* key = loc.hive->Find(loc.folded);
    if (!key) return nullptr;
    auto it = key->values.find(Fold(name));
    return it == key->values.end() ? nullptr : &it->second;
}

}  // namespace

RegistryBatch::RegistryBatch()
{
    if (t_batchDepth == 0) {
        t_batchLock = std::make_unique<StoreWriteLock>();
        t_batchFailed = false;
    }
    ++t_batchDepth;
}

RegistryBatch::~RegistryBatch()
{
    if (!m_open) return;
    m_open = false;
    t_batchFailed = true;
    if (--t_batchDepth == 0) {
        EndBatch(TheRegistry(), false);
        t_batchLock.reset();
    }
}

bool RegistryBatch::Commit()
{
    if (!m_open) return false;
    m_open = false;
    if (--t_batchDepth > 0) return true;
    const bool saved = EndBatch(TheRegistry(), !t_batchFailed);
    t_batchLock.reset();
    return saved;
}

namespace {

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

std::string RegistryUserStorePath()
{
    if (const char* file = std::getenv("MORVANE_REGISTRY"); file && *file) return file;
    std::string config;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = HomeDirectory() + "/.config";
    return config + "/morvane/registry.reg";
}

std::string RegistryMachineHivePath()
{
    if (const char* file = std::getenv("MORVANE_SYSTEM_REGISTRY"); file && *file) return file;
    return (std::filesystem::path(ExecutablePath()).parent_path() / "system.reg").string();
}

LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, root, subKey ? subKey : "", loc)) return err;
    if (!loc.hive->Find(loc.folded)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(reg, loc);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY root, const char* subKey, HKEY* result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, root, subKey ? subKey : "", loc)) return err;
    if (LONG err = Writable(loc)) return err;
    if (!loc.hive->Find(loc.folded)) {
        if (!loc.hive->Find(loc.handle)) return ERROR_FILE_NOT_FOUND;  // its key was deleted
        loc.hive->Add(loc.path);
        if (LONG err = Commit(*loc.hive)) return err;
    }
    *result = NewHandle(reg, loc);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (IsPredefined(key)) return ERROR_SUCCESS;
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    return reg.handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* cbData)
{
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, key, "", loc)) return err;
    Key* found = loc.hive->Find(loc.folded);
    if (!found) return ERROR_FILE_NOT_FOUND;
    auto it = found->values.find(Fold(valueName ? valueName : ""));
    if (it == found->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = it->second;
    if (type) *type = value.type;
    const void* bytes = value.type == REG_DWORD ? static_cast<const void*>(&value.number) : value.text.c_str();
    DWORD size = value.type == REG_DWORD ? sizeof(DWORD) : static_cast<DWORD>(value.text.size() + 1);
    if (!cbData) return ERROR_SUCCESS;
    if (data && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, bytes, size);
    *cbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD cbData)
{
    Value value;
    value.type = type;
    if (type == REG_SZ) {
        if (!data && cbData) return ERROR_INVALID_PARAMETER;
        // The text ends at its terminator, whether or not cbData counts it.
        const char* text = reinterpret_cast<const char*>(data);
        value.text.assign(text ? text : "", text ? strnlen(text, cbData) : 0);
    } else if (type == REG_DWORD) {
        if (!data || cbData != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
        std::memcpy(&value.number, data, sizeof(DWORD));
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    return SetValue(reg, key, nullptr, valueName, std::move(value), false);
}

LONG RegDeleteValue(HKEY key, const char* valueName)
{
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, key, "", loc)) return err;
    if (LONG err = Writable(loc)) return err;
    Key* found = loc.hive->Find(loc.folded);
    if (!found || !found->values.erase(Fold(valueName ? valueName : ""))) return ERROR_FILE_NOT_FOUND;
    return Commit(*loc.hive);
}

LONG RegDeleteKey(HKEY key, const char* subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, key, subKey, loc)) return err;
    if (LONG err = Writable(loc)) return err;
    if (!loc.hive->Find(loc.folded)) return ERROR_FILE_NOT_FOUND;
    if (loc.path.find('\\') == std::string::npos || loc.hive->HasChildren(loc.folded)) return ERROR_ACCESS_DENIED;
    loc.hive->keys.erase(loc.folded);
    return Commit(*loc.hive);
}

LONG RegDeleteTree(HKEY key, const char* subKey)
{
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, key, subKey ? subKey : "", loc)) return err;
    if (LONG err = Writable(loc)) return err;
    Key* found = loc.hive->Find(loc.folded);
    if (!found) return ERROR_FILE_NOT_FOUND;
    // Without a subkey (or at a root) the key stays and loses what it holds, as on Windows.
    bool self = subKey && *subKey && loc.path.find('\\') != std::string::npos;
    if (!self) found->values.clear();
    loc.hive->EraseTree(loc.folded, self);
    return Commit(*loc.hive);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName)
{
    if (!name || !cchName) return ERROR_INVALID_PARAMETER;
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    Location loc;
    if (LONG err = Resolve(reg, key, "", loc)) return err;
    if (!loc.hive->Find(loc.folded)) return ERROR_FILE_NOT_FOUND;
    std::vector<const Key*> children = loc.hive->Children(loc.folded);
    if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& path = children[index]->path;
    std::string_view child = std::string_view(path).substr(path.rfind('\\') + 1);
    if (child.size() + 1 > *cchName) return ERROR_MORE_DATA;
    std::memcpy(name, child.data(), child.size());
    name[child.size()] = '\0';
    *cchName = static_cast<DWORD>(child.size());
    return ERROR_SUCCESS;
}

std::optional<std::string> RegistryGetString(HKEY root, const std::string& path, const std::string& name)
{
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    const Value* value = FindValue(reg, root, path, name);
    if (!value || value->type != REG_SZ) return std::nullopt;
    return value->text;
}

std::optional<DWORD> RegistryGetDword(HKEY root, const std::string& path, const std::string& name)
{
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    const Value* value = FindValue(reg, root, path, name);
    if (!value || value->type != REG_DWORD) return std::nullopt;
    return value->number;
}

bool RegistrySetString(HKEY root, const std::string& path, const std::string& name, const std::string& text)
{
    if (text.find('\0') != std::string::npos) return false;
    Value value;
    value.type = REG_SZ;
    value.text = text;
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    return SetValue(reg, root, path.c_str(), name.c_str(), std::move(value), true) == ERROR_SUCCESS;
}

bool RegistrySetDword(HKEY root, const std::string& path, const std::string& name, DWORD number)
{
    Value value;
    value.type = REG_DWORD;
    value.number = number;
    Registry& reg = TheRegistry();
    WriteTurn turn;
    std::lock_guard guard(reg.lock);
    return SetValue(reg, root, path.c_str(), name.c_str(), std::move(value), true) == ERROR_SUCCESS;
}

bool RegistryKeyExists(HKEY root, const std::string& path)
{
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    Location loc;
    return Resolve(reg, root, path, loc) == ERROR_SUCCESS && loc.hive->Find(loc.folded);
}

bool RegistryKeyHasContent(HKEY root, const std::string& path)
{
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    Location loc;
    if (Resolve(reg, root, path, loc) != ERROR_SUCCESS) return false;
    Key* key = loc.hive->Find(loc.folded);
    return key && (!key->values.empty() || !key->kept.empty() || loc.hive->HasChildren(loc.folded));
}

std::vector<std::string> RegistrySubKeys(HKEY root, const std::string& path)
{
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    std::vector<std::string> names;
    Location loc;
    if (Resolve(reg, root, path, loc) != ERROR_SUCCESS) return names;
    for (const Key* child : loc.hive->Children(loc.folded))
        names.push_back(child->path.substr(child->path.rfind('\\') + 1));
    return names;
}

bool WriteMachineHive(const std::string& path, const std::vector<MachineHiveValue>& values)
{
    Hive hive({RegistryRoot::LocalMachine});
    for (const MachineHiveValue& item : values) {
        std::string_view keyPath = item.keyPath;
        for (std::string_view prefix : {"HKEY_LOCAL_MACHINE", "HKLM"})
            if (Fold(keyPath.substr(0, prefix.size())) == Fold(prefix) &&
                (keyPath.size() == prefix.size() || keyPath[prefix.size()] == '\\'))
                keyPath.remove_prefix(prefix.size());
        std::vector<std::string_view> parts;
        if (!SplitPath(keyPath, parts) || item.value.find('\0') != std::string::npos) return false;
        std::string full = RootName(RegistryRoot::LocalMachine);
        for (std::string_view part : parts) {
            full += '\\';
            full += part;
        }
        Value value;
        value.name = item.name;
        value.text = item.value;
        hive.Add(full).values[Fold(item.name)] = std::move(value);
    }
    hive.file = path;
    return SaveHive(hive);
}
