// The ASX playlist parser and the resolution of its references. Input: the playlist's text.
// Checks: a reference resolves only to an absolute local path that names no other machine,
// and never when it carries a scheme other than file:.
#include <cstdint>

#include "asx_playlist.h"
#include "fuzz_common.h"

namespace {

bool HasNetworkScheme(std::string_view href)
{
    while (!href.empty() &&
           (href.front() == ' ' || href.front() == '\t' || href.front() == '\r' || href.front() == '\n'))
        href.remove_prefix(1);
    size_t colon = href.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
    if (!((href[0] >= 'a' && href[0] <= 'z') || (href[0] >= 'A' && href[0] <= 'Z'))) return false;
    std::string scheme;
    for (char c : href.substr(0, colon)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.'))
            return false;
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme != "file";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> hrefs;
    if (FAILED(ParseAsxRefs(text, &hrefs))) FUZZ_CHECK(hrefs.empty());
    for (const std::string& href : hrefs) {
        auto path = ResolveAsxHref(href, "/media/lists/list.asx");
        if (!path) continue;
        FUZZ_CHECK(!path->empty() && (*path)[0] == '/');
        FUZZ_CHECK(path->size() < 2 || (*path)[1] != '/');
        FUZZ_CHECK(!HasNetworkScheme(href));
    }
    std::string entry;
    ResolveAsxPlaylist(text, "/media/lists/list.asx", &entry, [](const std::string& p) { return p.size() % 3 == 0; });
    return 0;
}
