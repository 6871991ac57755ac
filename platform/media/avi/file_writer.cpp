/*
 * Gives a multiplexer its output file as an IStream over a POSIX descriptor. SetFileName checks
 * and stores the path while the filter is stopped, and OnActive creates the file and keeps the
 * stream. The input pin's GetStream then hands that stream out by way of OpenedStream. OnInactive
 * drops only the filter's reference, so the descriptor closes when the last holder releases the
 * stream. Failed system calls on the file are mostly translated by HresultFromWriteErrno.
 */
#include "media/avi/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "media/core/media_module.h"

namespace {

constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_WRITE_FAULT = 29;
constexpr uint32_t ERROR_DISK_FULL = 112;

// Owns the descriptor and closes it on destruction. The position is kept in m_position and passed
// to each pread or pwrite, so the kernel's file offset plays no part. Nothing here locks, so calls
// must not overlap.
class FileStream : public ComObjectRoot, public IStream {
public:
    explicit FileStream(int fd) : m_fd(fd) {}
    ~FileStream()
    {
        if (m_fd >= 0) close(m_fd);
    }
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IStream::iid) return static_cast<IStream*>(this);
        return nullptr;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv) return E_POINTER;
        ssize_t n = pread(m_fd, pv, cb, m_position);
        if (n < 0) return HresultFromWriteErrno(errno);
        m_position += n;
        if (pcbRead) *pcbRead = ULONG(n);
        return ULONG(n) == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb) return E_POINTER;
        const auto* bytes = static_cast<const uint8_t*>(pv);
        ULONG done = 0;
        // pwrite may take only part of the data: of 100 bytes it can write 60, and the next turn
        // writes the other 40. The position moves with each part, so after an error it stands just
        // behind the last byte written.
        while (done < cb) {
            ssize_t n = pwrite(m_fd, bytes + done, cb - done, m_position);
            if (n < 0) {
                // An interrupting signal is no failure; the same remainder is tried again.
                if (errno == EINTR) continue;
                if (pcbWritten) *pcbWritten = done;
                return HresultFromWriteErrno(errno);
            }
            // No progress without an error is reported as a full disk, since going on could loop
            // forever.
            if (n == 0) {
                if (pcbWritten) *pcbWritten = done;
                return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
            }
            done += ULONG(n);
            m_position += n;
        }
        if (pcbWritten) *pcbWritten = done;
        return S_OK;
    }
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override
    {
        int64_t base = 0;
        if (origin == STREAM_SEEK_CUR) {
            base = m_position;
        } else if (origin == STREAM_SEEK_END) {
            struct stat st {};
            // The end is the file's size at this moment, so it includes what was written before
            // the call.
            if (fstat(m_fd, &st) != 0) return HresultFromWriteErrno(errno);
            base = st.st_size;
        } else if (origin != STREAM_SEEK_SET) {
            return E_INVALIDARG;
        }
        // A target before the start is refused and the position kept. A target past the end is
        // allowed; a later write there leaves a gap that reads as zeros.
        if (base + move < 0) return E_INVALIDARG;
        m_position = base + move;
        if (newPosition) *newPosition = ULONGLONG(m_position);
        return S_OK;
    }
    HRESULT SetSize(ULONGLONG size) override
    {
        // Cuts the file or extends it with zeros; m_position is not moved.
        return ftruncate(m_fd, off_t(size)) == 0 ? S_OK : HresultFromWriteErrno(errno);
    }

private:
    int m_fd;
    int64_t m_position = 0;
};

}  // namespace

// An exhausted quota and a file over the size limit count as a full disk, and a read-only file
// system as denied access. Unlisted values become a general write fault.
HRESULT HresultFromWriteErrno(int error)
{
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return E_ACCESSDENIED;
        case ENOENT:
        case ENOTDIR:
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        case ENOMEM:
            return E_OUTOFMEMORY;
        default:
            return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
}

// Answers from stat and access alone. The answer holds only for that moment, so CreateFileStream
// reports its own errors when the file is really opened.
HRESULT CheckWritableFile(const std::string& path)
{
    if (path.empty()) return E_INVALIDARG;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        // An existing file is replaced; a device such as /dev/null or /dev/full is written to.
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return E_ACCESSDENIED;
        return access(path.c_str(), W_OK) == 0 ? S_OK : E_ACCESSDENIED;
    }
    // errno still comes from the stat above, so no other call may come between. ENOTDIR means that
    // a part of the path used as a folder is not one.
    if (errno == ENOTDIR || errno == ELOOP) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    if (errno == EACCES) return E_ACCESSDENIED;
    // ENOENT alone goes on: either just the file is missing, which is fine, or its folder is,
    // which the checks below tell apart.
    if (errno != ENOENT) return HresultFromWriteErrno(errno);
    size_t slash = path.find_last_of('/');
    // "clip.avi" gives ".", "/clip.avi" gives "/" and "/a/clip.avi" gives "/a".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (slash != std::string::npos && slash + 1 == path.size()) return E_INVALIDARG;  // a folder name
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    // Creating an entry in a folder takes both write and search permission on it.
    return access(folder.c_str(), W_OK | X_OK) == 0 ? S_OK : E_ACCESSDENIED;
}

HRESULT CreateFileStream(const std::string& path, IStream** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Truncation happens at once, so the old content is gone even if nothing is written
    // afterwards. The mode is narrowed by the process umask, and O_CLOEXEC keeps the descriptor
    // out of programs started later.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return HresultFromWriteErrno(errno);
    HRESULT hr = ComObject<FileStream>::CreateInstance(nullptr, IStream::iid, reinterpret_cast<void**>(out), fd);
    if (FAILED(hr)) close(fd);
    return hr;
}

// ---------------------------------------------------------------------------------------

FileWriterInputPin::FileWriterInputPin(FileWriterFilter* filter) : BaseInputPin(filter, u"in"), m_owner(filter) {}

HRESULT FileWriterInputPin::CheckMediaType(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void* FileWriterInputPin::GetPinInterface(REFIID riid)
{
    if (riid == IID_IFileSinkStream) return static_cast<IFileSinkStream*>(this);
    return nullptr;  // no ISampleInput: the multiplexer writes through the stream
}

// Works only while the filter is active, since the stream exists only between OnActive and
// OnInactive.
HRESULT FileWriterInputPin::GetStream(IStream** stream)
{
    return m_owner->OpenedStream(stream);
}

FileWriterFilter::FileWriterFilter() : BaseFilter(CLSID_FileWriter, u"File writer"), m_input(this) {}

ComModule& FileWriterFilter::Module()
{
    return MediaModule();
}

void* FileWriterFilter::GetInterface(REFIID riid)
{
    // The base filter's interfaces come first; the two below are the ones this class adds.
    if (void* p = GetFilterInterface(riid)) return p;
    if (riid == IID_IFileSinkFilter) return static_cast<IFileSinkFilter*>(this);
    if (riid == IID_IAMFilterMiscFlags) return static_cast<IAMFilterMiscFlags*>(this);
    return nullptr;
}

HRESULT FileWriterFilter::SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt)
{
    if (!fileName) return E_POINTER;
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    // The check runs before anything is stored, so a refused name leaves the earlier name and type
    // in place.
    HRESULT hr = CheckWritableFile(Utf16ToUtf8(fileName));
    if (FAILED(hr)) return hr;
    m_fileName = BSTR(fileName);
    // A null `mt` resets the stored type instead of keeping the one from an earlier call.
    m_type = mt ? *mt : AM_MEDIA_TYPE();
    return S_OK;
}

HRESULT FileWriterFilter::GetCurFile(BSTR* fileName, AM_MEDIA_TYPE* mt)
{
    if (!fileName) return E_POINTER;
    *fileName = m_fileName;
    if (mt) *mt = m_type;
    return S_OK;
}

HRESULT FileWriterFilter::OpenedStream(IStream** stream)
{
    if (!stream) return E_POINTER;
    *stream = nullptr;
    // A multiplexer that asks before the writer is active gets this error, so the writer has to be
    // activated first.
    if (!m_stream) return VFW_E_WRONG_STATE;
    return m_stream.CopyTo(stream);
}

HRESULT FileWriterFilter::OnActive()
{
    // Running without a file name fails here. With one, each activation creates the file anew and
    // so discards the previous run's content.
    if (m_fileName.IsNull()) return E_UNEXPECTED;
    return CreateFileStream(m_fileName.ToUtf8(), m_stream.ReleaseAndGetAddressOf());
}

void FileWriterFilter::OnInactive()
{
    // A multiplexer still holding the stream can go on writing, for instance to finish its index.
    m_stream = nullptr;
}
