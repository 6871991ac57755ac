#include "win/profile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "win/detail/LastError.h"
#include "win/files.h"

namespace {

// One line of the file, its terminator kept apart so that a rewrite keeps the file's own
// line endings.
struct Line {
    std::string_view body;
    std::string_view ending;
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        size_t end = newline;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back({text.substr(start, end - start), text.substr(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

Parsed Parse(std::string_view body)
{
    Parsed parsed;
    std::string_view line = Trim(body);
    if (line.empty() || line.front() == ';' || line.front() == '#') return parsed;
    if (line.front() == '[') {
        size_t close = line.find(']');
        if (close == std::string_view::npos) return parsed;
        parsed.kind = Kind::Section;
        parsed.name = Trim(line.substr(1, close - 1));
        return parsed;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return parsed;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) return parsed;
    parsed.kind = Kind::Key;
    parsed.name = key;
    parsed.value = Trim(line.substr(equals + 1));
    return parsed;
}

// The line ending new lines get: the file's own when it uses CR LF, else LF.
std::string_view EndingOf(const std::vector<Line>& lines)
{
    for (const Line& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

// Where a section lies: its header line and one past its last line; npos when absent.
struct SectionRange {
    size_t header = std::string::npos;
    size_t end = std::string::npos;
};

SectionRange FindSection(const std::vector<Line>& lines, std::string_view section)
{
    SectionRange range;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed parsed = Parse(lines[i].body);
        if (parsed.kind != Kind::Section) continue;
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (SameName(parsed.name, section)) range.header = i;
    }
    if (range.header != std::string::npos) range.end = lines.size();
    return range;
}

size_t FindKey(const std::vector<Line>& lines, const SectionRange& range, std::string_view key)
{
    for (size_t i = range.header + 1; i < range.end; ++i) {
        Parsed parsed = Parse(lines[i].body);
        if (parsed.kind == Kind::Key && SameName(parsed.name, key)) return i;
    }
    return std::string::npos;
}

// A text that would break the line structure (a line break in any name or value, "=" in a key,
// "]" in a section name) is refused rather than written as extra keys or sections; so is a
// name that would not read back as itself (blanks around it, a key read as a comment or a
// section header).
bool Writable(std::string_view section, const char* key, const char* value)
{
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (hasBreak(section) || section.find(']') != std::string_view::npos || Trim(section) != section) return false;
    if (key) {
        std::string_view name(key);
        if (hasBreak(name) || name.find('=') != std::string_view::npos || name.empty() || Trim(name) != name ||
            name.front() == ';' || name.front() == '#' || name.front() == '[')
            return false;
    }
    if (value && hasBreak(value)) return false;
    return true;
}

// Appends the lines in [from, to) to `out` as they stood.
void AppendLines(std::string& out, const std::vector<Line>& lines, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        out += lines[i].body;
        out += lines[i].ending;
    }
}

// Reads the file for an update: a missing file is an empty one; any other failure is reported,
// so that an unreadable file is never replaced by one holding only the new key.
bool ReadForUpdate(const char* fileName, std::string* text, bool* exists)
{
    *exists = ReadWholeFile(fileName, text);
    if (*exists) return true;
    text->clear();
    return GetLastError() == win_detail::ERROR_FILE_NOT_FOUND;
}

// Copies a list of names, each NUL-terminated, with a final NUL; cut as Windows cuts it
// (the last name shortened, two NULs at the end, size - 2 returned). Nothing is written past
// buffer[size - 1], however the names fall against the end.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size)
{
    if (size < 2) {
        if (size == 1) buffer[0] = '\0';
        return 0;
    }
    size_t at = 0;  // never past size - 1: the list's final NUL always has its byte
    for (std::string_view name : names) {
        if (name.size() + 1 > size - 1 - at) {
            size_t room = at < size - 2 ? size - 2 - at : 0;
            std::memcpy(buffer + at, name.data(), std::min(room, name.size()));
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, name.data(), name.size());
        at += name.size();
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    return static_cast<DWORD>(at);
}

DWORD CopyText(std::string_view text, char* buffer, DWORD size)
{
    if (size == 0) return 0;
    DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// Serialises the read-modify-write of the file functions within the process.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

std::string ProfileGet(const std::string& text, const std::string& section, const std::string& key,
                       const std::string& defaultValue, bool* found)
{
    std::vector<Line> lines = SplitLines(text);
    SectionRange range = FindSection(lines, section);
    size_t at = range.header == std::string::npos ? std::string::npos : FindKey(lines, range, key);
    if (found) *found = at != std::string::npos;
    if (at == std::string::npos) return defaultValue;
    return std::string(Parse(lines[at].body).value);
}

std::string ProfileSet(const std::string& text, const std::string& section, const std::string& key, const char* value)
{
    // An empty key stands for "no key" here: the whole section goes.
    const char* keyOrNull = key.empty() ? nullptr : key.c_str();
    if (!Writable(section, keyOrNull, value)) return text;

    std::vector<Line> lines = SplitLines(text);
    std::string_view eol = EndingOf(lines);
    SectionRange range = FindSection(lines, section);
    std::string out;

    if (!keyOrNull) {
        if (range.header == std::string::npos) return text;
        AppendLines(out, lines, 0, range.header);
        AppendLines(out, lines, range.end, lines.size());
        return out;
    }
    std::string newLine = key + "=" + (value ? value : "");

    if (range.header == std::string::npos) {
        if (!value) return text;
        out = text;
        if (!out.empty() && out.back() != '\n') out += eol;
        out += "[" + section + "]";
        out += eol;
        out += newLine;
        out += eol;
        return out;
    }

    size_t at = FindKey(lines, range, key);
    if (at != std::string::npos) {
        AppendLines(out, lines, 0, at);
        if (value) {
            out += newLine;
            out += lines[at].ending;
        }
        AppendLines(out, lines, at + 1, lines.size());
        return out;
    }
    if (!value) return text;

    size_t last = range.header;
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (!Trim(lines[i].body).empty()) last = i;
    AppendLines(out, lines, 0, last + 1);
    if (lines[last].ending.empty()) out += eol;
    out += newLine;
    out += eol;
    AppendLines(out, lines, last + 1, lines.size());
    return out;
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const char* fileName)
{
    if (!buffer || size == 0) return 0;
    std::string text;
    if (!fileName || !ReadWholeFile(fileName, &text)) text.clear();

    std::vector<Line> lines = SplitLines(text);
    if (!section) {
        // Every section's name, as Windows lists them.
        std::vector<std::string_view> names;
        for (const Line& line : lines) {
            Parsed parsed = Parse(line.body);
            if (parsed.kind == Kind::Section) names.push_back(parsed.name);
        }
        return CopyList(names, buffer, size);
    }
    if (!key) {
        std::vector<std::string_view> names;
        SectionRange range = FindSection(lines, section);
        if (range.header != std::string::npos) {
            for (size_t i = range.header + 1; i < range.end; ++i) {
                Parsed parsed = Parse(lines[i].body);
                if (parsed.kind == Kind::Key) names.push_back(parsed.name);
            }
        }
        return CopyList(names, buffer, size);
    }
    std::string value = ProfileGet(text, section, key, defaultValue ? defaultValue : "");
    return CopyText(value, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key || !fileName) return static_cast<UINT>(defaultValue);
    std::string text;
    if (!ReadWholeFile(fileName, &text)) return static_cast<UINT>(defaultValue);
    bool found = false;
    std::string value = ProfileGet(text, section, key, "", &found);
    if (!found) return static_cast<UINT>(defaultValue);

    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    // Saturates rather than wrapping: an absurd number stays on its side of zero.
    long long magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX) result = INT_MAX;
    return static_cast<UINT>(static_cast<int>(result));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(win_detail::ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!section) return key || value ? FALSE : TRUE;  // all nulls: Windows's "flush the cache"
    if (!Writable(section, key, value)) {
        SetLastError(win_detail::ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(FileLock());
    std::string text;
    bool exists = false;
    if (!ReadForUpdate(fileName, &text, &exists)) return FALSE;
    std::string updated = ProfileSet(text, section, key ? key : "", key ? value : nullptr);
    if (exists && updated == text) return TRUE;
    return WriteFileAtomically(fileName, updated) ? TRUE : FALSE;
}
