/*
 * Turns the text of an ASX playlist into the path of the first clip it lists that the caller's
 * check accepts. ResolveAsxPlaylist drives the work: ParseAsxRefs vets the raw bytes and lets an
 * AsxReader collect the decoded hrefs, ResolveAsxHref maps each one to a path or to nothing, and
 * the check picks the winner. The scan runs on views into the caller's text, which must stay alive
 * during the call; strings are made for decoded hrefs, paths and element names. No state outlives
 * a call, as the read position and the stack of open elements belong to one AsxReader.
 */
#include "asx_playlist.h"

#include <sys/stat.h>

#include <cstdint>

namespace {

// The character tests compare with ASCII ranges instead of calling <cctype>, so the locale has no
// say and a negative char, which isspace must not be given, is simply no match.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z; bytes of a multi-byte character must match exactly. The size test comes first
// because the loop uses one index for both views.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

// XML names; bytes of multi-byte UTF-8 sequences count as name characters.
bool IsNameStart(char c)
{
    return IsAsciiAlpha(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || IsAsciiDigit(c) || c == '-' || c == '.';
}

// Gives -1 for a character that is no hex digit, so callers must test the sign before they combine
// digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        // The smallest code point that needs a sequence of this length; a lower result means an
        // overlong form.
        uint32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text. Without it the loop below would read
        // past the view.
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Bytes C0 AF show the overlong test: the lead gives cp 0, the second byte makes it 0x2F,
        // and that is below the 0x80 a two-byte form must reach. The upper limit is needed too, as
        // four bytes can hold values up to 0x1FFFFF.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which NumericReference ensures. U+20AC
// takes the three-byte branch: 0x20AC >> 12 is 2 and gives E2, the middle six bits are 2 and give
// 82, the low six are 0x2C and give AC.
void AppendUtf8(uint32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A numeric character reference body ("#65", "#x41"); 0 when it names no character we keep.
uint32_t NumericReference(std::string_view body)
{
    // The body must begin with "#". A bare "#" or "#x" leaves no digits and ends as 0.
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t cp = 0;
    for (char c : digits) {
        int v = hex ? HexValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
        if (v < 0) return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        // Checked after each digit so that cp cannot wrap: it is at most 0x10FFFF before the next
        // step, and 16 times that plus 15 still fits in 32 bits. A long run of digits therefore
        // cannot come round to a valid character.
        if (cp > 0x10FFFF) return 0;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return cp;
}

// Decodes the XML entities of an attribute value. Playlists in the wild carry bare "&" in
// URLs, so an "&" that starts no known entity stays as it is. Nothing when a numeric
// reference names no character (NUL, a surrogate, past U+10FFFF).
std::optional<std::string> DecodeEntities(std::string_view raw)
{
    // Longest entity body we know: "#x10FFFF" or "#1114111"; a bounded look-ahead keeps a
    // value full of "&" linear.
    constexpr size_t kMaxBody = 10;
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        // The window holds ten characters of body plus the semicolon. The search starts after the
        // "&", so semi is also the length of the body.
        size_t semi = raw.substr(i + 1, kMaxBody + 1).find(';');
        if (semi == std::string_view::npos) {
            out += '&';
            continue;
        }
        std::string_view body = raw.substr(i + 1, semi);
        if (body == "amp") {
            out += '&';
        } else if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "quot") {
            out += '"';
        } else if (body == "apos") {
            out += '\'';
        } else if (!body.empty() && body[0] == '#') {
            uint32_t cp = NumericReference(body);
            // Gives up the whole value, not just this reference; ReadStartTag then leaves the href
            // out while the playlist itself stays valid.
            if (cp == 0) return std::nullopt;
            AppendUtf8(cp, out);
        } else {
            out += '&';
            continue;
        }
        // Stops on the semicolon, and the loop's ++i steps over it. For "&amp;" at index 0, semi
        // is 3, i becomes 4 and the next character read is at 5.
        i += semi + 1;
    }
    return out;
}

// One pass over the document, with the stack of open elements; never recursive, so depth
// costs memory bounded by the text and nothing else.
class AsxReader {
public:
    explicit AsxReader(std::string_view text) : m_text(text) {}

    // Alternates between the text up to the next "<" and the markup that starts there, until the
    // root closes. On false, hrefs may already hold entries found before the error, so the caller
    // has to pass a list it can throw away.
    bool Read(std::vector<std::string>& hrefs)
    {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
        for (;;) {
            size_t lt = m_text.find('<', m_pos);
            std::string_view between = m_text.substr(m_pos, lt == std::string_view::npos ? lt : lt - m_pos);
            // Text belongs inside the root; outside it only blanks may stand.
            if (m_open.empty() && !OnlyBlanks(between)) return false;
            if (lt == std::string_view::npos) return false;  // root never closed
            m_pos = lt;
            bool rootClosed = false;
            if (!ReadMarkup(hrefs, rootClosed)) return false;
            if (rootClosed) return true;  // whatever follows the root is not ours
        }
    }

private:
    static bool OnlyBlanks(std::string_view s)
    {
        for (char c : s)
            if (!IsSpace(c)) return false;
        return true;
    }

    bool StartsWith(std::string_view prefix) const { return m_text.substr(m_pos, prefix.size()) == prefix; }

    // Moves past the first `terminator` after `from`; false when there is none.
    bool SkipPast(size_t from, std::string_view terminator)
    {
        // The position moves only when the terminator is found.
        size_t end = m_text.find(terminator, from);
        if (end == std::string_view::npos) return false;
        m_pos = end + terminator.size();
        return true;
    }

    std::string_view ReadName()
    {
        // An empty result means no name starts here, and the position has not moved; callers treat
        // that as malformed.
        size_t start = m_pos;
        if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos])) return {};
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    }

    // At a "<": one comment, declaration, processing instruction, end tag or start tag.
    bool ReadMarkup(std::vector<std::string>& hrefs, bool& rootClosed)
    {
        // The order of these tests matters: comments and CDATA also start with "<!" and must be
        // taken before the declaration test. The search begins behind the four characters of the
        // opener, so the dashes of "<!-->" do not count as its end.
        if (StartsWith("<!--")) return SkipPast(m_pos + 4, "-->");
        if (StartsWith("<![CDATA[")) return !m_open.empty() && SkipPast(m_pos + 9, "]]>");
        if (StartsWith("<?")) return SkipPast(m_pos + 2, "?>");
        if (StartsWith("<!")) return m_open.empty() && SkipPast(m_pos + 2, ">");
        if (StartsWith("</")) return ReadEndTag(rootClosed);
        return ReadStartTag(hrefs, rootClosed);
    }

    // These names are never pushed on m_open. ReadStartTag and ReadEndTag must both ask here, or
    // an unclosed Ref would make the next end tag look misplaced.
    static bool IsEmptyElement(const std::string& lowerName) { return lowerName == "ref" || lowerName == "entryref"; }

    bool ReadEndTag(bool& rootClosed)
    {
        m_pos += 2;
        std::string name = LowerAscii(ReadName());
        if (name.empty()) return false;
        SkipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '>') return false;
        ++m_pos;
        // "<Ref ...></Ref>" closes an element that never opened.
        if (IsEmptyElement(name)) return !m_open.empty();
        // Only the innermost open element may close, so "<asx><entry></asx>" is malformed.
        if (m_open.empty() || m_open.back() != name) return false;
        m_open.pop_back();
        rootClosed = m_open.empty();
        return true;
    }

    bool ReadStartTag(std::vector<std::string>& hrefs, bool& rootClosed)
    {
        ++m_pos;
        std::string name = LowerAscii(ReadName());
        if (name.empty()) return false;
        // The stack is empty here only for the first element, because Read stops as soon as the
        // root closes.
        if (m_open.empty() && name != "asx") return false;
        std::optional<std::string_view> href;
        bool selfClosing = false;
        for (;;) {
            SkipBlanks();
            if (m_pos >= m_text.size()) return false;
            char c = m_text[m_pos];
            if (c == '>') {
                ++m_pos;
                break;
            }
            if (c == '/') {
                if (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != '>') return false;
                m_pos += 2;
                selfClosing = true;
                break;
            }
            std::string_view attribute = ReadName();
            if (attribute.empty()) return false;
            SkipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '=') return false;
            ++m_pos;
            SkipBlanks();
            if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return false;
            char quote = m_text[m_pos];
            // Searches for the same quote that opened the value, so the other kind may stand
            // inside it.
            size_t end = m_text.find(quote, m_pos + 1);
            if (end == std::string_view::npos) return false;
            std::string_view value = m_text.substr(m_pos + 1, end - m_pos - 1);
            if (value.find('<') != std::string_view::npos) return false;
            m_pos = end + 1;
            // The first href wins; a repeated one is parsed but ignored.
            if (!href && EqualsNoCase(attribute, "href")) href = value;
        }
        // A Ref is not on the stack itself, so back() is its parent. One placed under any other
        // element is parsed and dropped.
        if (name == "ref" && !m_open.empty() && (m_open.back() == "asx" || m_open.back() == "entry") && href) {
            if (auto decoded = DecodeEntities(*href)) hrefs.push_back(std::move(*decoded));
        }
        if (selfClosing && m_open.empty()) {
            rootClosed = true;  // "<ASX/>"
            return true;
        }
        // Moves name away, so this has to stay behind the tests that read it.
        if (!selfClosing && !IsEmptyElement(name)) m_open.push_back(std::move(name));
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::vector<std::string> m_open;  // lower-case names of the open elements, root first
};

// "scheme:" at the start (RFC 3986: a letter, then letters, digits, "+", "-", ".").
std::optional<std::string_view> Scheme(std::string_view href)
{
    if (href.empty() || !IsAsciiAlpha(href[0])) return std::nullopt;
    for (size_t i = 1; i < href.size(); ++i) {
        char c = href[i];
        // The view leaves out the colon, so the caller skips size() + 1 characters. "C:\a.mpg"
        // yields "C", and ResolveAsxHref then refuses it like any other scheme but "file".
        if (c == ':') return href.substr(0, i);
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> PercentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must be there: "%4" at the end fails, while "%41" becomes 4 * 16 + 1 = 65,
        // "A". A "+" stays a plus.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = HexValue(s[i + 1]);
        int lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The local path of a file URL, given what follows "file:".
std::optional<std::string> FileUrlPath(std::string_view rest)
{
    std::string_view path;
    if (rest.substr(0, 2) == "//") {
        // For "//localhost/a%20b.mpg" the slash is at 11, the host is the nine characters from 2,
        // and the path "/a%20b.mpg" decodes to "/a b.mpg".
        size_t slash = rest.find('/', 2);
        std::string_view host = rest.substr(2, slash == std::string_view::npos ? slash : slash - 2);
        // Another host is a network share: never opened.
        if (!host.empty() && !EqualsNoCase(host, "localhost")) return std::nullopt;
        if (slash == std::string_view::npos) return std::nullopt;
        path = rest.substr(slash);
    } else if (rest.substr(0, 1) == "/") {
        path = rest;
    } else {
        return std::nullopt;
    }
    // Query and fragment are cut before decoding, so that an encoded "%3F" or "%23" remains part
    // of the file name.
    path = path.substr(0, path.find_first_of("?#"));
    auto decoded = PercentDecode(path);
    if (!decoded || decoded->empty() || (*decoded)[0] != '/') return std::nullopt;
    // "file:////host/share" is a network path too.
    if (decoded->size() > 1 && (*decoded)[1] == '/') return std::nullopt;
    // Looked at after decoding because "%00" only now turns into a NUL, which would cut the path
    // short once it is passed on as a C string.
    if (decoded->find('\0') != std::string::npos || !IsValidUtf8(*decoded)) return std::nullopt;
    return decoded;
}

}  // namespace

HRESULT ParseAsxRefs(std::string_view text, std::vector<std::string>* hrefs)
{
    if (!hrefs) return E_POINTER;
    if (text.empty() || text.size() > kMaxAsxPlaylistBytes) return PLAYLIST_E_MALFORMED;
    if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) return PLAYLIST_E_MALFORMED;
    // Collected apart from *hrefs, so that a playlist which breaks off halfway adds nothing to the
    // caller's list.
    std::vector<std::string> found;
    if (!AsxReader(text).Read(found)) return PLAYLIST_E_MALFORMED;
    hrefs->insert(hrefs->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return S_OK;
}

std::optional<std::string> ResolveAsxHref(std::string_view href, std::string_view playlistPath)
{
    while (!href.empty() && IsSpace(href.front())) href.remove_prefix(1);
    while (!href.empty() && IsSpace(href.back())) href.remove_suffix(1);
    // The code below reads path[0], so an href of nothing but blanks has to leave here.
    if (href.empty()) return std::nullopt;
    if (auto scheme = Scheme(href)) {
        if (!EqualsNoCase(*scheme, "file")) return std::nullopt;
        return FileUrlPath(href.substr(scheme->size() + 1));
    }
    std::string path(href);
    // A path that starts with "/" keeps its backslashes, which are legal in file names here.
    // Otherwise they become slashes before the network test, so "\\host\share" is caught as
    // "//host/share".
    if (path[0] != '/') {
        for (char& c : path)
            if (c == '\\') c = '/';
    }
    // "//host/..." (and "\\host\share") names a machine on the network.
    if (path.size() > 1 && path[0] == '/' && path[1] == '/') return std::nullopt;
    if (path[0] == '/') return path;
    size_t slash = playlistPath.rfind('/');
    // Keeps the trailing slash: "clips\a.mpg" in "/media/list.asx" gives "/media/" +
    // "clips/a.mpg". With no slash in playlistPath the directory is empty and the result is
    // relative to the working directory.
    std::string directory(slash == std::string_view::npos ? std::string_view() : playlistPath.substr(0, slash + 1));
    return directory + path;
}

bool IsLocalMediaFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

HRESULT ResolveAsxPlaylist(std::string_view text, std::string_view playlistPath, std::string* entry,
                           const std::function<bool(const std::string&)>& isLocalFile)
{
    if (!entry) return E_POINTER;
    std::vector<std::string> hrefs;
    HRESULT hr = ParseAsxRefs(text, &hrefs);
    if (FAILED(hr)) return hr;
    // Stops at the first hit, so later hrefs are neither resolved nor checked. *entry is written
    // only then and keeps its old value on failure.
    for (const std::string& href : hrefs) {
        auto path = ResolveAsxHref(href, playlistPath);
        if (path && isLocalFile(*path)) {
            *entry = std::move(*path);
            return S_OK;
        }
    }
    return PLAYLIST_E_NO_LOCAL_ENTRY;
}
