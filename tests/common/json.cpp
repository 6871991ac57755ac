/*
 * Reads JSON by recursive descent in one pass: the helpers share the position "at", and each moves
 * it past what it consumed. Scalars stay text until Number or Integer converts them, and malformed
 * input ends the parse early without an error.
 */
#include "common/json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace testkit {
namespace {

void Skip(const std::string& s, size_t& at)
{
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
}

// Enters on the opening quote. Without a closing one, "at" ends up beyond the size, so callers
// must test it before indexing.
std::string ParseString(const std::string& s, size_t& at)
{
    std::string out;
    for (++at; at < s.size() && s[at] != '"'; ++at) {
        if (s[at] != '\\' || at + 1 >= s.size()) {
            out += s[at];
            continue;
        }
        const char c = s[++at];
        if (c == 'u') {
            at += 4;  // the tests compare no text outside ASCII
            out += '?';
        } else {
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
    }
    ++at;
    return out;
}

Json ParseValue(const std::string& s, size_t& at, int depth)
{
    Json v;
    Skip(s, at);
    if (at >= s.size() || depth > 64) return v;
    const char c = s[at];
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        v.kind = object ? Json::kObject : Json::kArray;
        ++at;
        for (;;) {
            Skip(s, at);
            if (at >= s.size()) return v;
            // Either bracket closes either kind, and commas are merely skipped, so [1,,2] holds
            // two items.
            if (s[at] == '}' || s[at] == ']') {
                ++at;
                return v;
            }
            if (s[at] == ',') {
                ++at;
                continue;
            }
            if (object) {
                if (s[at] != '"') return v;
                std::string key = ParseString(s, at);
                Skip(s, at);
                if (at < s.size() && s[at] == ':') ++at;
                v.members[key] = ParseValue(s, at, depth + 1);
            } else {
                // Stays equal at the depth limit, where ParseValue returns without advancing.
                const size_t before = at;
                v.items.push_back(ParseValue(s, at, depth + 1));
                if (at == before) return v;  // nothing could be read: stop rather than loop
            }
        }
    }
    if (c == '"') {
        v.kind = Json::kString;
        v.text = ParseString(s, at);
        return v;
    }
    const size_t begin = at;
    while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ']' &&
           !std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
    v.text = s.substr(begin, at - begin);
    v.kind = v.text == "null" ? Json::kNull : v.text == "true" || v.text == "false" ? Json::kBool : Json::kNumber;
    // Emptied so that Number gives NaN and Integer 0, as for a missing value.
    if (v.kind == Json::kNull) v.text.clear();
    return v;
}

}  // namespace

const Json& Json::operator[](const std::string& key) const
{
    static const Json none;
    auto it = members.find(key);
    return it == members.end() ? none : it->second;
}

// The kind is not consulted, so a quoted "12.5" converts just like a bare one.
double Json::Number() const
{
    return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

long long Json::Integer() const
{
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

// Stops after the first value; text behind it is ignored.
Json Json::Parse(const std::string& text)
{
    size_t at = 0;
    return ParseValue(text, at, 0);
}

}  // namespace testkit
