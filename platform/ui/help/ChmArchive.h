// A compiled HTML help archive (.chm) opened for reading through chmlib.
//
// Ownership: the object owns its chmlib handle and closes it when destroyed; callers share
// an open archive through std::shared_ptr (the viewer and its browser both hold it).
// Threads: chmlib keeps per-handle caches, so one archive is used by one thread at a time;
// the help viewer uses it on the main (Qt) thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct chmFile;

class ChmArchive {
public:
    // Opens the archive at `path`; null when it is not a regular file or not a CHM archive.
    static std::shared_ptr<ChmArchive> Open(const std::string& path);

    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // `objectPath` is an archive path ("/Overview.htm"); chmlib matches it without regard to
    // case. Directories and chmlib's own "::" storage names never count as files.
    bool HasFile(const std::string& objectPath) const;
    // The file's bytes; nullopt when it is missing, unreadable or larger than kMaxObjectSize.
    std::optional<std::string> ReadFile(const std::string& objectPath) const;

    // From the archive's #SYSTEM record: the project's default topic and title and the names
    // of its contents and index files, as archive paths ("/Overview.htm"), or empty.
    const std::string& DefaultTopic() const { return m_defaultTopic; }
    const std::string& Title() const { return m_title; }
    const std::string& ContentsFile() const { return m_contentsFile; }
    const std::string& IndexFile() const { return m_indexFile; }

    const std::string& Path() const { return m_path; }

    // A help page is small; a larger size is a damaged or hostile archive, never read whole.
    static constexpr unsigned long long kMaxObjectSize = 64ull << 20;

private:
    ChmArchive(chmFile* file, std::string path);
    void ReadSystemRecord();

    chmFile* m_file;  // owned: closed by the destructor
    std::string m_path;
    std::string m_defaultTopic;
    std::string m_title;
    std::string m_contentsFile;
    std::string m_indexFile;
};
