// Playlist sources: the file-source interface the graph uses to hand a source filter its
// file, our interface for reading back the clip a playlist resolved to, the class of
// Tessel's ASX source and the registry place that maps a file extension to its source.
//
// Ownership: BSTRs are values; what a method writes to an out-parameter belongs to the caller.
// Threads: the ASX source is registered "Both"; its methods may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "com/bstr.h"
#include "com/unknown.h"

// A source filter that opens a named file.
struct IFileSourceFilter : IUnknown {
    static constexpr GUID iid = MakeGuid("{56A868A6-0AD4-11CE-B03A-0020AF0BA770}");
    // Opens fileName (UTF-16 path). mediaType may be null; the ASX source ignores it.
    virtual HRESULT Load(LPCOLESTR fileName, const void* mediaType) = 0;
    // The file given to the last successful Load; a null string and S_OK before any.
    // mediaType may be null and is never written by the ASX source.
    virtual HRESULT GetCurFile(BSTR* fileName, void* mediaType) = 0;
};
inline constexpr const GUID& IID_IFileSourceFilter = IFileSourceFilter::iid;

// A source that stands for another file: what the media layer opens in its place.
struct IPlaylistSource : IUnknown {
    static constexpr GUID iid = MakeGuid("{7B178900-FEFC-4E11-AE4C-590B92BAAF85}");
    // The local file the playlist resolved to at the last successful Load (UTF-16 path).
    // E_UNEXPECTED, with a null string, before any.
    virtual HRESULT GetEntry(BSTR* path) = 0;
};
inline constexpr const GUID& IID_IPlaylistSource = IPlaylistSource::iid;

// Tessel's ASX source ("ASX Source"): IFileSourceFilter and IPlaylistSource.
inline constexpr CLSID CLSID_AsxSource = MakeGuid("{AAFF2011-B8C5-40AC-8602-60403CBDB163}");

// Load failures of the ASX source besides the file-system ones (HRESULT_FROM_WIN32(2) for a
// missing playlist). The values are DirectShow's VFW_E_INVALID_FILE_FORMAT and VFW_E_NOT_FOUND.
// Not an ASX playlist: empty, not XML-like, unterminated, NUL bytes, invalid UTF-8, over 1 MiB.
inline constexpr HRESULT PLAYLIST_E_MALFORMED = static_cast<HRESULT>(0x8004022F);
// A well-formed playlist none of whose entries is an existing local regular file.
inline constexpr HRESULT PLAYLIST_E_NO_LOCAL_ENTRY = static_cast<HRESULT>(0x80040216);

// HKCR\Media Type\Extensions\<.ext>, value "Source Filter" = the registry form of the class id
// of the source filter that opens files with that extension.
inline constexpr char kMediaTypeExtensionsKey[] = "Media Type\\Extensions";
inline constexpr char kSourceFilterValueName[] = "Source Filter";
inline constexpr char kAsxExtension[] = ".asx";

// "Media Type\Extensions\.asx" for ".asx"; the extension includes its dot.
inline std::string MediaTypeExtensionKey(std::string_view extension)
{
    return std::string(kMediaTypeExtensionsKey) + "\\" + std::string(extension);
}
