// Output naming: how an output file is named from its source, the output format and the disc
// settings, how names step past existing files, how the output folder is tested and created,
// and what becomes of the elementary stream files the MPEG encoder leaves beside its output.
//
// Names are folder + file name. The folder ends with "/" in normal use; one without it (an
// edited param.ini) still names the folder, so a "/" is put between. Paths use "/" throughout.
//
// The naming rules take every input as a value (folder, settings, the existence test) so that
// they can be checked without a window or a file; the main window's driver passes its own.
// Threads: any thread for the pure rules; the file-system functions touch only the paths they
// are given (never the process's current directory). DiscNameCounter() is the
// user-interface thread's.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// True when a file or directory of that name exists (an empty path never does).
using PathExistsFn = std::function<bool(const std::string&)>;
bool PathExists(const std::string& path);

// The text after the path's last "/" up to its last period, both taken in the whole path;
// empty when there is no period or the last period lies before the last "/".
std::string OutputBaseName(const std::string& sourcePath);

// `folder` as the folder part of a name: with a final "/" (an empty folder stays empty).
std::string FolderPrefix(const std::string& folder);

// Every file a job of output format `formatIndex` writes under `outputName`, the output first:
// MPEG and disc jobs add the MPEG encoder's two elementary stream files (stem + "_vid.mpg",
// stem + "_aud.mpg"), and DVD jobs (format 2, `cdType` neither 0 nor 1) the two results those
// become (stem + ".m2v", stem + ".mpa"). The stem is the name up to its extension's period.
std::vector<std::string> JobFileNames(const std::string& outputName, int formatIndex, int cdType);
// Of those, the ones a job leaves when it ends: the output, and for DVD jobs the two results
// (the elementary stream files are cleaned up).
std::vector<std::string> JobResultNames(const std::string& outputName, int formatIndex, int cdType);

// The output path of an AVI (format 0), MPEG (1) or WMV (3) job. `mpegType` 0 MPEG-I, 1
// MPEG-II (anything else: no suffix, ".mpg"). The name is numbered "_1", "_2", ... until none
// of the files the job writes under it (JobFileNames) exists. Other format numbers give
// folder + base name only.
std::string MakeOutputName(const std::string& folder, const std::string& sourcePath, int formatIndex, int mpegType,
                           const PathExistsFn& exists = PathExists);

// The output path of one clip of a disc job. `cdType` 0 VCD, 1 SVCD, else DVD. Clips carry
// "_clp<current clip>" when splitting is on and the entry has more than one clip. The first
// clip (laterClip false) resets `counter` and numbers the name until no file that any clip of
// the entry writes under that number exists; later clips reuse the number the first one
// chose, without looking at the disk.
std::string MakeDiscOutputName(const std::string& folder, const std::string& sourcePath, int currentClip, int clipCount,
                               bool laterClip, int cdType, int isSplitSize, int& counter,
                               const PathExistsFn& exists = PathExists);

// The program-wide disc name counter (0 at start), shared by every disc job so that all clips
// of one source share the number chosen for its first clip.
int& DiscNameCounter();

// True when `path` names a directory this process may enter.
bool FolderExists(const std::string& path);
// Creates every missing directory along `path`; false when one cannot be created, and for an
// empty path.
bool CreateFolderPath(const std::string& path);

// What the clean-up after an MPEG or disc job did with the two elementary stream files.
struct ElementaryStreamCleanUp {
    // Empty when everything went as meant; otherwise a short text naming the file that could
    // not take its final name (its rename target existed), for the status line.
    std::string failure;
};

// After an MPEG or disc job (or a stop): stem + "_vid.mpg" and stem + "_aud.mpg", where stem
// is `outputFile` up to its last period, are deleted, or with `dvd` renamed to stem + ".m2v"
// and stem + ".mpa". A rename whose target exists leaves both files as they are and is
// reported, unless `replaceable` says the target may go (the partial result of the same
// entry's stopped job): then the new file takes its place. An empty `outputFile` touches
// nothing.
ElementaryStreamCleanUp CleanUpElementaryStreams(const std::string& outputFile, bool dvd,
                                                 const PathExistsFn& replaceable = {});

// A file the program left behind on purpose (the partial result of a stopped job), recorded so
// that the same entry's next job may replace it. Any change to the file since (another file
// put in its place, new content) makes it the user's again.
struct OwnFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
};
// The record of `path` as it is now; nothing when it does not exist or is no regular file.
std::optional<OwnFile> RecordOwnFile(const std::string& path);
// True when `path` is the recorded file and unchanged since.
bool IsUnchangedOwnFile(const OwnFile& own, const std::string& path);
