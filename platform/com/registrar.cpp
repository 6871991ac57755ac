// The registrar: a script is read whole into a tree first, so that one which does not parse
// writes nothing; the tree is then applied to the registry in install or removal mode.
//
// Replacements (%NAME%) are made inside each name or text after it has been read, never in
// the script's text before: a replacement (a module path holding a quote, say) can thus never
// change the script's structure.
#include "com/registrar.h"

#include <optional>
#include <vector>

#include "com/com_internal.h"
#include "com/registry.h"

namespace {

// Turns script text into registry changes in three stages: Lexer splits the text into tokens and
// expands replacements, ParseScript and ParseBlock build a tree of roots, keys and values, and
// Install or Remove walks that tree recursively. RegistrarRun drives them in that order and opens
// the registry batch only once parsing has succeeded. Failures travel upwards as false returns; a
// fault in the lexer also sticks, so later reads yield End and parsing stops. Script order is kept
// in the tree, so keys are applied as they were written.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// ---- the script as a tree ----

struct ScriptValue {
    std::string name;  // "" for a key's default value
    // Selects which of text and number holds the value; the other keeps its default.
    bool isNumber = false;
    std::string text;
    DWORD number = 0;
};

enum class KeyFlag { None, ForceRemove, NoRemove, Delete };

// One key with everything nested in it. The vector of its own, still incomplete type is allowed by
// the standard library and makes each key own its whole subtree.
struct ScriptKey {
    KeyFlag flag = KeyFlag::None;
    std::string name;
    // Kept apart from values because removal treats it differently: a NoRemove key loses its val
    // values but keeps its default one.
    std::optional<ScriptValue> defaultValue;
    std::vector<ScriptValue> values;  // written by `val`
    std::vector<ScriptKey> children;
};

struct ScriptRoot {
    HKEY root;
    std::vector<ScriptKey> keys;
};

// ---- reading ----

enum class TokenKind { End, Word, Open, Close, Equals };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    bool quoted = false;

    // Quoting turns a keyword into an ordinary name: 'val' in quotes can name a key, while a bare
    // val starts a named value.
    bool IsKeyword(std::string_view word) const
    {
        return kind == TokenKind::Word && !quoted && EqualsNoCase(text, word);
    }
};

// Reads tokens on demand with one token of lookahead. It holds only a view of the script and a
// reference to the replacements, so both must outlive it.
class Lexer {
public:
    Lexer(std::string_view script, const std::map<std::string, std::string>& replacements)
        : m_script(script), m_replacements(replacements)
    {
    }

    // False once the script has a fault; every token read after that is End.
    bool Ok() const { return m_ok; }
    // Returns false so that a parse function can record the fault and leave in one statement.
    bool Fail()
    {
        m_ok = false;
        return false;
    }

    // The reference stays good only until the next call of Next, which moves the token out.
    const Token& Peek()
    {
        if (!m_peeked) {
            m_next = Read();
            m_peeked = true;
        }
        return m_next;
    }

    Token Next()
    {
        Peek();
        // Cleared before the move, so the emptied m_next is read afresh next time and never handed
        // out.
        m_peeked = false;
        return std::move(m_next);
    }

private:
    Token Read()
    {
        Token token;
        while (m_pos < m_script.size() && IsSpace(m_script[m_pos])) ++m_pos;
        // A default Token has kind End, which serves both the end of the script and the state
        // after a fault; callers tell them apart with Ok.
        if (!m_ok || m_pos >= m_script.size()) return token;
        char c = m_script[m_pos];
        // A brace opens a block unless a whole GUID starts here, because class ids are written
        // bare as key names.
        if (c == '{' && !IsGuidAt(m_pos)) {
            ++m_pos;
            token.kind = TokenKind::Open;
            return token;
        }
        if (c == '}' || c == '=') {
            ++m_pos;
            token.kind = c == '}' ? TokenKind::Close : TokenKind::Equals;
            return token;
        }
        std::string raw;
        if (c == '\'') {
            token.quoted = true;
            for (++m_pos;; ++m_pos) {
                if (m_pos >= m_script.size()) {
                    Fail();  // unterminated text
                    return {};
                }
                if (m_script[m_pos] == '\'') {
                    // A doubled quote stands for one quote and the text goes on: 'it''s' reads as
                    // it's. A single quote ends the text.
                    if (m_pos + 1 < m_script.size() && m_script[m_pos + 1] == '\'') {
                        raw += '\'';
                        ++m_pos;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                raw += m_script[m_pos];
            }
        } else if (c == '{') {
            raw = m_script.substr(m_pos, kGuidLength);
            m_pos += kGuidLength;
            // Without this check a GUID with letters glued to its end would split into two words.
            if (m_pos < m_script.size() && !IsDelimiter(m_script[m_pos])) {
                Fail();  // braces belong to a word only as a whole GUID
                return {};
            }
        } else {
            while (m_pos < m_script.size() && !IsDelimiter(m_script[m_pos])) raw += m_script[m_pos++];
        }
        token.kind = TokenKind::Word;
        // Runs on quoted and bare words alike, after the word's bounds are fixed, so spaces or
        // braces in a replacement stay inside this one token.
        if (!Replace(raw, token.text)) {
            Fail();
            return {};
        }
        return token;
    }

    static constexpr size_t kGuidLength = 38;

    bool IsGuidAt(size_t pos) const
    {
        GUID ignored;
        // The last character is tested only once Parse has accepted the piece.
        return guid_detail::Parse(m_script.substr(pos, kGuidLength), ignored) && m_script[pos + kGuidLength - 1] == '}';
    }

    static bool IsDelimiter(char c) { return IsSpace(c) || c == '\'' || c == '{' || c == '}' || c == '='; }

    // %NAME% from the replacement map (names ignore case), %% a percent sign.
    bool Replace(std::string_view raw, std::string& out) const
    {
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                out += raw[i];
                continue;
            }
            size_t end = raw.find('%', i + 1);
            // A percent sign without a partner is a fault, not literal text.
            if (end == std::string_view::npos) return false;
            std::string_view name = raw.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                const std::string* value = nullptr;
                // The loop does not stop at a match, so among map keys that differ only in case
                // the last in map order wins.
                for (const auto& [key, replacement] : m_replacements)
                    if (EqualsNoCase(key, name)) value = &replacement;
                if (!value) return false;
                out += *value;
            }
            // Jumps to the closing percent sign, and the loop's increment steps past it. For a%%b,
            // i goes from 1 to 2, a single % is added and b follows, giving a%b. Inserted text is
            // not scanned again.
            i = end;
        }
        return true;
    }

    std::string_view m_script;
    const std::map<std::string, std::string>& m_replacements;
    size_t m_pos = 0;
    bool m_ok = true;
    bool m_peeked = false;
    Token m_next;
};

bool ParseNumber(std::string_view text, DWORD& out)
{
    int base = 10;
    // At least one digit must follow the prefix: a lone 0x stays in base 10 and fails on the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        int digit = guid_detail::HexDigit(c);
        // Hex digits are recognised in both bases, so the base test is what refuses 12a as
        // decimal.
        if (digit < 0 || digit >= base) return false;
        value = value * base + digit;
        // Checked after each digit, so value cannot overflow its 64 bits however long the text is.
        // 4294967295 passes and 4294967296 is refused.
        if (value > 0xFFFFFFFFu) return false;
    }
    out = static_cast<DWORD>(value);
    return true;
}

// `s 'text'` or `d number`, after the "=".
bool ParseValue(Lexer& lexer, ScriptValue& value)
{
    Token type = lexer.Next();
    Token data = lexer.Next();
    // Either a quoted or a bare word will do as data, so d '5' and d 5 are the same. The type
    // letter must be bare.
    if (data.kind != TokenKind::Word) return lexer.Fail();
    if (type.IsKeyword("s")) {
        value.text = std::move(data.text);
        return true;
    }
    if (type.IsKeyword("d")) {
        value.isNumber = true;
        return ParseNumber(data.text, value.number) || lexer.Fail();
    }
    return lexer.Fail();
}

// Names are joined with backslashes into a path later, so a backslash inside one would address a
// deeper key than the tree shows. The test sees the name after replacement.
bool ValidKeyName(std::string_view name)
{
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Deeper scripts are refused: the tree is read and applied recursively, and no registration
// nests keys this deep (the registry itself allows 512 levels).
constexpr int kMaxKeyDepth = 512;

// The items of one block, up to and including its "}". `owner` receives `val` values (none
// at a root's level); `depth` is the block's level below its root.
bool ParseBlock(Lexer& lexer, std::vector<ScriptKey>& keys, ScriptKey* owner, int depth)
{
    if (depth > kMaxKeyDepth) return lexer.Fail();
    for (;;) {
        Token token = lexer.Next();
        if (token.kind == TokenKind::Close) return true;
        // End lands here too, so a block left open at the end of the script is refused.
        if (token.kind != TokenKind::Word) return lexer.Fail();
        if (token.IsKeyword("val")) {
            ScriptValue value;
            Token name = lexer.Next();
            // The operands are evaluated left to right, and the equals sign is consumed only after
            // the name has proved to be a word. An empty quoted name is accepted and means the
            // default value.
            if (!owner || name.kind != TokenKind::Word || lexer.Next().kind != TokenKind::Equals) return lexer.Fail();
            value.name = std::move(name.text);
            if (!ParseValue(lexer, value)) return false;
            owner->values.push_back(std::move(value));
            continue;
        }
        ScriptKey key;
        if (token.IsKeyword("ForceRemove"))
            key.flag = KeyFlag::ForceRemove;
        else if (token.IsKeyword("NoRemove"))
            key.flag = KeyFlag::NoRemove;
        else if (token.IsKeyword("Delete"))
            key.flag = KeyFlag::Delete;
        // A flag is followed by the key's name, so the next token takes its place for the checks
        // below.
        if (key.flag != KeyFlag::None) token = lexer.Next();
        // Bare keywords are refused as names, which also rules out two flags in a row; ForceRemove
        // 'Delete' in quotes is fine.
        if (token.kind != TokenKind::Word || token.IsKeyword("ForceRemove") || token.IsKeyword("NoRemove") ||
            token.IsKeyword("Delete") || token.IsKeyword("val") || !ValidKeyName(token.text))
            return lexer.Fail();
        key.name = std::move(token.text);
        // Both the default value and the block are optional, so the next token is only peeked at:
        // if it is neither, it belongs to the next item and must stay unread.
        if (lexer.Peek().kind == TokenKind::Equals) {
            lexer.Next();
            key.defaultValue.emplace();
            if (!ParseValue(lexer, *key.defaultValue)) return false;
        }
        if (lexer.Peek().kind == TokenKind::Open) {
            lexer.Next();
            // The key is still a local here, so the pointer passed as owner stays valid through
            // the recursion; it moves into the list only afterwards.
            if (!ParseBlock(lexer, key.children, &key, depth + 1)) return false;
        }
        keys.push_back(std::move(key));
    }
}

HKEY RootNamed(const Token& token)
{
    if (token.kind != TokenKind::Word || token.quoted) return nullptr;
    static const struct {
        const char* shortName;
        const char* longName;
        HKEY root;
    } kRoots[] = {
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    };
    for (const auto& entry : kRoots)
        if (EqualsNoCase(token.text, entry.shortName) || EqualsNoCase(token.text, entry.longName)) return entry.root;
    return nullptr;
}

bool ParseScript(Lexer& lexer, std::vector<ScriptRoot>& roots)
{
    for (;;) {
        Token token = lexer.Next();
        // Must come before the End test: a lexer fault also yields End and would otherwise pass
        // for a complete script.
        if (!lexer.Ok()) return false;
        if (token.kind == TokenKind::End) return true;
        HKEY root = RootNamed(token);
        if (!root || lexer.Next().kind != TokenKind::Open) return false;
        // A root named twice gets two entries, applied one after the other.
        ScriptRoot& entry = roots.emplace_back();
        entry.root = root;
        if (!ParseBlock(lexer, entry.keys, nullptr, 0)) return false;
    }
}

// ---- applying ----

bool Ignorable(LONG result)
{
    // A thing already absent counts as deleted, so removal can run twice and a first install can
    // clear keys that never existed.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool CreateKey(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), &key) != ERROR_SUCCESS) return false;
    // Only the key's existence is wanted; values are written later by path, so the handle is
    // closed at once.
    RegCloseKey(key);
    return true;
}

bool SetValue(HKEY root, const std::string& path, const ScriptValue& value)
{
    return value.isNumber ? RegistrySetDword(root, path, value.name, value.number)
                          : RegistrySetString(root, path, value.name, value.text);
}

bool DeleteValue(HKEY root, const std::string& path, const std::string& name)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(root, path.c_str(), 0, KEY_WRITE, &key);
    // A missing key means the value is gone as well and counts as success.
    if (result != ERROR_SUCCESS) return Ignorable(result);
    result = RegDeleteValue(key, name.c_str());
    RegCloseKey(key);
    return Ignorable(result);
}

bool Install(HKEY root, const std::string& parent, const std::vector<ScriptKey>& keys)
{
    for (const ScriptKey& key : keys) {
        // Top-level keys get no leading backslash: CLSID first, then CLSID\Name for a child of it.
        std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
        if (key.flag == KeyFlag::Delete || key.flag == KeyFlag::ForceRemove) {
            // The old tree must go before the key is created again, or values left from an earlier
            // install would survive a ForceRemove.
            if (!Ignorable(RegDeleteTree(root, path.c_str()))) return false;
            // A Delete key is not created again, and its values and children are ignored.
            if (key.flag == KeyFlag::Delete) continue;
        }
        if (!CreateKey(root, path)) return false;
        if (key.defaultValue && !SetValue(root, path, *key.defaultValue)) return false;
        for (const ScriptValue& value : key.values)
            if (!SetValue(root, path, value)) return false;
        if (!Install(root, path, key.children)) return false;
    }
    return true;
}

bool Remove(HKEY root, const std::string& parent, const std::vector<ScriptKey>& keys)
{
    for (const ScriptKey& key : keys) {
        std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
        // Delete acts on install only, so there is nothing to undo.
        if (key.flag == KeyFlag::Delete) continue;
        if (key.flag == KeyFlag::ForceRemove) {
            if (!Ignorable(RegDeleteTree(root, path.c_str()))) return false;
            // The whole tree is gone, so its children need no visit of their own.
            continue;
        }
        // Without the key there can be no values or subkeys below it, so the whole branch is
        // skipped.
        if (!RegistryKeyExists(root, path)) continue;
        for (const ScriptValue& value : key.values)
            if (!DeleteValue(root, path, value.name)) return false;
        // Children go before the content test below, since a child still present would keep its
        // parent alive.
        if (!Remove(root, path, key.children)) return false;
        if (key.flag == KeyFlag::NoRemove) continue;
        // The key goes only when nothing of anyone else's is left in it.
        if (key.defaultValue && !DeleteValue(root, path, "")) return false;
        // The default value is deleted first, so it does not count as content here. A key that
        // still holds something else stays, and that is not a failure.
        if (!RegistryKeyHasContent(root, path) && !Ignorable(RegDeleteKey(root, path.c_str()))) return false;
    }
    return true;
}

}  // namespace

HRESULT RegistrarRun(std::string_view script, const std::map<std::string, std::string>& replacements,
                     RegistrarMode mode)
{
    Lexer lexer(script, replacements);
    std::vector<ScriptRoot> roots;
    // Returns before the batch exists, so a script that does not parse never reaches the registry.
    if (!ParseScript(lexer, roots)) return E_INVALIDARG;
    // One write of the store for the whole script; a refused write leaves the store as it was.
    RegistryBatch batch;
    for (const ScriptRoot& root : roots) {
        bool ok = mode == RegistrarMode::Install ? Install(root.root, "", root.keys) : Remove(root.root, "", root.keys);
        // Leaves without Commit, at the first root that fails; later roots are not tried.
        if (!ok) return REGDB_E_WRITEREGDB;
    }
    return batch.Commit() ? S_OK : REGDB_E_WRITEREGDB;
}
