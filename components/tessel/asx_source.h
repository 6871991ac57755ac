// The ASX source: opens an ASX playlist and stands for the first local clip it lists.
// The media layer finds it through HKCR\Media Type\Extensions\.asx, loads the playlist
// through IFileSourceFilter and opens the clip IPlaylistSource::GetEntry names.
//
// Ownership: created only as ComObject<CAsxSource> (by Tessel's class factory); holds the
// module lock while it lives. Threads: registered "Both"; any thread may call, the state is
// guarded by m_lock.
#pragma once

#include <mutex>
#include <string>

#include "com/unknown.h"
#include "media/graph/playlist.h"

class CAsxSource : public ComObjectRoot, public IFileSourceFilter, public IPlaylistSource {
public:
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // IFileSourceFilter. Load: HRESULT_FROM_WIN32(2) for a missing playlist (3 when a folder
    // on its path is missing), E_ACCESSDENIED when it cannot be read or is no regular file,
    // PLAYLIST_E_MALFORMED / PLAYLIST_E_NO_LOCAL_ENTRY as ResolveAsxPlaylist. A failed Load
    // leaves what an earlier one loaded.
    HRESULT Load(LPCOLESTR fileName, const void* mediaType) override;
    HRESULT GetCurFile(BSTR* fileName, void* mediaType) override;

    // IPlaylistSource
    HRESULT GetEntry(BSTR* path) override;

protected:
    CAsxSource() = default;
    ~CAsxSource() = default;

private:
    std::mutex m_lock;
    bool m_bLoaded = false;
    std::u16string m_strPlaylist;  // as given to Load
    std::string m_strEntry;        // resolved clip, UTF-8
};
