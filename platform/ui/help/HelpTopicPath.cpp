/*
 * Turns the text naming a help topic into a clean path inside an archive. The splitter cuts off
 * archive and anchor, then hands the rest to the resolver, which joins it to a base directory and
 * rebuilds it segment by segment.
 */
#include "ui/help/HelpTopicPath.h"

#include <vector>

HelpLocation SplitHelpLocation(std::string_view file)
{
    HelpLocation location;
    size_t separator = file.find("::");
    if (separator == std::string_view::npos) {
        location.archive = std::string(file);
        return location;
    }
    location.archive = std::string(file.substr(0, separator));
    std::string_view topic = file.substr(separator + 2);
    // The anchor is cut off before resolving, so a slash or ".." inside it never acts as a path
    // segment.
    if (size_t hash = topic.find('#'); hash != std::string_view::npos) {
        location.fragment = std::string(topic.substr(hash + 1));
        topic = topic.substr(0, hash);
    }
    // Resolving an empty topic would give "/", so it stays empty and the caller can tell that none
    // was given.
    if (!topic.empty()) location.topic = ResolveArchivePath("/", topic);
    return location;
}

std::string ResolveArchivePath(std::string_view base, std::string_view link)
{
    std::string joined;
    std::string normalizedLink(link);
    for (char& c : normalizedLink)
        if (c == '\\') c = '/';
    if (!normalizedLink.empty() && normalizedLink.front() == '/') {
        joined = normalizedLink;
    } else {
        std::string directory(base);
        for (char& c : directory)
            if (c == '\\') c = '/';
        size_t slash = directory.rfind('/');
        // Keeps the slash: base "/sub/page.htm" gives "/sub/", and link "../a.htm" then joins to
        // "/sub/../a.htm", which ends as "/a.htm".
        directory = slash == std::string::npos ? "/" : directory.substr(0, slash + 1);
        joined = directory + normalizedLink;
    }

    // The segments are views into joined, which must stay unchanged until the result is built.
    std::vector<std::string_view> segments;
    std::string_view all(joined);
    bool directoryResult = false;
    for (size_t start = 0;;) {
        size_t slash = all.find('/', start);
        bool last = slash == std::string_view::npos;
        std::string_view segment = all.substr(start, last ? std::string_view::npos : slash - start);
        if (segment == "..") {
            // With nothing left to remove, ".." is dropped, which keeps the path below the root.
            if (!segments.empty()) segments.pop_back();
            directoryResult = true;
        } else if (segment == "." || segment.empty()) {
            directoryResult = true;
        } else {
            segments.push_back(segment);
            directoryResult = false;
        }
        if (last) break;
        start = slash + 1;
    }

    std::string result;
    for (std::string_view segment : segments) {
        result += '/';
        result += segment;
    }
    // The last segment decides: "/a/b/.." gives "/a/", while "/a/./b" gives "/a/b".
    if (result.empty() || directoryResult) result += '/';
    return result;
}
