/*
 * Parses the words of the command line into options, a class and a list of steps. ParseCommandLine
 * drives the rest: it rejoins operands that the shell split, cuts a put at its assignment sign,
 * and hands the pieces to ParseValueToken and ParseMemberReference, which share one token reader.
 * Values stay text here, with a flag telling whether they were quoted. The parsers fill locals and
 * store the result on success, and errors inside a step carry the step's text. IsOpen,
 * FindAssignment and ParseQuotedString must agree on the escape rules, or they would disagree on
 * where a string ends.
 */
#include "AutomateSyntax.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace automate {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view text, size_t* pos)
{
    while (*pos < text.size() && IsBlank(text[*pos])) ++*pos;
}

// Member and event names as automation writes them.
bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !(IsLetter(text[0]) || text[0] == '_')) return false;
    for (char c : text)
        if (!(IsLetter(c) || IsDigit(c) || c == '_')) return false;
    return true;
}

// A ProgID names a registry key: letters, digits and dots (plus '_' and '-' seen in practice),
// never a backslash, which would walk into another key.
bool IsProgId(std::string_view text)
{
    if (text.empty() || !IsLetter(text[0])) return false;
    for (char c : text)
        if (!(IsLetter(c) || IsDigit(c) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

// The characters excluded here end a bare word. Others such as '=', '-' and '.' belong to it, so
// -1.5 is one token.
bool IsBareChar(char c)
{
    return !IsBlank(c) && c != ',' && c != '(' && c != ')' && c != '"';
}

// Reads one token at *pos: a quoted string or a run of bare characters.
bool ReadToken(std::string_view text, size_t* pos, ValueToken* out, std::string* error)
{
    if (*pos < text.size() && text[*pos] == '"') {
        out->quoted = true;
        return ParseQuotedString(text, pos, &out->text, error);
    }
    size_t start = *pos;
    while (*pos < text.size() && IsBareChar(text[*pos])) ++*pos;
    // An empty run means that a separator or the end of the text stands where a value should be,
    // as in F(1,) or X= with nothing after it.
    if (*pos == start) {
        *error = "a value is missing";
        return false;
    }
    out->quoted = false;
    out->text = std::string(text.substr(start, *pos - start));
    return true;
}

// Where a member reference still lacks its closing parenthesis or a string its closing quote:
// the shell split the operand at a blank, and the next word continues it.
bool IsOpen(std::string_view text)
{
    // For the words Open("my and file") the first is open inside its string, and adding the second
    // closes both string and parenthesis. A surplus ')' makes depth negative, which counts as
    // closed and is left for the later parse to reject.
    bool inQuote = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuote) {
            // An escaped quote must not end the string, so the character after the backslash is
            // skipped along with it.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                ++i;
            else if (c == '"')
                inQuote = false;
        } else if (c == '"') {
            inQuote = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return inQuote || depth > 0;
}

// The first '=' outside strings and parentheses, or npos.
size_t FindAssignment(std::string_view text)
{
    // In NAME("a=b")=3 the sign at index 7 lies inside the string and the parentheses, so the
    // result is 11, the one before the 3.
    bool inQuote = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuote) {
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                ++i;
            else if (c == '"')
                inQuote = false;
        } else if (c == '"') {
            inQuote = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '=' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Lets a wait tell an optional number of seconds from the start of the next step. The comparison
// is case-sensitive.
bool IsStepKeyword(std::string_view word)
{
    return word == "put" || word == "get" || word == "call" || word == "wait" || word == "save";
}

}  // namespace

// *pos and *out change only on success.
bool ParseQuotedString(std::string_view text, size_t* pos, std::string* out, std::string* error)
{
    size_t i = *pos;
    if (i >= text.size() || text[i] != '"') {
        *error = "a string must start with a double quote";
        return false;
    }
    ++i;
    std::string result;
    while (i < text.size()) {
        char c = text[i];
        // A backslash before the closing quote escapes it, so a path ending in a backslash needs
        // that one doubled: "C:\out\" lacks its closing quote, while "C:\out\\" reads as C:\out\.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            result += text[i + 1];
            i += 2;
        } else if (c == '"') {
            *out = std::move(result);
            *pos = i + 1;
            return true;
        } else {
            result += c;  // a backslash before any other character is itself
            ++i;
        }
    }
    *error = "a string lacks its closing double quote";
    return false;
}

// The inverse of ParseQuotedString: a\b becomes "a\\b", which reads back as a\b. Other characters,
// line breaks included, pass through unchanged.
std::string QuoteString(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool ParseValueToken(std::string_view text, ValueToken* out, std::string* error)
{
    size_t pos = 0;
    SkipBlanks(text, &pos);
    ValueToken token;
    if (!ReadToken(text, &pos, &token, error)) return false;
    SkipBlanks(text, &pos);
    // Only one token is allowed, so 1 2 fails with "2" reported as the unexpected text.
    if (pos != text.size()) {
        *error = "unexpected text after the value: " + std::string(text.substr(pos));
        return false;
    }
    *out = std::move(token);
    return true;
}

bool ParseMemberReference(std::string_view text, std::string* name, std::vector<ValueToken>* args, std::string* error)
{
    // Without a parenthesis open is npos and head is the whole text. Blanks are not trimmed from
    // head, so "NAME (1)" is refused as a member name.
    size_t open = text.find('(');
    std::string_view head = text.substr(0, open);
    if (!IsIdentifier(head)) {
        *error = head.empty() ? "a member name is missing" : "not a member name: " + std::string(head);
        return false;
    }
    std::vector<ValueToken> values;
    if (open != std::string_view::npos) {
        size_t pos = open + 1;
        SkipBlanks(text, &pos);
        // The empty list needs its own branch, because ReadToken would report a missing value at
        // the closing parenthesis.
        if (pos < text.size() && text[pos] == ')') {
            ++pos;
        } else {
            for (;;) {
                // Catches text that ends after '(' or after a comma, so that the message names the
                // parenthesis and not a missing value.
                if (pos >= text.size()) {
                    *error = "the argument list lacks its closing parenthesis";
                    return false;
                }
                ValueToken token;
                if (!ReadToken(text, &pos, &token, error)) return false;
                values.push_back(std::move(token));
                SkipBlanks(text, &pos);
                // After a comma the loop must read another value, which is why a trailing comma is
                // an error.
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    SkipBlanks(text, &pos);
                    continue;
                }
                if (pos < text.size() && text[pos] == ')') {
                    ++pos;
                    break;
                }
                *error = "the argument list lacks its closing parenthesis";
                return false;
            }
        }
        if (pos != text.size()) {
            *error = "unexpected text after the argument list: " + std::string(text.substr(pos));
            return false;
        }
    }
    *name = std::string(head);
    *args = std::move(values);
    return true;
}

bool ParseSeconds(std::string_view text, double* seconds)
{
    double value = 0;
    // from_chars ignores the locale and takes neither leading blanks nor a plus sign. Comparing
    // end with the end of the text refuses input such as 5s.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // The pump counts milliseconds in 32 bits.
    constexpr double kMaxSeconds = std::numeric_limits<uint32_t>::max() / 1000.0;
    // from_chars also accepts inf and nan, so the finite test is needed. The largest wait is
    // 4294967.295 seconds.
    if (!std::isfinite(value) || value < 0 || value > kMaxSeconds) return false;
    *seconds = value;
    return true;
}

bool ParseCommandLine(const std::vector<std::string>& argv, CommandLine* out, std::string* error)
{
    CommandLine cl;
    size_t i = 0;
    // Options end at the first word without a leading '-'. The empty test comes first so that an
    // empty word is not indexed; such a word then fails as a class.
    while (i < argv.size() && !argv[i].empty() && argv[i][0] == '-') {
        const std::string& option = argv[i++];
        // Help replaces whatever was collected so far, so files from an earlier --register are
        // dropped.
        if (option == "--help" || option == "-h") {
            *out = CommandLine{};
            out->help = true;
            return true;
        }
        if (option == "--register") {
            if (i == argv.size()) {
                *error = "--register needs a file";
                return false;
            }
            // The next word is taken as the file whatever it looks like, even with a leading '-'.
            cl.registerFiles.push_back(argv[i++]);
            continue;
        }
        *error = "unknown option " + option;
        return false;
    }
    if (i == argv.size()) {
        *error = "the class (a ProgID or {CLSID}) is missing";
        return false;
    }
    cl.classText = argv[i++];
    if (cl.classText[0] == '{') {
        // 38 characters are 32 hex digits, 4 hyphens and 2 braces.
        if (cl.classText.size() != 38 || !GuidFromString(cl.classText, &cl.clsid)) {
            *error = "not a class id: " + cl.classText;
            return false;
        }
        cl.classIsClsid = true;
    } else if (!IsProgId(cl.classText)) {
        *error = "not a ProgID: " + cl.classText;
        return false;
    }

    // Each round consumes one whole step, so argv[i] is at a step keyword whenever the loop starts
    // again.
    while (i < argv.size()) {
        Step step;
        const std::string& keyword = argv[i++];
        if (keyword == "save") {
            step.kind = StepKind::Save;
            step.text = keyword;
            cl.steps.push_back(std::move(step));
            continue;
        }
        if (keyword == "wait") {
            step.kind = StepKind::Wait;
            if (i == argv.size()) {
                *error = "wait needs an event name";
                return false;
            }
            step.name = argv[i++];
            step.text = keyword + " " + step.name;
            if (!IsIdentifier(step.name)) {
                *error = "not an event name: " + step.name + " (in: " + step.text + ")";
                return false;
            }
            // In "wait Done get X" the word get starts the next step and the default time-out
            // stays; in "wait Done 5" the 5 is consumed. Any other word is read as seconds, so a
            // misspelt keyword here is reported as a bad number.
            if (i < argv.size() && !IsStepKeyword(argv[i])) {
                step.text += " " + argv[i];
                if (!ParseSeconds(argv[i], &step.waitSeconds)) {
                    *error = "not a number of seconds: " + argv[i] + " (in: " + step.text + ")";
                    return false;
                }
                ++i;
            }
            cl.steps.push_back(std::move(step));
            continue;
        }
        if (keyword != "put" && keyword != "get" && keyword != "call") {
            *error = "unknown step: " + keyword;
            return false;
        }
        step.kind = keyword == "put" ? StepKind::Put : keyword == "get" ? StepKind::Get : StepKind::Call;
        if (i == argv.size()) {
            *error = keyword + (step.kind == StepKind::Put ? " needs NAME=VALUE" : " needs a member name");
            return false;
        }
        // Words are rejoined with one blank, so a run of blanks that the shell split inside a
        // string shrinks to one unless the whole operand is quoted for the shell. An operand that
        // is never closed swallows the steps after it, and they show up in the error text.
        std::string operand = argv[i++];
        while (IsOpen(operand) && i < argv.size()) operand += " " + argv[i++];
        step.text = keyword + " " + operand;

        // A view into operand, which must not be modified from here on.
        std::string_view reference = operand;
        if (step.kind == StepKind::Put) {
            // For Item(1)=5 eq is 7, which leaves Item(1) as the reference and 5 as the value. The
            // value is parsed first, so its error is the one reported when both halves are wrong.
            size_t eq = FindAssignment(operand);
            if (eq == std::string::npos) {
                *error = "put needs NAME=VALUE (in: " + step.text + ")";
                return false;
            }
            reference = std::string_view(operand).substr(0, eq);
            std::string why;
            if (!ParseValueToken(std::string_view(operand).substr(eq + 1), &step.value, &why)) {
                *error = why + " (in: " + step.text + ")";
                return false;
            }
        }
        std::string why;
        if (!ParseMemberReference(reference, &step.name, &step.args, &why)) {
            *error = why + " (in: " + step.text + ")";
            return false;
        }
        cl.steps.push_back(std::move(step));
    }
    if (cl.steps.empty()) {
        *error = "no steps given";
        return false;
    }
    *out = std::move(cl);
    return true;
}

// The text is written by hand: the 30 s repeats the default of Step::waitSeconds, and the
// keywords, options and escapes repeat what the parsers accept, so change them together.
std::string UsageText()
{
    return "usage: automate [--register FILE]... (PROGID | {CLSID}) STEP...\n"
           "\n"
           "Creates the class, connects to its events and runs the steps in order:\n"
           "  put NAME=VALUE      set a property (NAME(ARGS)=VALUE for one with arguments)\n"
           "  get NAME[(ARGS)]    print NAME = VALUE\n"
           "  call NAME[(ARGS)]   call a method; prints NAME = RESULT when it has one, then\n"
           "                      out[i] = VALUE for each out or in/out parameter i (0-based);\n"
           "                      ARGS leave the out-parameters out\n"
           "  wait EVENT [SECONDS]  pump messages until EVENT arrives (default 30 s); an event\n"
           "                      that arrived earlier and was not waited for counts\n"
           "  save                print the persisted stream in hex\n"
           "Every event is printed as it arrives: event NAME(ARG, ...).\n"
           "\n"
           "Values: integers, reals, true/false (or -1/0), null for objects, strings in double\n"
           "quotes where \\\" and \\\\ are the only escapes (\"a\\b\" is a, backslash, b).\n"
           "\n"
           "Options:\n"
           "  --register FILE     load FILE and call its DllRegisterServer first (repeatable)\n"
           "  --help              print this text\n"
           "\n"
           "The registry is $MORVANE_REGISTRY, else the user's.\n"
           "Exit status: 0 every step succeeded, 1 a call failed or a wait timed out,\n"
           "2 usage error.\n";
}

}  // namespace automate
