// Just enough JSON for what the outside readers print (ffprobe, mediainfo, morvane-batch's
// event lines): objects, arrays, strings, numbers kept as their text, true/false/null. A value
// that is missing reads as null, so a chain of lookups never throws.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testkit {

struct Json {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    std::string text;  // of a string or a number; "true"/"false" for a bool
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const;
    bool Has(const std::string& key) const { return members.count(key) != 0; }
    // NaN when the value is missing or empty, so that a check on it fails rather than passing on 0.
    double Number() const;
    long long Integer() const;  // 0 when missing

    // Malformed text parses as far as it goes.
    static Json Parse(const std::string& text);
};

}  // namespace testkit
