// The files the user owns, as every encoder and the program treat them. One place, so that all
// of them answer "is this the source?" and "where does a job write?" the same way.
//
// Same file: two paths name the same file when they reach the same device and inode; a path
// that does not exist is compared by its canonical folder and name. Spellings never matter
// ("dir/sub/../a.wmv", "dir/./a.wmv", a hard link all name the source). A symbolic link as the
// last part of a path a job writes is the link itself: a job replaces the link with its new
// file and never writes through it, so a link to the source is not the source.
//
// Temporary names: a job never writes under a final name. Each file it writes is first written
// as TemporaryOutputName(final): a hidden name beside it in the same folder,
//     "<folder>/.<name>.morvane-part"
// (a leading dot and our suffix: clearly ours, skipped by file managers and by the program's
// numbering). The name is fixed for a final name, so a temporary that a crash or a killed
// process left is removed when the same output is written again (OutputCommit::Begin).
//
// Commit and discard: when a job ends normally, and when it is stopped (StopConversion; the
// file then holds what was written up to the stop, finalised so that it plays and seeks), each
// temporary is renamed over its final name: an existing file there is replaced by that rename
// and at no earlier moment. A job that fails, or that was stopped before it wrote anything,
// removes its temporaries and leaves every final name as it was. So a final name holds either
// what it held before the job or a whole file of the job, never a half-written one.
//
// Devices: an output that names a device, a pipe or a socket (/dev/null, or a link to one) is
// written into directly: there is nothing to replace, and a rename would remove the device.
// A folder at an output's name is refused by Begin.
//
// Threads: any thread; an OutputCommit belongs to one job and is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

// Whether `written`, a path a job would write, names the same file as `source`. The source is
// followed through links; `written` only up to its last part (see above).
bool IsSameFile(const std::string& source, const std::string& written);

// The hidden temporary name beside `output` (see above).
std::string TemporaryOutputName(const std::string& output);
// Whether a file name (no folder) is one of those temporaries.
bool IsTemporaryOutputName(const std::string& fileName);

// The files one job writes, by their final names, from the job's start to its end. The
// destructor discards whatever was neither committed nor discarded (a job that never ended
// well leaves nothing).
class OutputCommit {
public:
    OutputCommit() = default;
    explicit OutputCommit(std::vector<std::string> outputs);
    ~OutputCommit();
    OutputCommit(const OutputCommit&) = delete;
    OutputCommit& operator=(const OutputCommit&) = delete;
    OutputCommit(OutputCommit&& other) noexcept;
    OutputCommit& operator=(OutputCommit&& other) noexcept;

    const std::vector<std::string>& Outputs() const { return m_outputs; }
    // Where the job writes output `index`: its temporary, or the output itself when that is a
    // device (as Begin found it).
    std::string Temporary(size_t index) const
    {
        return index < m_direct.size() && m_direct[index] ? m_outputs[index] : TemporaryOutputName(m_outputs[index]);
    }

    // Checks before anything is deleted, created or opened: the first of the job's files (the
    // outputs and their temporaries) that is the source, or that is another of them; empty
    // when there is none and the job may go on.
    std::string ClashWithSource(const std::string& source) const;

    // Removes temporaries an earlier run left at these names. False (GetLastError) when one
    // cannot be removed, when one is not a plain file (a folder, a device), or when an output's
    // name is a folder.
    bool Begin();
    // Commit and Discard end the job that Begin started; once it has ended (or before Begin)
    // they do nothing, so a temporary of another job at the same name is never touched.
    // Renames every temporary that exists over its final name (a stream the job did not write
    // has none). False (GetLastError) when a rename fails; the remaining temporaries are then
    // removed.
    bool Commit();
    // Renames only output `index`'s temporary; the others stay as they are and the job goes on.
    bool Commit(size_t index);
    // Removes every temporary; the final names are left as they were.
    void Discard();

private:
    std::vector<std::string> m_outputs;
    std::vector<bool> m_direct;  // by Begin: the output is a device, written in place
    bool m_open = false;         // Begin ran and neither Commit nor Discard has ended the job
};
