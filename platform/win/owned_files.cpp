/*
 * Decides whether two paths reach one file, and carries a job's output from hidden temporaries to
 * its final names. ClashWithSource belongs first because it changes nothing on disk; Begin then
 * clears stale temporaries, records in m_direct which outputs are written in place, and opens the
 * job. Commit or Discard closes it again, and m_open tells the destructor whether anything is left
 * to remove.
 */
#include "win/owned_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "win/detail/LastError.h"
#include "win/files.h"

using namespace win_detail;

namespace {

constexpr const char* kTemporarySuffix = ".morvane-part";

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string canonical;  // when it does not exist
};

std::string RealPathOf(const std::string& path)
{
    // With a null buffer realpath allocates the result, so it is freed here once copied. An empty
    // return means the path did not resolve.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// The folder resolved (links, "..", ".") and the last part as written; lexically, against the
// current directory, when the folder does not exist either.
std::string CanonicalName(const std::string& path)
{
    std::string folder = DirectoryOf(path);
    std::string name = FileNameOf(path);
    std::string real = RealPathOf(folder.empty() ? "." : folder);
    // The root is special: joining "/" and "a.wmv" plainly would give "//a.wmv". A last part of
    // "." or ".." is no name inside the folder, so it takes the lexical route, which folds it
    // away.
    if (!real.empty() && name != "." && name != "..") return (real == "/" ? "" : real) + "/" + name;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// A dangling link exists for lstat but not for stat, so followLastLink decides which half of
// Identity is filled. A failed call of either kind, or an empty path, falls back to the canonical
// name.
Identity IdentityOf(const std::string& path, bool followLastLink)
{
    Identity id;
    struct stat st {};
    if (!path.empty() && (followLastLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    } else {
        id.canonical = CanonicalName(path);
    }
    return id;
}

bool SameIdentity(const Identity& a, const Identity& b)
{
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode;
    return a.canonical == b.canonical;
}

// Removes a temporary of ours; a missing one is fine. Never anything but a plain file or a
// link: a folder or a device that happens to carry the name is not ours to remove.
bool RemoveTemporary(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? true : FailFromErrno(path.c_str());
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return FailFromErrno(path.c_str());
    }
    // ENOENT is accepted again because the file can vanish between lstat and unlink.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FailFromErrno(path.c_str());
    return true;
}

}  // namespace

bool IsSameFile(const std::string& source, const std::string& written)
{
    return SameIdentity(IdentityOf(source, true), IdentityOf(written, false));
}

std::string TemporaryOutputName(const std::string& output)
{
    return DirectoryOf(output) + "." + FileNameOf(output) + kTemporarySuffix;
}

bool IsTemporaryOutputName(const std::string& fileName)
{
    const std::string suffix = kTemporarySuffix;
    // The extra 1 is the leading dot, and the strict comparison demands at least one character of
    // real name: ".a.morvane-part" passes, "..morvane-part" does not.
    return fileName.size() > suffix.size() + 1 && fileName.front() == '.' &&
           fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

OutputCommit::OutputCommit(std::vector<std::string> outputs) : m_outputs(std::move(outputs)) {}

OutputCommit::~OutputCommit()
{
    if (m_open) Discard();
}

OutputCommit::OutputCommit(OutputCommit&& other) noexcept
    : m_outputs(std::move(other.m_outputs)), m_direct(std::move(other.m_direct)), m_open(other.m_open)
{
    // The temporaries now belong to this object; left open, the moved-from one would delete them
    // in its destructor.
    other.m_open = false;
}

OutputCommit& OutputCommit::operator=(OutputCommit&& other) noexcept
{
    if (this != &other) {
        // The old job's names are about to be overwritten, so its temporaries must be removed
        // while they are still known.
        if (m_open) Discard();
        m_outputs = std::move(other.m_outputs);
        m_direct = std::move(other.m_direct);
        m_open = other.m_open;
        other.m_open = false;
    }
    return *this;
}

std::string OutputCommit::ClashWithSource(const std::string& source) const
{
    std::vector<std::string> files;
    for (const std::string& output : m_outputs) {
        files.push_back(output);
        files.push_back(TemporaryOutputName(output));
    }
    // Outputs are compared even when none exists yet: "x/a.wmv" and "x/../x/a.wmv" get the same
    // canonical name in an existing folder x, and the second is returned.
    Identity sourceId = IdentityOf(source, true);
    std::vector<Identity> ids;
    for (const std::string& file : files) {
        Identity id = IdentityOf(file, false);
        if (SameIdentity(sourceId, id)) return file;
        // Two of the job's own files on one file: the second write would destroy the first.
        for (const Identity& earlier : ids)
            if (SameIdentity(earlier, id)) return file;
        ids.push_back(id);
    }
    return {};
}

bool OutputCommit::Begin()
{
    m_direct.assign(m_outputs.size(), false);
    for (size_t i = 0; i < m_outputs.size(); ++i) {
        struct stat st {};
        // stat follows links, so a link to a device counts as direct. A missing output fails here
        // and keeps false, the ordinary case.
        if (::stat(m_outputs[i].c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return FailFromErrno(m_outputs[i].c_str());
            }
            m_direct[i] = !S_ISREG(st.st_mode);
        }
        if (!m_direct[i] && !RemoveTemporary(TemporaryOutputName(m_outputs[i]))) return false;
    }
    // Set only after every output has passed, so a first Begin that fails leaves the job closed
    // and nothing to discard.
    m_open = true;
    return true;
}

// Leaves m_open alone. A later Commit() or Discard() finds this output's temporary gone and treats
// that as success.
bool OutputCommit::Commit(size_t index)
{
    if (index >= m_outputs.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (index < m_direct.size() && m_direct[index]) return true;  // written in place
    std::string temporary = TemporaryOutputName(m_outputs[index]);
    struct stat st {};
    if (::lstat(temporary.c_str(), &st) != 0) return true;  // nothing written for it
    // rename replaces an existing file (or a link) at the final name in one step.
    if (::rename(temporary.c_str(), m_outputs[index].c_str()) != 0) return FailFromErrno(m_outputs[index].c_str());
    return true;
}

bool OutputCommit::Commit()
{
    if (!m_open) return true;
    bool ok = true;
    DWORD error = 0;
    for (size_t i = 0; i < m_outputs.size(); ++i) {
        if (!Commit(i)) {
            // Later outputs are still tried after a failure, but the first error is the one kept.
            // If the second of three fails, the first and third are already in place.
            if (ok) error = GetLastError();
            ok = false;
        }
    }
    if (!ok) {
        Discard();
        // Set after Discard, whose own removals may have changed the last error.
        SetLastError(error);
    }
    m_open = false;
    return ok;
}

void OutputCommit::Discard()
{
    if (!m_open) return;
    for (size_t i = 0; i < m_outputs.size(); ++i)
        if (!(i < m_direct.size() && m_direct[i])) RemoveTemporary(TemporaryOutputName(m_outputs[i]));
    m_open = false;
}
