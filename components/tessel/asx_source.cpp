/*
 * Reads a playlist file into memory, resolves it to one local clip and remembers both names for
 * later queries. Load does the file work through ReadPlaylistFile and leaves the choice of clip to
 * ResolveAsxPlaylist, storing the outcome last. GetCurFile and GetEntry then hand out copies of
 * that state under the same lock.
 */
#include "asx_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "asx_playlist.h"
#include "com/bstr.h"

namespace {

// A file descriptor closed with its owner.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice, possibly after its number had been given to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

HRESULT HResultFromErrno(int error)
{
    switch (error) {
        case ENOENT:
            return HRESULT_FROM_WIN32(2);  // ERROR_FILE_NOT_FOUND
        case ENOTDIR:
            return HRESULT_FROM_WIN32(3);  // ERROR_PATH_NOT_FOUND
        case EACCES:
        case EPERM:
            return E_ACCESSDENIED;
        case ENOMEM:
            return E_OUTOFMEMORY;
        default:
            return E_FAIL;
    }
}

// Reads the whole playlist; a file past the cap is refused without reading it all.
HRESULT ReadPlaylistFile(const std::string& path, std::string* text)
{
    // Non-blocking so that a FIFO named like a playlist cannot stall the caller in open().
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return HResultFromErrno(errno);
    struct stat st {};
    // Asks the open descriptor rather than the path, so the file checked is the very one read
    // below.
    if (::fstat(fd.Get(), &st) != 0) return HResultFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return E_ACCESSDENIED;  // as opening a folder for reading does
    if (static_cast<unsigned long long>(st.st_size) > kMaxAsxPlaylistBytes) return PLAYLIST_E_MALFORMED;
    std::string data;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is read before the return destroys fd, whose close() could change it.
            return HResultFromErrno(errno);
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > kMaxAsxPlaylistBytes) return PLAYLIST_E_MALFORMED;  // grew while read
    }
    *text = std::move(data);
    return S_OK;
}

}  // namespace

void* CAsxSource::GetInterface(REFIID riid)
{
    // Both interface bases carry an IUnknown; answering through IFileSourceFilter each time gives
    // the object the single identity COM requires.
    if (riid == IID_IUnknown || riid == IID_IFileSourceFilter) return InterfaceCast<IFileSourceFilter>(this);
    if (riid == IID_IPlaylistSource) return InterfaceCast<IPlaylistSource>(this);
    return nullptr;
}

HRESULT CAsxSource::Load(LPCOLESTR fileName, const void* /*mediaType*/)
{
    if (!fileName) return E_POINTER;
    std::u16string playlist(fileName);
    std::string path = Utf16ToUtf8(playlist);
    std::string text;
    HRESULT hr = ReadPlaylistFile(path, &text);
    if (FAILED(hr)) return hr;
    std::string entry;
    hr = ResolveAsxPlaylist(text, path, &entry);
    if (FAILED(hr)) return hr;
    // Taken after the slow file work, so other callers wait just for the swap, and the three
    // fields change together.
    std::lock_guard<std::mutex> guard(m_lock);
    m_bLoaded = true;
    m_strPlaylist = std::move(playlist);
    m_strEntry = std::move(entry);
    return S_OK;
}

HRESULT CAsxSource::GetCurFile(BSTR* fileName, void* /*mediaType*/)
{
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *fileName = m_bLoaded ? BSTR(m_strPlaylist) : BSTR();
    return S_OK;
}

HRESULT CAsxSource::GetEntry(BSTR* path)
{
    if (!path) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    // Unlike GetCurFile, which reports an empty name with S_OK, this fails until a Load has
    // succeeded.
    if (!m_bLoaded) {
        path->Clear();
        return E_UNEXPECTED;
    }
    *path = BSTR::FromUtf8(m_strEntry);
    return S_OK;
}
