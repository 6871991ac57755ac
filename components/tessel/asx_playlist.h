// ASX playlists as values: the references a playlist lists, where each one points on this
// machine, and the first that names an existing local file. Pure functions over the text
// (the existence check is a parameter), so any thread may call them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/types.h"
#include "media/graph/playlist.h"

// Larger texts are not taken for playlists (a playlist is a few lines; this bounds the work).
inline constexpr size_t kMaxAsxPlaylistBytes = size_t(1) << 20;

// Parses an ASX document: <ASX ...> with Ref elements directly under it or inside an Entry
// (at any depth). Tag and attribute names in any letter case; quoted attribute values with
// XML entities decoded; comments, processing instructions and declarations skipped; Ref and
// EntryRef are empty elements whether or not they close themselves. EntryRef (a nested
// playlist) is not followed. Appends each Ref's decoded href, in document order, to *hrefs.
// A Ref without an href, or whose href holds a character reference to no character, is skipped.
// S_OK for a well-formed playlist (even one without any Ref); PLAYLIST_E_MALFORMED for anything
// else (also NUL bytes, invalid UTF-8 or more than kMaxAsxPlaylistBytes), *hrefs then unchanged.
HRESULT ParseAsxRefs(std::string_view text, std::vector<std::string>* hrefs);

// Where an href points on this machine, or nothing for a reference that is not local: an
// absolute path as is; a file URL with an empty or "localhost" host, percent-decoded; any
// other scheme (http:, mms:, a drive letter, ...) or a network path ("//host/...") is never
// local. A relative path, with "\" read as "/", is taken from the playlist's directory.
std::optional<std::string> ResolveAsxHref(std::string_view href, std::string_view playlistPath);

// An existing regular file (after symbolic links); directories and devices are not.
bool IsLocalMediaFile(const std::string& path);

// The first Ref of the playlist text that resolves to a file isLocalFile accepts, in *entry.
// PLAYLIST_E_MALFORMED as ParseAsxRefs; PLAYLIST_E_NO_LOCAL_ENTRY when no Ref qualifies.
HRESULT ResolveAsxPlaylist(std::string_view text, std::string_view playlistPath, std::string* entry,
                           const std::function<bool(const std::string&)>& isLocalFile = IsLocalMediaFile);
