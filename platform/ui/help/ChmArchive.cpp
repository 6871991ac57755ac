#include "ui/help/ChmArchive.h"

#include <sys/stat.h>

#include <chm_lib.h>

#include <cstring>

namespace {

// #SYSTEM entry codes that matter to the viewer.
constexpr unsigned kSystemContentsFile = 0;
constexpr unsigned kSystemIndexFile = 1;
constexpr unsigned kSystemDefaultTopic = 2;
constexpr unsigned kSystemTitle = 3;

bool IsFileObjectPath(const std::string& path)
{
    return path.size() > 1 && path.front() == '/' && path.back() != '/' && path.size() <= CHM_MAX_PATHLEN &&
           path.find('\0') == std::string::npos;
}

// A #SYSTEM string: NUL-terminated inside its entry (or running to the entry's end).
std::string EntryString(const unsigned char* data, size_t length)
{
    const void* nul = std::memchr(data, 0, length);
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - data) : length;
    return std::string(reinterpret_cast<const char*>(data), n);
}

// #SYSTEM names files relative to the archive root, sometimes with a leading "/".
std::string AsObjectPath(std::string name)
{
    if (name.empty()) return name;
    return name.front() == '/' ? name : "/" + name;
}

// Finds a file (not a directory entry) by its archive path.
bool ResolveFile(chmFile* file, const std::string& path, chmUnitInfo* info)
{
    if (!IsFileObjectPath(path)) return false;
    if (chm_resolve_object(file, path.c_str(), info) != CHM_RESOLVE_SUCCESS) return false;
    size_t found = strnlen(info->path, sizeof info->path);
    return found > 0 && info->path[found - 1] != '/';
}

}  // namespace

std::shared_ptr<ChmArchive> ChmArchive::Open(const std::string& path)
{
    // A FIFO or device named like an archive would block or feed chmlib endless data.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    chmFile* file = chm_open(path.c_str());
    if (!file) return nullptr;
    std::shared_ptr<ChmArchive> archive(new ChmArchive(file, path));
    archive->ReadSystemRecord();
    return archive;
}

ChmArchive::ChmArchive(chmFile* file, std::string path) : m_file(file), m_path(std::move(path)) {}

ChmArchive::~ChmArchive()
{
    chm_close(m_file);
}

bool ChmArchive::HasFile(const std::string& objectPath) const
{
    chmUnitInfo info{};
    return ResolveFile(m_file, objectPath, &info);
}

std::optional<std::string> ChmArchive::ReadFile(const std::string& objectPath) const
{
    chmUnitInfo info{};
    if (!ResolveFile(m_file, objectPath, &info) || info.length > kMaxObjectSize) return std::nullopt;
    std::string data(static_cast<size_t>(info.length), '\0');
    if (info.length == 0) return data;
    LONGINT64 got = chm_retrieve_object(m_file, &info, reinterpret_cast<unsigned char*>(data.data()), 0,
                                        static_cast<LONGINT64>(info.length));
    if (got != static_cast<LONGINT64>(info.length)) return std::nullopt;
    return data;
}

void ChmArchive::ReadSystemRecord()
{
    // Layout: a 32-bit version, then entries of a 16-bit code, a 16-bit length and the data.
    std::optional<std::string> record = ReadFile("/#SYSTEM");
    if (!record || record->size() < 4) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record->data());
    size_t size = record->size();
    for (size_t pos = 4; pos + 4 <= size;) {
        unsigned code = bytes[pos] | (bytes[pos + 1] << 8);
        size_t length = bytes[pos + 2] | (bytes[pos + 3] << 8);
        pos += 4;
        if (length > size - pos) break;
        const unsigned char* data = bytes + pos;
        switch (code) {
            case kSystemContentsFile:
                m_contentsFile = AsObjectPath(EntryString(data, length));
                break;
            case kSystemIndexFile:
                m_indexFile = AsObjectPath(EntryString(data, length));
                break;
            case kSystemDefaultTopic:
                m_defaultTopic = AsObjectPath(EntryString(data, length));
                break;
            case kSystemTitle:
                m_title = EntryString(data, length);
                break;
            default:
                break;
        }
        pos += length;
    }
}
