// Pure rules for naming help topics: splitting "archive::topic" and resolving a link to a
// path inside the archive. No file is touched. Any thread.
#pragma once

#include <string>
#include <string_view>

struct HelpLocation {
    std::string archive;   // file system path of the .chm
    std::string topic;     // archive path of the topic ("/Overview.htm"); empty: none given
    std::string fragment;  // anchor after '#', without it; empty: none
};

// "path.chm::/topic", "path.chm::./topic" or "path.chm" alone; the first "::" separates the
// archive from the topic. The topic is resolved against the archive root with
// ResolveArchivePath, so it always names a path inside the archive.
HelpLocation SplitHelpLocation(std::string_view file);

// Resolves `link` against the directory of the archive path `base` (a topic such as
// "/sub/page.htm"; "/" for the root). An absolute link ("/x.htm") starts at the archive root.
// "." and ".." segments are removed and ".." never climbs above the root, so the result is
// always an archive path starting with "/". Backslashes count as "/", as in links written
// for Windows. A trailing "/" (a directory) is kept.
std::string ResolveArchivePath(std::string_view base, std::string_view link);
