/*
 * Carries out Windows-named file operations with POSIX calls and reports failures as Windows error
 * codes kept per thread. A failing step leaves its reason in errno, and FailFromErrno translates
 * and records it, so cleanup between the two has to save and restore errno. MoveFile falls back to
 * CopyFile across file systems, while WriteFileAtomically builds a temporary file beside the
 * target and renames it into place. FileExists and DirectoryExists are plain tests that leave the
 * recorded error alone.
 */
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "win/detail/LastError.h"

using namespace win_detail;

namespace {

// Written by FailFromErrno and SetLastError. A successful file operation here does not reset it,
// so it means something only right after a failure.
thread_local DWORD t_lastError = 0;

// Closes a descriptor on every way out.
class FileDescriptor {
public:
    // Takes ownership of fd; a negative number, such as a failed open's -1, means nothing is held
    // and nothing gets closed.
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now, reporting the close's own failure (a late write error of NFS and friends).
    bool Close()
    {
        int fd = m_fd;
        // Cleared before closing so that the destructor cannot close the same number again; by
        // then another thread may have been given it for a different file.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// A write may accept fewer bytes than asked, so the loop advances by what was taken: of 10 bytes
// with 4 accepted, the next round offers the last 6. Size 0 succeeds without a write. On failure
// errno is still that of the write, and part of the data may already be out.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The parent directory of a path as stat understands it ("." for a bare name).
std::string ParentOf(const std::string& path)
{
    // Trailing slashes go first, or "/a/b/" would yield "/a/b" instead of "/a". The size check
    // keeps "/" itself from becoming empty.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

// The file a path finally names: a symbolic link is followed, so that replacing the file keeps
// the link and rewrites what it points at.
std::string ResolveFinalLink(const std::string& path)
{
    struct stat st {};
    // A missing path and a plain file are both returned unchanged. A dangling link also comes back
    // as itself, because realpath fails on it; a rename onto that name then replaces the link.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// Gives, for "/d/a.txt" in process 42, a name like "/d/.a.txt.~42-0-" plus eight hex digits.
// Staying in the same directory keeps the later rename within one file system. The counter
// separates threads of this process; the caller's O_EXCL settles any collision that remains.
std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".~%d-%u-%08x", static_cast<int>(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned>(random()));
    return DirectoryOf(path) + "." + FileNameOf(path) + suffix;
}

// Copies an open file into another; false with errno set.
bool CopyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(n))) return false;
    }
}

}  // namespace

namespace win_detail {

// The caller chooses the code for EEXIST because Windows has two: CopyFile passes
// ERROR_FILE_EXISTS (80), CreateDirectory and MoveFile pass ERROR_ALREADY_EXISTS (183). An errno
// without a case becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error, DWORD existsCode)
{
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EEXIST:
            return existsCode;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EBUSY:
        case ETXTBSY:
            return ERROR_BUSY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOEXEC:
            return ERROR_BAD_FORMAT;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EIO:
            return ERROR_IO_DEVICE;
        case ENOSYS:
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Must run while errno still holds the failure; it copies it first, since IsDirectory's stat can
// overwrite it, and puts it back at the end. ENOENT is split by looking at the parent: for
// "/a/b/c" the code is 2 when "/a/b" is a directory and 3 when it is not. A null or empty path
// skips that check. Returning FALSE lets callers fail in one statement.
BOOL FailFromErrno(const char* path, DWORD existsCode)
{
    int error = errno;
    DWORD code = ErrorFromErrno(error, existsCode);
    if (error == ENOENT && path && *path && !IsDirectory(ParentOf(path))) code = ERROR_PATH_NOT_FOUND;
    t_lastError = code;
    errno = error;
    return FALSE;
}

}  // namespace win_detail

DWORD GetLastError()
{
    return t_lastError;
}
void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD GetFileAttributes(const char* path)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) {
        // stat was not called for a null path, so errno would be left over from something earlier.
        if (!path) errno = EINVAL;
        FailFromErrno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    // NORMAL is reported only when no other attribute applies: mode 0644 gives 0x80, mode 0444
    // gives 0x01, and a directory without owner write gives 0x11. Read-only reflects the owner's
    // write bit, not whether the caller may write.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(const char* path, void*)
{
    if (!path || !*path) {
        errno = ENOENT;
        return FailFromErrno(nullptr);
    }
    // The umask narrows 0777. Only the last component is created, so a missing parent ends as
    // ERROR_PATH_NOT_FOUND.
    if (::mkdir(path, 0777) != 0) return FailFromErrno(path, ERROR_ALREADY_EXISTS);
    return TRUE;
}

BOOL RemoveDirectory(const char* path)
{
    if (!path || ::rmdir(path) != 0) {
        if (!path) errno = EINVAL;
        return FailFromErrno(path);
    }
    return TRUE;
}

BOOL DeleteFile(const char* path)
{
    if (!path) {
        errno = EINVAL;
        return FailFromErrno();
    }
    struct stat st {};
    // lstat looks at the link itself, so a link to a directory may be deleted without touching the
    // directory. When lstat fails, unlink below runs into the error and supplies errno.
    if (::lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        // Folders, devices, pipes and sockets are not files to delete: unlinking /dev/null as
        // root would remove the device node. Windows refuses them as access denied.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return FailFromErrno(path);
    }
    if (::unlink(path) != 0) return FailFromErrno(path);
    return TRUE;
}

BOOL MoveFile(const char* from, const char* to)
{
    if (!from || !to) {
        errno = EINVAL;
        return FailFromErrno();
    }
    // The kernel checks for an existing target and renames in one step, so no other process can
    // create the target in between. The branches below sort errno: another file system, a missing
    // end, a real failure, or a flag that is not supported.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return TRUE;
    if (errno == EXDEV) {
        // Another file system: Windows moves a file by copying it, but never a directory.
        struct stat st {};
        if (::lstat(from, &st) != 0) return FailFromErrno(from);
        if (S_ISDIR(st.st_mode)) {
            errno = EXDEV;
            return FailFromErrno(from);
        }
        // TRUE keeps the rule that a move never replaces. CopyFile has already recorded its error,
        // so it is not translated again.
        if (!CopyFile(from, to, TRUE)) return FALSE;
        // If the source cannot be removed, the new copy is taken away again, so that a failed move
        // does not leave the file in both places.
        if (::unlink(from) != 0) {
            int error = errno;
            ::unlink(to);
            errno = error;
            return FailFromErrno(from);
        }
        return TRUE;
    }
    if (errno == ENOENT) {
        // Either end may be missing; name the one that is, for 2 versus 3.
        struct stat st {};
        bool sourceThere = ::lstat(from, &st) == 0;
        errno = ENOENT;
        return FailFromErrno(sourceThere ? to : from);
    }
    // EINVAL is ambiguous: it can mean an unsupported flag or a directory moved into itself. The
    // latter passes through to the plain rename below, which fails with EINVAL again and is
    // reported there.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return FailFromErrno(from, ERROR_ALREADY_EXISTS);

    // A file system without RENAME_NOREPLACE: a hard link refuses an existing target just as
    // atomically; a directory (which cannot be linked) falls back to checking first.
    struct stat st {};
    if (::lstat(from, &st) != 0) return FailFromErrno(from);
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from, to) != 0) return FailFromErrno(to, ERROR_ALREADY_EXISTS);
        if (::unlink(from) != 0) {
            int error = errno;
            ::unlink(to);
            errno = error;
            return FailFromErrno(from);
        }
        return TRUE;
    }
    struct stat target {};
    if (::lstat(to, &target) == 0) {
        errno = EEXIST;
        return FailFromErrno(to, ERROR_ALREADY_EXISTS);
    }
    if (::rename(from, to) != 0) return FailFromErrno(from, ERROR_ALREADY_EXISTS);
    return TRUE;
}

BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    if (!from || !to) {
        errno = EINVAL;
        return FailFromErrno();
    }
    FileDescriptor source(::open(from, O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) return FailFromErrno(from);
    struct stat st {};
    if (::fstat(source.Get(), &st) != 0) return FailFromErrno(from);
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FailFromErrno(from);
    }
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // The source's permission bits, less the umask, apply only when open creates the file; an
    // existing target keeps its own mode.
    FileDescriptor target(::open(to, flags, st.st_mode & 07777));
    if (target.Get() < 0) return FailFromErrno(to, ERROR_FILE_EXISTS);
    // The target is closed explicitly because a delayed write error may first show up there;
    // leaving it to the destructor would lose that error.
    if (!CopyContents(source.Get(), target.Get()) || !target.Close()) {
        int error = errno;
        ::unlink(to);
        errno = error;
        return FailFromErrno(to);
    }
    return TRUE;
}

// Anything that is not a directory counts, including devices and pipes. Links are followed, so a
// dangling one does not exist.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    return IsDirectory(path);
}

// Together with FileNameOf it splits a path so that joining the halves restores it: "/a/b.txt"
// gives "/a/" and "b.txt", a bare "b.txt" gives an empty directory.
std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWholeFile(const std::string& path, std::string* content)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return FailFromErrno(path.c_str());
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailFromErrno(path.c_str());
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    // The caller's string is assigned only after the whole file was read, so a failure halfway
    // leaves it unchanged. A null content just tests that the file can be read.
    if (content) *content = std::move(text);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    std::string target = ResolveFinalLink(path);
    std::string temporary;
    FileDescriptor fd;
    // Only a name collision is worth another try with a fresh name; other open errors end the call
    // at once.
    for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
        temporary = TemporaryNameBeside(target);
        // 0666 lets the umask decide a new file's mode, as for any other file the user makes.
        fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0 && errno != EEXIST) return FailFromErrno(target.c_str());
    }
    if (fd.Get() < 0) return FailFromErrno(target.c_str());

    // The replacement keeps the old file's permissions (best effort: another owner's mode may
    // not be ours to set).
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) (void)::fchmod(fd.Get(), existing.st_mode & 07777);
    // The data is synced before the rename; otherwise a crash could leave the target name on a
    // file whose contents never reached the disk.
    bool ok = WriteAll(fd.Get(), content.data(), content.size()) && ::fsync(fd.Get()) == 0;
    // Close stands first so that it runs even after a failed write.
    ok = fd.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return FailFromErrno(target.c_str());
    }
    // The rename itself reaches the disk with the directory.
    FileDescriptor directory(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failure here is ignored, as the new content is already in place under its name.
    if (directory.Get() >= 0) ::fsync(directory.Get());
    return true;
}
